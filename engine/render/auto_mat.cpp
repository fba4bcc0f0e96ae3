#include "engine/render/internal/auto_mat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr int kTopChannel = 31;  ///< Of a 15-bit colour.

/// From no ink to as much ink as background.
constexpr std::string_view kDitherGlyphs = " ..::%";
/// The way from one colour to the other: up the glyphs, then with the colours swapped down again.
constexpr int kLastDitherStep = 2 * kDitherGlyphs.size() - 1;

/// Red, green and blue from 0 to kTopLevel * kTopChannel, a scale on which both kinds of colour are whole numbers.
using Point = std::array<int, 3>;

/// The place on the line through two colours that comes nearest to a third.
struct Mixture {
    Point from, to;
    float share;  ///< 0 at `from` and 1 at `to`; it may lie beyond either.
    float distance;
};

Mixture Mix(const Point& from, const Point& to, const Point& wanted) {
    int along = 0;
    int length_squared = 0;
    for (int c = 0; c < 3; ++c) {
        along += (wanted[c] - from[c]) * (to[c] - from[c]);
        length_squared += (to[c] - from[c]) * (to[c] - from[c]);
    }
    const float share = length_squared ? static_cast<float>(along) / static_cast<float>(length_squared) : 0;

    float distance_squared = 0;
    for (int c = 0; c < 3; ++c) {
        const float miss = static_cast<float>(wanted[c] - from[c]) - share * static_cast<float>(to[c] - from[c]);
        distance_squared += miss * miss;
    }
    return {from, to, share, std::sqrt(distance_squared)};
}

/// The eight palette colours around `wanted`. Bit c of the index chooses the upper level of channel c.
std::array<Point, 8> CornersAround(const Point& wanted) {
    std::array<Point, 8> corners;
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c)
            corners[i][c] = std::min(wanted[c] / kTopChannel + (i >> c & 1), kTopLevel) * kTopChannel;
    return corners;
}

Mixture BestMixture(const Point& wanted) {
    const std::array<Point, 8> corners = CornersAround(wanted);
    Mixture best{.distance = std::numeric_limits<float>::infinity()};
    for (size_t a = 0; a < corners.size(); ++a) {
        for (size_t b = a + 1; b < corners.size(); ++b) {
            const Mixture mixture = Mix(corners[a], corners[b], wanted);
            if (mixture.distance < best.distance) best = mixture;
        }
    }
    return best;
}

uint8_t ToPalette(const Point& corner) {
    return PaletteIndex(corner[0] / kTopChannel, corner[1] / kTopChannel, corner[2] / kTopChannel);
}

}  // namespace

uint8_t auto_mat[kAutoMatColors * kAutoMatEntrySize];
const int auto_mat_result = create_auto_mat(auto_mat);

int create_auto_mat(uint8_t* table) {
    for (int color = 0; color < kAutoMatColors; ++color) {
        const Mixture best = BestMixture(
            {(color & kTopChannel) * kTopLevel, (color >> 5 & kTopChannel) * kTopLevel, (color >> 10) * kTopLevel});
        const int step =
            std::clamp(static_cast<int>(std::floor(kLastDitherStep * best.share + 0.5f)), 0, kLastDitherStep);
        const bool past_middle = step > kLastDitherStep / 2;
        *table++ = ToPalette(past_middle ? best.to : best.from);
        *table++ = ToPalette(past_middle ? best.from : best.to);
        *table++ = kDitherGlyphs[past_middle ? kLastDitherStep - step : step];
    }
    return 1;
}
