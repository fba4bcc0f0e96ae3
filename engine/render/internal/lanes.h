// Four numbers that are worked on at once, in the SSE2 registers that every x86-64 processor has. The usual operators
// apply lane by lane and round as they do on single numbers; a comparison gives -1 where it holds and 0 elsewhere.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using Double2 = double __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));

/// The same in every lane.
constexpr Float4 Spread(float value) { return Float4{value, value, value, value}; }
constexpr Int4 SpreadBits(int32_t bits) { return Int4{bits, bits, bits, bits}; }

inline Float4 ToFloat(const auto& lanes) { return __builtin_convertvector(lanes, Float4); }
inline Double2 FirstTwo(Float4 value) { return _mm_cvtps_pd(value); }
inline Double2 FirstTwo(Int4 value) { return _mm_cvtepi32_pd(std::bit_cast<__m128i>(value)); }
/// `value` in the first two lanes, and zeros after it.
inline Float4 Narrow(Double2 value) { return _mm_cvtpd_ps(value); }

/// Cuts towards zero. What does not fit, or is not a number, gives INT32_MIN.
inline Int4 Truncate(Float4 value) { return std::bit_cast<Int4>(_mm_cvttps_epi32(value)); }
inline Int4 Truncate(Double2 value) { return std::bit_cast<Int4>(_mm_cvttpd_epi32(value)); }

/// Both give `b` in a lane where either is not a number.
inline Float4 Min(Float4 a, Float4 b) { return _mm_min_ps(a, b); }
inline Float4 Max(Float4 a, Float4 b) { return _mm_max_ps(a, b); }

/// What is not a number becomes `low`.
inline Float4 Clamp(Float4 value, float low, float high) { return Min(Max(value, Spread(low)), Spread(high)); }

inline Double2 Clamp(Double2 value, double low, double high) {
    return _mm_min_pd(_mm_max_pd(value, Double2{low, low}), Double2{high, high});
}

/// Rounds down numbers that fit an int.
inline Float4 Floor(Float4 value) {
    const Int4 cut = Truncate(value);
    return ToFloat(cut + (ToFloat(cut) > value));
}

/// Rounds down numbers within 2^51 of zero.
inline Double2 Floor(Double2 value) {
    constexpr double kNoFraction = 0x1.8p52;  // A sum as large as this has no digits behind the point.
    const Double2 nearest = (value + kNoFraction) - kNoFraction;
    return nearest - (nearest > value ? Double2{1, 1} : Double2{});
}

/// Unlike std::sqrt, it spends no branch on setting `errno`.
inline float SquareRoot(float value) { return _mm_sqrt_ss(Float4{value})[0]; }

/// The sign bits, lane 0 in bit 0: of a comparison, the lanes in which it holds.
inline int SignBits(Int4 lanes) { return _mm_movemask_ps(std::bit_cast<__m128>(lanes)); }

/// `yes` in the lanes where the comparison `mask` holds, `no` in the others.
template <typename Lanes>
Lanes Select(Int4 mask, Lanes yes, Lanes no) {
    return std::bit_cast<Lanes>((mask & std::bit_cast<Int4>(yes)) | (~mask & std::bit_cast<Int4>(no)));
}
