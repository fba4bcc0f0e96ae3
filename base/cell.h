// Everything that the game shows is a grid of character cells: a code page 437 glyph in two colours.
//
// Colours are indices into the terminal's 256-colour palette, of which only the 6 x 6 x 6 cube (16..231) is used.
// Inside the renderer, meshes and samples carry 15-bit colours instead.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

struct AnsiCell {
    uint8_t fg;     ///< Palette index of the glyph's ink.
    uint8_t bk;     ///< Palette index of the background.
    uint8_t gl;     ///< Code page 437 glyph.
    uint8_t spare;  ///< Up to whoever made the cell; in a sprite, its height digit.

    friend bool operator==(const AnsiCell&, const AnsiCell&) = default;
};
static_assert(sizeof(AnsiCell) == 4);

/// A view of somebody's width x height cells, stored row after row with row 0 at the bottom of the screen.
struct CellGrid {
    AnsiCell* cells;
    int width;
    int height;

    bool Contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    AnsiCell& At(int x, int y) const { return cells[static_cast<ptrdiff_t>(y) * width + x]; }
};

/// As a colour of a sprite's cell or a painter's argument: leave what is already there.
constexpr uint8_t kTransparent = 255;

/// The shades ink one, two and three quarters of a cell, evenly spread.
constexpr uint8_t kGlyphLightShade = 0xB0;
constexpr uint8_t kGlyphMediumShade = 0xB1;
constexpr uint8_t kGlyphDarkShade = 0xB2;

constexpr uint8_t kGlyphFullBlock = 0xDB;
constexpr uint8_t kGlyphLowerHalf = 0xDC;
constexpr uint8_t kGlyphLeftHalf = 0xDD;
constexpr uint8_t kGlyphRightHalf = 0xDE;
constexpr uint8_t kGlyphUpperHalf = 0xDF;

constexpr bool IsBlankGlyph(uint8_t glyph) { return glyph == 0 || glyph == ' '; }

constexpr int kFirstCubeColor = 16;
constexpr int kLastCubeColor = 231;
/// The 8-bit intensity of one level of the cube.
constexpr int kLevelIntensity = 51;
constexpr int kTopLevel = 5;

/// Red, green and blue as 8-bit intensities.
using Rgb = std::array<uint8_t, 3>;

/// A colour of the cube; each level is 0..kTopLevel.
struct Levels {
    int r, g, b;
};

constexpr uint8_t PaletteIndex(int r, int g, int b) {
    return static_cast<uint8_t>(kFirstCubeColor + 36 * r + 6 * g + b);
}

constexpr uint8_t kBlack = PaletteIndex(0, 0, 0);
constexpr uint8_t kWhite = PaletteIndex(5, 5, 5);

/// The level nearest to an 8-bit intensity. A `full_scale` above 255 darkens the colour.
constexpr int ChannelLevel(int intensity, int full_scale = 255) { return (intensity * kTopLevel + 128) / full_scale; }

constexpr uint8_t NearestPaletteIndex(int red, int green, int blue, int full_scale = 255) {
    return PaletteIndex(ChannelLevel(red, full_scale), ChannelLevel(green, full_scale), ChannelLevel(blue, full_scale));
}

/// The levels of each palette index, packed as 0xRGB; black outside the cube.
inline constexpr std::array<uint16_t, 256> palette_rgb = [] {
    std::array<uint16_t, 256> table{};
    for (int i = 0; i <= kLastCubeColor - kFirstCubeColor; ++i)
        table[kFirstCubeColor + i] = static_cast<uint16_t>((i / 36) << 8 | (i / 6 % 6) << 4 | i % 6);
    return table;
}();

constexpr Levels PaletteLevels(uint8_t index) {
    const int packed = palette_rgb[index];
    return {packed >> 8, packed >> 4 & 0xF, packed & 0xF};
}

/// The colour with each channel that many `levels` lower, as far as it goes.
constexpr uint8_t DarkerPaletteIndex(uint8_t index, int levels) {
    const auto [r, g, b] = PaletteLevels(index);
    return PaletteIndex(std::max(r - levels, 0), std::max(g - levels, 0), std::max(b - levels, 0));
}

/// A 15-bit colour from three levels of 0..31.
constexpr uint16_t Rgb555(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }

/// The quarters of a cell, as bits of a mask.
enum Quarters {
    kLowerLeft = 1,
    kLowerRight = 2,
    kUpperLeft = 4,
    kUpperRight = 8,
    kLowerHalf = kLowerLeft | kLowerRight,
    kUpperHalf = kUpperLeft | kUpperRight,
    kLeftHalf = kLowerLeft | kUpperLeft,
    kRightHalf = kLowerRight | kUpperRight,
    kWholeCell = kLowerHalf | kUpperHalf,
};

/// The `Quarters` that a half block inks; none for another glyph.
constexpr int HalfBlockQuarters(uint8_t glyph) {
    switch (glyph) {
        case kGlyphLowerHalf: return kLowerHalf;
        case kGlyphUpperHalf: return kUpperHalf;
        case kGlyphLeftHalf: return kLeftHalf;
        case kGlyphRightHalf: return kRightHalf;
        default: return 0;
    }
}

/// The `Quarters` in which a cell whose colours may be kTransparent shows anything.
constexpr int ShownQuarters(AnsiCell cell) {
    const int half = HalfBlockQuarters(cell.gl);
    if (cell.bk == kTransparent) {
        if (cell.fg == kTransparent || IsBlankGlyph(cell.gl)) return 0;
        return half ? half : kWholeCell;
    }
    if (cell.fg == kTransparent) return cell.gl == kGlyphFullBlock ? 0 : kWholeCell & ~half;
    return kWholeCell;
}

/// How much of each quarter a glyph inks, from 0 (nothing) to 4 (all): a nibble each, in the order of `Quarters`.
extern const uint16_t glyph_coverage[256];
