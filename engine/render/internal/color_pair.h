// Arithmetic on two colours at once, in the manner of lanes.h.
#pragma once

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#include "engine/render/internal/lanes.h"

/// Two colours side by side, each as red, green, blue and a fourth lane.
using ColorPair = uint16_t __attribute__((vector_size(16)));

inline __m128i RawBits(auto lanes) { return std::bit_cast<__m128i>(lanes); }
inline ColorPair AsPair(__m128i bits) { return std::bit_cast<ColorPair>(bits); }

/// The pair that the eight bytes at `bytes` make.
inline ColorPair LoadPair(const void* bytes) { return AsPair(_mm_unpacklo_epi8(_mm_loadu_si64(bytes), __m128i{})); }

/// The pair that the bytes of a block's lower two lanes make, or those of its upper two.
inline ColorPair LowerPair(Int4 lanes) { return AsPair(_mm_unpacklo_epi8(RawBits(lanes), __m128i{})); }
inline ColorPair UpperPair(Int4 lanes) { return AsPair(_mm_unpackhi_epi8(RawBits(lanes), __m128i{})); }

/// The first colour of each pair, or the second.
inline ColorPair Firsts(ColorPair a, ColorPair b) { return AsPair(_mm_unpacklo_epi64(RawBits(a), RawBits(b))); }
inline ColorPair Seconds(ColorPair a, ColorPair b) { return AsPair(_mm_unpackhi_epi64(RawBits(a), RawBits(b))); }

/// Chooses without a branch.
inline ColorPair Choose(bool condition, ColorPair yes, ColorPair no) { return Select(SpreadBits(-condition), yes, no); }

/// The sum of the differences in all eight lanes, none of which may exceed 255.
inline int Difference(ColorPair a, ColorPair b) {
    const Int4 sums = std::bit_cast<Int4>(_mm_sad_epu8(RawBits(a), RawBits(b)));
    return sums[0] + sums[2];
}

/// For each colour, the sum of its channels times `r`, `g` and `b`.
inline std::array<int, 2> Weigh(ColorPair pair, uint16_t r, uint16_t g, uint16_t b) {
    const Int4 sums = std::bit_cast<Int4>(_mm_madd_epi16(RawBits(pair), RawBits(ColorPair{r, g, b, 0, r, g, b, 0})));
    return {sums[0] + sums[1], sums[2] + sums[3]};
}
