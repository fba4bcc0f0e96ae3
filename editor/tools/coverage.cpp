/*
 * Turns a font atlas and the palette into table text. CoverageTables wraps the pixels in an Atlas
 * and has FormatTable ask for one value per index, from GlyphCoverage for the first table and from
 * Darken for the second. Nothing is kept between calls.
 */
#include "editor/tools/coverage.h"

#include <algorithm>
#include <cstdio>

#include "base/cell.h"

namespace {

constexpr int kTableSide = 16;  ///< Items in a line and lines in a table; also the glyphs of an atlas.
constexpr int kQuartersPerSide = 2 * kTableSide;
constexpr int kFullCoverage = 4;

struct Atlas {
    std::span<const uint8_t> alpha;
    int width, height;
};

/// 0..kFullCoverage. Pixels beyond the last whole quarter of the atlas count for none.
int QuarterCoverage(const Atlas& atlas, int column, int row) {
    const int64_t width = atlas.width / kQuartersPerSide, height = atlas.height / kQuartersPerSide;
    int64_t ink = 0;
    for (int64_t y = row * height; y < (row + 1) * height; ++y)
        for (const uint8_t pixel : atlas.alpha.subspan(y * atlas.width + column * width, width)) ink += pixel;
    const int64_t full = width * height * UINT8_MAX;
    // Adding half a step rounds to the nearest level. For a quarter of 8 by 8 pixels `full` is
    // 16320 and a step is 4080, so ink of 2040 already gives 1.
    return static_cast<int>((ink + full / (2 * kFullCoverage)) / (full / kFullCoverage));
}

/// A nibble to each quarter, in the order of `glyph_coverage`.
int GlyphCoverage(const Atlas& atlas, int glyph) {
    const int left = glyph % kTableSide * 2, top = glyph / kTableSide * 2;
    int nibbles = 0;
    // The quarter read first ends up in the highest nibble: top right, top left, bottom right,
    // bottom left. A glyph that fills only its top right quarter gives 0x4000.
    for (const int row : {top, top + 1})
        for (const int column : {left + 1, left}) nibbles = nibbles << 4 | QuarterCoverage(atlas, column, row);
    return nibbles;
}

int Darken(int index) {
    if (index < kFirstCubeColor || index > kLastCubeColor) return kTransparent;
    return DarkerPaletteIndex(static_cast<uint8_t>(index), 1);
}

std::string FormatTable(int digits, const auto& value_of) {
    std::string text;
    for (int i = 0; i < kTableSide * kTableSide; ++i) {
        char item[16];
        std::snprintf(item, sizeof(item), "0x%0*X,", digits, value_of(i));
        text += item;
        if (i % kTableSide == kTableSide - 1) text += '\n';
    }
    return text;
}

}  // namespace

std::string CoverageTables(std::span<const uint8_t> alpha, int width, int height) {
    // With a smaller side a quarter would have no pixels, and QuarterCoverage would divide by
    // zero.
    if (std::min(width, height) < kQuartersPerSide) return {};
    const Atlas atlas = {alpha, width, height};
    return FormatTable(4, [&](int glyph) { return GlyphCoverage(atlas, glyph); }) + "--------\ndarken\n" +
           FormatTable(2, Darken);
}
