// The font atlases: one 8 x 8 console font, completed and corrected by fonts/glyphs.txt and enlarged to every cell
// size.
#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "assets/packer/internal/files.h"
#include "assets/packer/internal/images/png.h"
#include "assets/packer/internal/statement.h"
#include "assets/packer/stages.h"
#include "base/bytes.h"
#include "base/cell.h"
#include "base/cp437.h"

namespace {

constexpr int kBitmapSide = 8;
constexpr int kAtlasColumns = 16;
/// In pixels. The game chooses the size that gives a window about 9,000 cells: 8 at 800 x 600, 32 on a 4K screen.
constexpr int kCellSizes[] = {8, 12, 16, 24, 32};

/// A byte for each row, the top row first and the leftmost pixel in the highest bit.
using Bitmap = std::array<uint8_t, kBitmapSide>;
using Font = std::map<char16_t, Bitmap>;

std::vector<uint8_t> ReadGzipped(const std::filesystem::path& path) {
    constexpr size_t kMaxFontBytes = 1 << 16;
    const std::vector<uint8_t> packed = ReadInput(path);
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    std::vector<uint8_t> bytes(kMaxFontBytes);
    size_t size = 0;
    if (libdeflate_gzip_decompress(inflater.get(), packed.data(), packed.size(), bytes.data(), bytes.size(), &size))
        Fail(path, "cannot be unpacked");
    bytes.resize(size);
    return bytes;
}

/// Reads a font in the Linux console's PSF 1 format: the bitmaps, then for each the characters that it shows.
Font ReadConsoleFont(const std::filesystem::path& path) {
    constexpr uint16_t kMagic = 0x0436;
    constexpr uint8_t kModeDoubleCount = 1;
    constexpr uint16_t kEndOfCharacters = 0xFFFF;

    const std::vector<uint8_t> bytes = ReadGzipped(path);
    ByteReader in{bytes};
    const uint16_t magic = ReadU16LE(in);
    std::vector<Bitmap> bitmaps(ReadU8(in) & kModeDoubleCount ? 512 : 256);
    const uint8_t height = ReadU8(in);
    for (Bitmap& bitmap : bitmaps) bitmap = ReadLE<Bitmap>(in);
    Font font;
    for (const Bitmap& bitmap : bitmaps)
        for (uint16_t code = ReadU16LE(in); code != kEndOfCharacters && !in.failed; code = ReadU16LE(in))
            font[code] = bitmap;
    if (in.failed || magic != kMagic || height != kBitmapSide) Fail(path, "is not an 8 x 8 console font");
    return font;
}

/// `glyphs CHARACTER...`, and eight rows with a word for each.
void AddDrawnGlyphs(Font& font, Statement& statement) {
    if (!statement.Take("glyphs")) statement.Reject();
    std::vector<Statement> rows = statement.TakeRows();
    if (rows.size() != kBitmapSide) statement.Fail("a glyph has eight rows");
    while (statement.HasMore()) {
        Bitmap& bitmap = font[CP437[statement.TakeGlyph()]] = {};
        for (int y = 0; y < kBitmapSide; ++y) {
            const std::string& pixels = rows[y].TakeWord();
            if (pixels.size() != kBitmapSide) rows[y].Fail("'" + pixels + "' is not eight pixels wide");
            for (const char pixel : pixels) bitmap[y] = static_cast<uint8_t>(bitmap[y] << 1 | (pixel != '.'));
        }
    }
    for (Statement& row : rows) row.Finish();
}

/// Blocks and shades are worked out at each size, because the picture is made of them and relies on their coverage.
std::optional<bool> PatternInk(int glyph, int x, int y, int size) {
    const bool sparse = y % 2 == 0 && (x + y / 2) % 2 == 0;
    switch (glyph) {
        case kGlyphLightShade: return sparse;
        case kGlyphMediumShade: return (x + y) % 2 == 0;
        case kGlyphDarkShade: return !sparse;
        case kGlyphFullBlock: return true;
        case kGlyphLowerHalf: return y >= size / 2;
        case kGlyphUpperHalf: return y < size / 2;
        case kGlyphLeftHalf: return x < size / 2;
        case kGlyphRightHalf: return x >= size / 2;
        default: return std::nullopt;
    }
}

/// Whether there is ink at (u, v), in pixels of the bitmap. Where its pixels form a staircase, their corners are cut.
bool SmoothInk(const Bitmap& bitmap, double u, double v) {
    const auto ink = [&](int x, int y) {
        return (bitmap[std::clamp(y, 0, kBitmapSide - 1)] << std::clamp(x, 0, kBitmapSide - 1) & 0x80) != 0;
    };
    const int x = static_cast<int>(u), y = static_cast<int>(v);
    const double right = u - x - 0.5, down = v - y - 0.5;
    const int dx = right < 0 ? -1 : 1, dy = down < 0 ? -1 : 1;
    const bool beside = ink(x + dx, y);
    const bool on_stairs = beside == ink(x, y + dy) && beside != ink(x - dx, y) && beside != ink(x, y - dy);
    return on_stairs && std::abs(right) + std::abs(down) >= 0.5 ? beside : ink(x, y);
}

/// A size that is no multiple of the bitmap's gets grey edges, so that all its strokes look equally thick.
uint8_t Luminance(const Bitmap& bitmap, int x, int y, int size) {
    const int samples = size % kBitmapSide ? 2 : 1;
    const double step = static_cast<double>(kBitmapSide) / (size * samples);
    int inked = 0;
    for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i)
            inked += SmoothInk(bitmap, (x * samples + i + 0.5) * step, (y * samples + j + 0.5) * step);
    return static_cast<uint8_t>(UINT8_MAX * inked / (samples * samples));
}

Image DrawAtlas(const Font& font, int size) {
    const int side = kAtlasColumns * size;
    Image atlas{side, side, PixelFormat::kGrey, std::vector<uint8_t>(side * side)};
    for (int glyph = 0; glyph < std::ssize(CP437); ++glyph) {
        const auto found = font.find(CP437[glyph]);
        if (found == font.end()) Fail(CONSOLE_FONT, "has no glyph " + std::to_string(glyph) + " of code page 437");
        uint8_t* const corner = &atlas.bytes[(glyph / kAtlasColumns * side + glyph % kAtlasColumns) * size];
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::optional<bool> pattern = PatternInk(glyph, x, y, size);
                corner[y * side + x] = pattern ? *pattern * UINT8_MAX : Luminance(found->second, x, y, size);
            }
        }
    }
    return atlas;
}

}  // namespace

void PackFonts(const Folders& folders) {
    Font font = ReadConsoleFont(CONSOLE_FONT);
    for (Statement& statement : ReadSource(folders.sources / "fonts/glyphs.txt")) AddDrawnGlyphs(font, statement);
    for (const int size : kCellSizes) {
        const std::string side = std::to_string(size);
        WritePng(folders.out / "fonts" / ("cp437_" + side + "x" + side + ".png"), DrawAtlas(font, size));
    }
    WriteOutput(folders.out / "fonts/Roboto-Medium.ttf", ReadInput(INTERFACE_FONT));
}
