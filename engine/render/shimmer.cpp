#include "engine/render/internal/shimmer.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>

#include "base/cell.h"

namespace {

constexpr double kSquaresPerViewUnit = 0.05;
constexpr int kOctaves = 4;

/// The time advances by kTimePerFrame in each sixtieth of a second.
constexpr double kTimePerFrame = 0.02;
constexpr double kFrameUs = 16666;
/// From here on a double would have too few digits left to move smoothly, so the time starts again.
constexpr double kTimeLimit = 1e12;

/// The noise is cut into this many bands. The middle one leaves the water alone and the next lightens it.
constexpr int kBands = 5;
constexpr int kPlainBand = 2;
constexpr int kLightBand = 3;

/// A uniform number below `count`. The standard fixes the generator but not its distributions, so this one is our own.
uint32_t RandomBelow(std::minstd_rand0& random, uint32_t count) {
    const uint32_t scaling = (random.max() - random.min()) / count;
    for (;;) {
        const uint32_t drawn = random() - random.min();
        if (drawn < count * scaling) return drawn / scaling;
    }
}

/// Halves round away from zero.
Int4 RoundToNearest(Double2 value) {
    const Int4 cut = Truncate(value);
    return cut + Truncate(2 * (value - FirstTwo(cut)));
}

/// The third components of the sixteen gradients of Perlin's improved noise. Squares lie on the lattice, where the
/// other two components, and the neighbours along their axes, count for nothing.
constexpr int kGradientAlongTime[16] = {0, 0, 0, 0, 1, 1, -1, -1, 1, 1, -1, -1, 0, 1, 0, -1};

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double Noise(const std::array<uint8_t, 512>& perm, uint8_t x, uint8_t y, double time) {
    const auto whole = static_cast<int64_t>(time);
    const double part = time - static_cast<double>(whole);
    const int corner = perm[perm[x] + y] + static_cast<uint8_t>(whole);
    const double before = kGradientAlongTime[perm[corner] % 16] * part;
    const double after = kGradientAlongTime[perm[corner + 1] % 16] * (part - 1);
    return before + Fade(part) * (after - before);
}

}  // namespace

std::array<uint8_t, 512> Shimmer::MakePermutation() {
    constexpr uint32_t kSize = 256;
    std::array<uint8_t, 2 * kSize> perm;
    std::iota(perm.begin(), perm.begin() + kSize, 0);

    // Past the first, each draw places two entries.
    std::minstd_rand0 random(1);
    std::swap(perm[1], perm[RandomBelow(random, 2)]);
    for (uint32_t i = 2; i < kSize; i += 2) {
        const uint32_t both = RandomBelow(random, (i + 1) * (i + 2));
        std::swap(perm[i], perm[both / (i + 2)]);
        std::swap(perm[i + 1], perm[both % (i + 2)]);
    }
    std::copy_n(perm.begin(), kSize, perm.begin() + kSize);
    return perm;
}

void Shimmer::Advance(uint64_t elapsed_us) {
    time += static_cast<double>(elapsed_us) * kTimePerFrame / kFrameUs;
    if (time >= kTimeLimit) time = 0;
}

Glint Shimmer::GlintAt(uint8_t a, uint8_t b) const {
    double sum = 0;
    for (int octave = 0; octave < kOctaves; ++octave) {
        const int frequency = 1 << octave;
        const auto x = static_cast<uint8_t>(a << octave), y = static_cast<uint8_t>(b << octave);
        sum += Noise(perm, x, y, time * frequency) / frequency;
    }
    const int band = static_cast<int>((0.5 * sum + 0.5) * kBands);
    return band == kPlainBand ? Glint::kNone : band == kLightBand ? Glint::kLighter : Glint::kDarker;
}

Glint GlintMap::AtCell(int x, int y) {
    const Int4 square = RoundToNearest(ClampCoordinates(kSquaresPerViewUnit * inverse_.Apply(2 * x, 2 * y, water_)));
    const auto a = static_cast<uint8_t>(square[0]), b = static_cast<uint8_t>(square[1]);
    Known& known = known_[a % kSide][b % kSide];
    if (known.square != (a << 8 | b)) known = {a << 8 | b, shimmer_.GlintAt(a, b)};
    return known.glint;
}

uint8_t ApplyGlint(uint8_t ink, Glint glint) {
    const auto [r, g, b] = PaletteLevels(ink);
    if (glint == Glint::kLighter && r < kTopLevel && g < kTopLevel)
        return PaletteIndex(r + 1, g + 1, std::min(b + 1, kTopLevel));
    if (glint == Glint::kDarker && r > 0 && g > 0) return DarkerPaletteIndex(ink, 1);
    return ink;
}
