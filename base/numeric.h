// Conversions that are defined for every input, for numbers that a file or a peer had a say in.
#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

/// `value` cut towards zero and brought into the range of `Int`; what is not a number gives 0.
template <typename Int = int>
constexpr Int Saturate(double value) {
    using Limits = std::numeric_limits<Int>;
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    if (value > static_cast<double>(Limits::min())) return static_cast<Int>(value);
    return value < 1 ? Limits::min() : 0;
}

inline int FloorToInt(double value) { return Saturate(std::floor(value)); }
inline int CeilToInt(double value) { return Saturate(std::ceil(value)); }
/// Halves round up, also below zero.
inline int RoundToInt(double value) { return FloorToInt(value + 0.5); }

template <typename Numbers>
bool AllFinite(const Numbers& numbers) {
    return std::all_of(std::begin(numbers), std::end(numbers), [](auto number) { return std::isfinite(number); });
}
