// The shimmer of open water. The surface is divided into squares, and gradient noise, running with the time, makes the
// ink of each a level lighter or darker.
#pragma once

#include <array>
#include <cstdint>

#include "engine/render/internal/view.h"

enum class Glint : uint8_t { kNone, kLighter, kDarker };

struct Shimmer {
    /// A shuffle of 0..255 and the same again, so that a sum of two entries is an index. It is the same in every run.
    std::array<uint8_t, 512> perm = MakePermutation();
    double time = 0;  ///< In steps of the noise's lattice.

    static std::array<uint8_t, 512> MakePermutation();

    void Advance(uint64_t elapsed_us);
    /// The glint of square (a, b). The squares are the points of the lattice, which repeats after 256.
    Glint GlintAt(uint8_t a, uint8_t b) const;
};

/// The glints of the cells of one frame. Some thirty cells share a square, so it remembers the squares it has met.
class GlintMap {
public:
    GlintMap(const Shimmer& shimmer, const InverseView& inverse, float water)
        : shimmer_(shimmer), inverse_(inverse), water_(water) {}

    Glint AtCell(int x, int y);

private:
    struct Known {
        int square = -1;
        Glint glint{};
    };
    /// The squares remembered along each axis: more than a row of cells usually crosses.
    static constexpr int kSide = 32;

    const Shimmer& shimmer_;
    InverseView inverse_;
    float water_;
    Known known_[kSide][kSide];
};

/// The palette colour `ink` under `glint`. A colour whose red or green is at the end of its range stays as it is.
uint8_t ApplyGlint(uint8_t ink, Glint glint);
