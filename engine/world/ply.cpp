// The reader of mesh files. Counts in the header only bound its loops: memory grows with the lines really there.
#include <locale.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/bytes.h"
#include "engine/world/internal/structures.h"

namespace {

constexpr std::array<std::string_view, 7> kVertexProperties = {
    "property float x",     "property float y",    "property float z",     "property uchar red",
    "property uchar green", "property uchar blue", "property uchar alpha",
};
constexpr size_t kPositionProperties = 3;
constexpr std::string_view kFaceProperty = "property list uchar uint vertex_indices";
constexpr std::string_view kVertexElement = "element vertex ";
constexpr std::string_view kFaceElement = "element face ";

/// Goes through the text a line at a time, and through that line a number at a time.
class PlyText {
public:
    explicit PlyText(std::string_view text) : rest_(text) {}

    /// Moves to the next line that is not blank; false at the end of the text.
    bool NextLine() {
        while (!rest_.empty()) {
            std::string_view line = rest_.substr(0, rest_.find('\n'));
            rest_.remove_prefix(std::min(line.size() + 1, rest_.size()));
            line = line.substr(0, line.find('\0'));
            line_ = line.substr(0, line.find_last_not_of(kTrimmedAtLineEnd) + 1);
            cursor_ = line_.c_str();
            if (!line_.empty()) return true;
        }
        return false;
    }

    bool NextLineSkippingComments() {
        while (NextLine())
            if (line_ != "comment" && !line_.starts_with("comment ") && !line_.starts_with("comment\t")) return true;
        return false;
    }

    const std::string& Line() const { return line_; }
    /// Whether only white space is left. A form feed counts here, though the end of a line keeps it.
    bool AtLineEnd() const { return cursor_[std::strspn(cursor_, kWhiteSpace)] == '\0'; }

    /// Steps over `words` if the line begins with them.
    bool SkipPrefix(std::string_view words) {
        if (!line_.starts_with(words)) return false;
        cursor_ = line_.c_str() + words.size();
        return true;
    }

    std::optional<long> ReadInteger() {
        char* end = nullptr;
        const long value = strtol_l(cursor_, &end, 10, CLocale());
        return Advance(end) ? std::optional(value) : std::nullopt;
    }

    std::optional<float> ReadFiniteFloat() {
        char* end = nullptr;
        const float value = strtof_l(cursor_, &end, CLocale());
        return Advance(end) && std::isfinite(value) ? std::optional(value) : std::nullopt;
    }

private:
    /// What a number may have in front of it and what may follow the last one.
    static constexpr const char* kWhiteSpace = " \t\n\v\f\r";
    static constexpr const char* kTrimmedAtLineEnd = " \t\n\v\r";

    /// The windowed programs adopt the user's locale, whose decimal point may be a comma.
    static locale_t CLocale() {
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
        return c_locale;
    }

    bool Advance(const char* end) { return std::exchange(cursor_, end) != end; }

    std::string_view rest_;
    std::string line_;
    const char* cursor_ = "";
};

struct PlyHeader {
    enum class Element { kNone, kVertex, kFace };

    std::optional<long> verts;
    std::optional<long> faces;
    size_t vertex_properties = 0;
    bool has_face_property = false;
    Element current = Element::kNone;  ///< Which element a property line belongs to.

    bool HasColors() const { return vertex_properties == kVertexProperties.size(); }
    bool IsComplete() const {
        return verts > 0 && faces > 0 && has_face_property && (vertex_properties == kPositionProperties || HasColors());
    }
};

bool ReadElementCount(PlyText& text, std::optional<long>& count) {
    if (count) return false;
    count = text.ReadInteger();
    return count >= 0;
}

bool ReadHeaderLine(PlyText& text, PlyHeader& header) {
    if (text.SkipPrefix(kVertexElement)) {
        header.current = PlyHeader::Element::kVertex;
        return ReadElementCount(text, header.verts);
    }
    if (text.SkipPrefix(kFaceElement)) {
        header.current = PlyHeader::Element::kFace;
        return ReadElementCount(text, header.faces);
    }
    if (header.current == PlyHeader::Element::kVertex)
        return !header.HasColors() && text.Line() == kVertexProperties[header.vertex_properties++];
    if (header.current == PlyHeader::Element::kFace && text.Line() == kFaceProperty) {
        header.has_face_property = true;
        return true;
    }
    return false;
}

/// False for a wrong header. One that is only cut short passes: there is no data to go with it anyway.
bool ReadHeader(PlyText& text, PlyHeader& header) {
    for (const char* opening : {"ply", "format ascii 1.0"})
        if (text.NextLine() && text.Line() != opening) return false;
    while (text.NextLineSkippingComments()) {
        if (text.Line() == "end_header") return header.IsComplete();
        if (!ReadHeaderLine(text, header)) return false;
    }
    return true;
}

bool ReadVertex(PlyText& text, const PlyHeader& header, Mesh& mesh) {
    MeshVert vert = {.w = 1, .r = UINT8_MAX, .g = UINT8_MAX, .b = UINT8_MAX, .a = UINT8_MAX};
    for (float* coordinate : {&vert.x, &vert.y, &vert.z}) {
        const auto value = text.ReadFiniteFloat();
        if (!value) return false;
        *coordinate = *value;
    }
    if (header.HasColors()) {
        for (uint8_t* channel : {&vert.r, &vert.g, &vert.b, &vert.a}) {
            const auto value = text.ReadInteger();
            if (!value) return false;
            *channel = static_cast<uint8_t>(*value);
        }
    }
    if (!text.AtLineEnd()) return false;

    const BBox point = BoxOfPoint(vert.x, vert.y, vert.z);
    mesh.bbox = mesh.verts.empty() ? point : Union(mesh.bbox, point);
    mesh.verts.push_back(vert);
    return true;
}

/// Reads as many different vertex indices as `corners` has room for.
bool ReadCorners(PlyText& text, const Mesh& mesh, std::span<uint32_t> corners) {
    for (auto corner = corners.begin(); corner != corners.end(); ++corner) {
        const auto index = text.ReadInteger();
        if (!index || *index < 0 || *index >= std::ssize(mesh.verts)) return false;
        *corner = static_cast<uint32_t>(*index);
        if (std::find(corners.begin(), corner, *corner) != corner) return false;
    }
    return true;
}

bool ReadFace(PlyText& text, Mesh& mesh) {
    const long written = text.ReadInteger().value_or(0);
    if (written != 2 && written != 3 && written != 4 && written != -3 && written != -4) return false;
    const size_t count = std::abs(written);
    std::array<uint32_t, 4> v{};
    if (!ReadCorners(text, mesh, std::span(v).first(count))) return false;

    if (count == 2) mesh.lines.push_back({{v[0], v[1]}, kVisualLine});
    for (size_t last = 2; last < count; ++last)
        mesh.faces.push_back({{v[0], v[last - 1], v[last]}, written < 0 ? kVisualDoubleSided : 0});
    return true;
}

}  // namespace

bool ParseMesh(Mesh* mesh, std::span<const uint8_t> ply) {
    if (!mesh) return false;
    mesh->verts.clear();
    mesh->faces.clear();
    mesh->lines.clear();
    mesh->bbox = {};

    PlyText text(AsText(ply));
    PlyHeader header;
    if (!ReadHeader(text, header)) return false;
    for (long i = 0; i < header.verts && text.NextLineSkippingComments(); ++i)
        if (!ReadVertex(text, header, *mesh)) return false;
    for (long i = 0; i < header.faces && text.NextLineSkippingComments(); ++i)
        if (!ReadFace(text, *mesh)) return false;
    return !text.NextLineSkippingComments();
}
