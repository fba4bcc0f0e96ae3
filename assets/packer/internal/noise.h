// The packer's only source of chance. Every value is a function of a seed and a place, never of what was drawn before,
// so changing one line of a recipe leaves the rest of the world as it was.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

/// Another seed, which depends on every bit of both arguments (the finaliser of SplitMix64).
constexpr uint64_t Mix(uint64_t seed, int64_t value) {
    uint64_t bits = seed + 0x9E3779B97F4A7C15 * (static_cast<uint64_t>(value) + 1);
    bits = (bits ^ bits >> 30) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ bits >> 27) * 0x94D049BB133111EB;
    return bits ^ bits >> 31;
}

inline uint64_t Mix(uint64_t seed, const std::vector<std::string>& words) {
    for (const std::string& word : words)
        for (const char letter : word) seed = Mix(seed, static_cast<uint8_t>(letter));
    return seed;
}

/// The numbers that follow from one seed.
struct Dice {
    uint64_t seed;

    /// At least `min` and below `max`.
    double Between(double min, double max) {
        seed = Mix(seed, 0);
        return min + (max - min) * static_cast<double>(seed >> 11) * 0x1p-53;
    }
    /// At least 0 and below `count`.
    size_t Pick(size_t count) { return static_cast<size_t>(Between(0, static_cast<double>(count))); }
};

constexpr Dice DiceAt(uint64_t seed, int x, int y) { return {Mix(Mix(seed, x), y)}; }

/// Rises from 0 to 1 as `t` does, but starts and ends level.
constexpr double Ease(double t) { return t <= 0 ? 0 : t >= 1 ? 1 : t * t * (3 - 2 * t); }

/// Between -1 and 1, with hills about one unit apart.
inline double SmoothNoise(uint64_t seed, double x, double y) {
    const int left = static_cast<int>(std::floor(x)), low = static_cast<int>(std::floor(y));
    const auto corner = [&](int dx, int dy) { return DiceAt(seed, left + dx, low + dy).Between(-1, 1); };
    const double across = Ease(x - left);
    return std::lerp(std::lerp(corner(0, 0), corner(1, 0), across), std::lerp(corner(0, 1), corner(1, 1), across),
                     Ease(y - low));
}

/// SmoothNoise with finer detail, laid askew so that no grid shows.
inline double Noise(uint64_t seed, double x, double y) {
    return 0.7 * SmoothNoise(seed, 0.9 * x + 0.4 * y, 0.9 * y - 0.4 * x) +
           0.3 * SmoothNoise(~seed, 2.1 * x - 1.3 * y, 2.1 * y + 1.3 * x);
}
