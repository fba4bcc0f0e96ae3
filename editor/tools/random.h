// The generator behind every random choice of the editor. It always starts alike, so the defaults are the same on
// every run.
#pragma once

#include <cstdint>

struct Random {
    static constexpr int kMax = 0x7FFF;

    /// 0..kMax.
    int Next() {
        g_seed = g_seed * 214013 + 2531011;
        return static_cast<int>(g_seed >> 16 & kMax);
    }
    uint8_t NextByte() { return static_cast<uint8_t>(Next()); }
    /// -1..1.
    double NextSigned() { return (static_cast<double>(Next()) / kMax - 0.5) * 2; }

    uint32_t g_seed = 0x87654321;
};
