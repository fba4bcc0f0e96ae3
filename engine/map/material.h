// Materials say how terrain looks: each visual cell names one of 256, and the renderer picks a glyph and two colours
// from it by the lie of the land and the light. The structures are laid out exactly as a map file stores them.
#pragma once

#include <array>
#include <cstdint>

constexpr int kMaterialCount = 256;
constexpr int kMaterialRamps = 4;
constexpr int kMaterialShades = 16;

/// The ramps of a material. The elevation flags around a cell choose among them.
constexpr int kRampTop = 0;
constexpr int kRampUpper = 1;
constexpr int kRampLower = 2;
constexpr int kRampBottom = 3;

/// One shade of one ramp.
struct MatCell {
    std::array<uint8_t, 3> fg;  ///< Red, green, blue.
    uint8_t gl;                 ///< Glyph in code page 437.
    std::array<uint8_t, 3> bg;  ///< Red, green, blue.
    uint8_t reserved;

    bool operator==(const MatCell&) const = default;
};

struct MyMaterial {
    std::array<std::array<MatCell, kMaterialShades>, kMaterialRamps> shade;  ///< By ramp, then by light.

    bool operator==(const MyMaterial&) const = default;
};
static_assert(sizeof(MyMaterial) == 512);

using MaterialTable = std::array<MyMaterial, kMaterialCount>;
