// Reads sprite files: layers of character art in a gzip wrapper. Layer 0 says how the picture is cut into frames and
// which colours are transparent, layer 1 holds height digits, and the other layers are the picture.
#include <array>
#include <numeric>

#include "base/bytes.h"
#include "base/inflate.h"
#include "base/units.h"
#include "engine/sprite/sprite.h"

namespace {

constexpr int kLayoutLayer = 0;
constexpr int kHeightLayer = 1;
constexpr int kFirstPictureLayer = 2;
constexpr int kMaxAnims = 16;
/// A small file can inflate a thousandfold. This is far beyond any drawing: two million cells in three layers.
constexpr size_t kMaxContentBytes = 64 << 20;

/// The intensity that stands for the brightest level, by projection: reflections are darker.
constexpr int kFullScale[2] = {255, 400};

/// The background of a cell that was left empty.
constexpr Rgb kUnpainted = {255, 0, 255};

struct LayerCell {
    uint8_t glyph;
    uint8_t glyph_high_bytes[3];
    Rgb fg;
    Rgb bk;
};
static_assert(sizeof(LayerCell) == 10);

/// Layers of equal size, each stored column by column from the top left.
struct Drawing {
    int width;
    int height;
    std::vector<std::span<const uint8_t>> layers;

    LayerCell At(size_t layer, int x, int y) const {
        ByteReader in{layers[layer].subspan((static_cast<size_t>(x) * height + y) * sizeof(LayerCell))};
        return ReadLE<LayerCell>(in);
    }
};

/// How a drawing is cut up: a band of frames for each angle, in it the animations in turn, then their reflections.
struct Layout {
    int angles;
    int projs;
    std::vector<int> lengths;
    int columns;
    int frame_width;
    int frame_height;
    int ref_row[2];  ///< By projection, like `ref_depth`.
    int ref_depth[2];
};

void SkipTerminatedText(ByteReader& in) {
    while (ReadU8(in) != 0) continue;
}

std::optional<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> file) {
    enum { kHasChecksum = 2, kHasExtra = 4, kHasName = 8, kHasComment = 16 };
    constexpr std::array<uint8_t, 3> kSignature = {0x1F, 0x8B, 8};
    constexpr size_t kTimeAndSystemBytes = 6;
    constexpr size_t kTrailerBytes = 8;

    ByteReader in{file};
    if (ReadLE<std::array<uint8_t, 3>>(in) != kSignature) return std::nullopt;
    const uint8_t flags = ReadU8(in);
    ReadBytes(in, kTimeAndSystemBytes);
    if (flags & kHasExtra) ReadBytes(in, ReadU16LE(in));
    if (flags & kHasName) SkipTerminatedText(in);
    if (flags & kHasComment) SkipTerminatedText(in);
    if (flags & kHasChecksum) ReadU16LE(in);
    if (in.failed || in.rest.size() < kTrailerBytes) return std::nullopt;

    const auto stream = ReadBytes(in, in.rest.size() - kTrailerBytes);
    ReadU32LE(in);  // The content's checksum, which is not verified.
    const size_t size = ReadU32LE(in);
    return size <= kMaxContentBytes ? Inflate(stream, size) : std::nullopt;
}

std::optional<Drawing> ReadDrawing(std::span<const uint8_t> content) {
    ByteReader in{content};
    ReadI32LE(in);  // The format's version.
    const int layer_count = ReadI32LE(in);
    Drawing drawing{.width = ReadI32LE(in), .height = ReadI32LE(in)};
    if (layer_count <= kFirstPictureLayer || drawing.width < 1 || drawing.height < 1) return std::nullopt;
    const size_t cell_count = static_cast<size_t>(drawing.width) * drawing.height;
    if (cell_count > in.rest.size() / sizeof(LayerCell)) return std::nullopt;

    for (int layer = 0; layer < layer_count; ++layer) {
        if (layer > 0) ReadBytes(in, 2 * sizeof(int32_t));  // Its own size, taken to be that of the first.
        drawing.layers.push_back(ReadBytes(in, cell_count * sizeof(LayerCell)));
        if (in.failed) return std::nullopt;
    }
    return drawing;
}

/// '0'..'9' and 'A'..'Z' count from 0 to 35.
std::optional<int> DigitValue(int glyph) {
    if (glyph >= '0' && glyph <= '9') return glyph - '0';
    if (glyph >= 'A' && glyph <= 'Z') return glyph - 'A' + 10;
    return std::nullopt;
}

/// The number written in a cell of the layout layer, where small letters count too; 0 where there is none.
int LayoutNumber(const Drawing& drawing, int x, int y) {
    if (x >= drawing.width || y >= drawing.height) return 0;
    const int glyph = drawing.At(kLayoutLayer, x, y).glyph;
    return DigitValue(glyph >= 'a' && glyph <= 'z' ? glyph - 'a' + 'A' : glyph).value_or(0);
}

std::optional<Layout> ReadLayout(const Drawing& drawing) {
    Layout layout;
    const int angles = LayoutNumber(drawing, 0, 0);
    layout.angles = angles ? angles : 1;
    layout.projs = angles ? 2 : 1;

    for (int x = 1; x <= kMaxAnims && LayoutNumber(drawing, x, 0) > 0; ++x)
        layout.lengths.push_back(LayoutNumber(drawing, x, 0));
    if (layout.lengths.empty()) layout.lengths = {1};

    layout.columns = std::accumulate(layout.lengths.begin(), layout.lengths.end(), 0) * layout.projs;
    layout.frame_width = drawing.width / layout.columns;
    layout.frame_height = drawing.height / layout.angles;
    if (layout.frame_width == 0 || layout.frame_height == 0) return std::nullopt;

    const int half_rows = 2 * layout.frame_height;
    for (int projection = 0; projection < 2; ++projection) {
        const int written = LayoutNumber(drawing, projection, 1);
        const int row = written <= half_rows ? written : 0;
        layout.ref_row[projection] = projection ? half_rows - row : row;
        layout.ref_depth[projection] = -LayoutNumber(drawing, projection, 2);
    }
    return layout;
}

/// The topmost painted cell of the picture's layers.
LayerCell PictureAt(const Drawing& drawing, int x, int y) {
    size_t layer = drawing.layers.size() - 1;
    while (layer > kFirstPictureLayer && drawing.At(layer, x, y).bk == kUnpainted) --layer;
    return drawing.At(layer, x, y);
}

Rgb Substitute(Rgb color, const uint8_t* recolor) {
    for (int i = 0; recolor && i < recolor[0]; ++i) {
        const uint8_t* entry = recolor + 1 + 2 * sizeof(Rgb) * i;
        if (color == Rgb{entry[0], entry[1], entry[2]}) color = {entry[3], entry[4], entry[5]};
    }
    return color;
}

AnsiCell ConvertCell(const Drawing& drawing, int x, int y, int projection, const uint8_t* recolor) {
    const LayerCell picture = PictureAt(drawing, x, y);
    const Rgb key = drawing.At(kLayoutLayer, x, y).bk;
    const auto palette_index = [&](Rgb color) {
        if (color == key || picture.bk == kUnpainted) return kTransparent;
        color = Substitute(color, recolor);
        return NearestPaletteIndex(color[0], color[1], color[2], kFullScale[projection]);
    };
    const int height_digit = DigitValue(drawing.At(kHeightLayer, x, y).glyph).value_or(kNoHeightDigit);
    return {palette_index(picture.fg), palette_index(picture.bk), picture.glyph, static_cast<uint8_t>(height_digit)};
}

Sprite::Frame CutFrame(const Drawing& drawing, const Layout& layout, int angle, int column, const uint8_t* recolor) {
    const int projection = column / (layout.columns / layout.projs);
    const int width = layout.frame_width, height = layout.frame_height;
    Sprite::Frame frame{width, height, {width, layout.ref_row[projection], layout.ref_depth[projection]}};
    frame.cells.reserve(static_cast<size_t>(width) * height);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            frame.cells.push_back(ConvertCell(drawing, column * width + x, angle * height + y, projection, recolor));
    return frame;
}

std::vector<Sprite::Anim> IndexAnims(const Layout& layout) {
    std::vector<Sprite::Anim> anims;
    int start = 0;
    for (const int length : layout.lengths) {
        Sprite::Anim& anim = anims.emplace_back(Sprite::Anim{length});
        for (int projection = 0; projection < 2; ++projection) {
            for (int angle = 0; angle < layout.angles; ++angle) {
                const int first = angle * layout.columns + projection * (layout.columns / 2) + start;
                for (int frame = 0; frame < length; ++frame) anim.frame_idx.push_back(first + frame);
            }
        }
        start += length;
    }
    return anims;
}

void MeasureBox(const Layout& layout, float box[6]) {
    const auto upright = [](float rows) { return rows / static_cast<float>(kCosTilt) * HEIGHT_SCALE; };
    const float radius = layout.frame_width * 0.5f * kSpriteCellWidth;
    const float below = upright(layout.ref_row[0] * 0.5f);
    const float whole = upright(layout.frame_height);
    box[0] = box[2] = -radius;
    box[1] = box[3] = radius;
    box[4] = -below * kSpriteCellWidth;
    box[5] = (whole - below) * kSpriteCellWidth;
}

}  // namespace

Sprite* DecodeSprite(std::span<const uint8_t> file, const uint8_t* recolor) {
    const auto content = Gunzip(file);
    const auto drawing = content ? ReadDrawing(*content) : std::nullopt;
    const auto layout = drawing ? ReadLayout(*drawing) : std::nullopt;
    if (!layout) return nullptr;

    auto* sprite = new Sprite{
        .projs = layout->projs,
        .anims = static_cast<int>(layout->lengths.size()),
        .frames = layout->angles * layout->columns,
        .angles = layout->angles,
        .anim = IndexAnims(*layout),
    };
    MeasureBox(*layout, sprite->box);
    for (int angle = 0; angle < layout->angles; ++angle)
        for (int column = 0; column < layout->columns; ++column)
            sprite->atlas.push_back(CutFrame(*drawing, *layout, angle, column, recolor));
    return sprite;
}
