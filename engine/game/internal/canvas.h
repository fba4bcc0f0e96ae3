// The colours, glyphs and brush strokes that the interface is painted with. Cells outside the grid are skipped.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/cell.h"
#include "engine/sprite/paint.h"

constexpr uint8_t kDarkGrey = PaletteIndex(2, 2, 2);
constexpr uint8_t kLightGrey = PaletteIndex(3, 3, 3);
constexpr uint8_t kDarkRed = PaletteIndex(3, 0, 0);
constexpr uint8_t kLightRed = PaletteIndex(5, 1, 1);
constexpr uint8_t kYellow = PaletteIndex(5, 5, 1);

/// The sides through which a thin line leaves a cell, as bits of a mask.
enum Arms {
    kArmLeft = 1,
    kArmRight = 2,
    kArmDown = 4,
    kArmUp = 8,
    kArmsAcross = kArmLeft | kArmRight,
    kArmsUpright = kArmDown | kArmUp,
};

/// The glyph of a thin line with at least two `Arms`.
constexpr uint8_t LineGlyph(int arms) {
    constexpr uint8_t kGlyphs[16] = {0, 0, 0, 0xC4, 0, 0xBF, 0xDA, 0xC2, 0, 0xD9, 0xC0, 0xC1, 0xB3, 0xB4, 0xC3, 0xC5};
    return kGlyphs[arms];
}

/// The arms at column `x` of a line that runs from column `first` to column `last`.
constexpr int ArmsAlong(int x, int first, int last) { return (x > first ? kArmLeft : 0) | (x < last ? kArmRight : 0); }

inline void PutCell(CellGrid grid, int x, int y, AnsiCell cell) {
    if (grid.Contains(x, y)) grid.At(x, y) = cell;
}

/// Writes a glyph on the colour that the cell showed in the `Quarters` that the glyph leaves open.
inline void PutOver(CellGrid grid, int x, int y, uint8_t fg, uint8_t glyph, int quarters = kWholeCell) {
    if (grid.Contains(x, y)) grid.At(x, y) = {fg, AverageGlyph(&grid.At(x, y), quarters), glyph};
}

inline void PutText(CellGrid grid, int x, int y, uint8_t fg, uint8_t bk, std::string_view text) {
    for (const char c : text) PutCell(grid, x++, y, {fg, bk, static_cast<uint8_t>(c)});
}
