/*
 * Pins how colours and samples become finished cells. The first tests check the dithering, the
 * shimmer's permutation and the glints by themselves. The last one packs four samples with Ground
 * and Paint, and Convert puts them into a one-cell buffer together with the block below, runs the
 * renderer's conversion and returns the cell. Ground names a material for a sample, while Paint
 * gives it a colour of its own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/internal/auto_mat.h"
#include "engine/render/internal/renderer.h"
#include "engine/terrain/terrain.h"

namespace {

TEST(AutoMat, MixesTheTwoNearestColours) {
    // A palette index is 16 + 36r + 6g + b with channels up to 5, so one step is 6.2 of the 31 in
    // an Rgb555 channel. Red 3 is 0.48 of a step, shown as '%' in 52 on 16. Red 4 is 0.65, so
    // black becomes the ink and covers the other 0.35 with ':'.
    const struct {
        const char* what;
        int color;
        AnsiCell cell;
    } cases[] = {
        {"black takes the first pair", Rgb555(0, 0, 0), {52, 16, ' '}},
        {"white has nothing to mix with", Rgb555(31, 31, 31), {231, 231, ' '}},
        {"a little ink", Rgb555(1, 0, 0), {52, 16, '.'}},
        {"halfway", Rgb555(3, 0, 0), {52, 16, '%'}},
        {"past halfway the colours swap", Rgb555(4, 0, 0), {16, 52, ':'}},
        {"the sky", Rgb555(12, 12, 26), {105, 104, '.'}},
    };
    EXPECT_EQ(auto_mat_result, 1);
    for (const auto& c : cases) EXPECT_EQ(DitheredCell(c.color), c.cell) << c.what;
}

TEST(Shimmer, ShufflesTheSameWayInEveryRun) {
    const auto perm = Shimmer::MakePermutation();
    EXPECT_EQ(std::vector(&perm[0], &perm[8]), (std::vector<uint8_t>{244, 63, 164, 66, 95, 33, 248, 214}));
    // The last index read is 256. It repeats the 244 of index 0, so a lookup at i + 1 needs no
    // wrap for any byte i.
    EXPECT_EQ(std::vector(&perm[248], &perm[257]), (std::vector<uint8_t>{123, 28, 49, 239, 57, 159, 84, 227, 244}));
}

TEST(Shimmer, MovesEveryChannelOrNone) {
    // A step on all three channels is 43, so 16 lightens to 59. Blue at its end stays there while
    // red and green move: 21, which is (0, 0, 5), becomes 63, (1, 1, 5). Red at its end holds the
    // whole colour: 23, which is (0, 1, 1), does not darken.
    const struct {
        uint8_t ink, lighter, darker;
    } cases[] = {{16, 59, 16}, {59, 102, 16}, {231, 231, 188}, {21, 63, 21}, {23, 66, 23}, {58, 101, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(ApplyGlint(c.ink, Glint::kLighter), c.lighter);
        EXPECT_EQ(ApplyGlint(c.ink, Glint::kDarker), c.darker);
    }
}

// `flags` replaces the default kind rather than adding to it, so the grid and mesh line bits are
// ORed on afterwards.
constexpr int32_t Ground(int visual = 0, int diffuse = 255, int32_t flags = Sample::kKindMeshOrEvenPatch) {
    return Sample::Make(visual, diffuse, flags).bits;
}
constexpr int32_t Paint(int r, int g, int b, int diffuse = 255, int32_t kind = Sample::kKindMeshOrEvenPatch) {
    return Sample::Make(Rgb555(r, g, b), diffuse, kind | Sample::kColor).bits;
}

/// Converts one cell, above the water. The material is red on white, and its glyph is 'a' + ramp in full light and
/// 'A' + shade in any other.
AnsiCell Convert(const SampleBlock& block, const SampleBlock& below) {
    static MaterialTable materials;
    for (int ramp = 0; ramp < kMaterialRamps; ++ramp)
        for (int shade = 0; shade < kMaterialShades; ++shade)
            materials[0].shade[ramp][shade] = {
                {255, 0, 0}, static_cast<uint8_t>(shade == 15 ? 'a' + ramp : 'A' + shade), {255, 255, 255}};

    Renderer renderer;
    renderer.samples.Clear(1, 1);
    renderer.samples.BlockOfCell(0, 0) = block;
    // Even a buffer of one cell has a margin, so row -1 exists. The height of the cell is compared
    // with it to find an edge.
    renderer.samples.BlockOfCell(0, -1) = below;
    AnsiCell cell{};
    ConvertSamples(renderer, {}, materials.data(), {&cell, 1, 1});
    return cell;
}

TEST(Cells, AreMadeFromTheirSamples) {
    constexpr int32_t kFlat = Ground(), kHigh = Ground(kVisualElevatedBit), kDim = Ground(0, 0);
    constexpr int32_t kGrid = kFlat | Sample::kGridLine, kHighGrid = kHigh | Sample::kGridLine;
    constexpr int32_t kOdd = Ground(0, 255, Sample::kKindOddPatch), kMirrored = Ground(0, 255, Sample::kKindReflection);
    constexpr int32_t kRed = Paint(31, 0, 0), kBlue = Paint(0, 0, 31), kHalfLit = Paint(31, 0, 0, 153);
    constexpr int32_t kMirroredRed = Paint(31, 0, 0, 255, Sample::kKindReflection);
    // Lanes 0 and 1 are the lower row, 2 and 3 the upper, left before right. Two samples lit at
    // 255 and two at 0 have a mean of 127.5, which lands on shade 8, 'I'. An edge needs the nearer
    // row to be more than 8 higher: at 9 it is drawn in 188, one step darker than the white 231,
    // and wins over a grid line. A reflection keeps three fifths of its colour, so red 5 becomes
    // 3, or 196 becomes 124.
    const struct {
        const char* what;
        AnsiCell cell;
        Int4 look;
        int32_t below = kFlat;
        Float4 height{};
        float height_below = 0;
    } cases[] = {
        {"flat ground", {196, 231, 'd', 255}, {kFlat, kFlat, kFlat, kFlat}},
        {"the near edge of high ground", {196, 231, 'c', 255}, {kFlat, kFlat, kHigh, kHigh}},
        {"within high ground, no grid", {196, 231, 'b', 255}, {kHighGrid, kHigh, kHigh, kHigh}, kHigh},
        {"its far edge", {196, 231, 'a', 255}, {kHigh, kHigh, kHigh, kFlat}, kHigh},
        {"the mean light picks the glyph", {196, 231, 'I', 255}, {kFlat, kDim, kFlat, kDim}},
        {"grid below", {196, 231, ',', 255}, {kGrid, kGrid, kFlat, kFlat}},
        {"grid above", {196, 231, '`', 255}, {kFlat, kFlat, kGrid, kFlat}},
        {"grid in both rows", {196, 231, ';', 255}, {kFlat, kGrid, kGrid, kFlat}},
        {"a drop of 16 is no edge", {196, 231, 'd', 255}, {kFlat, kFlat, kFlat, kFlat}, kFlat, {}, 8},
        {"an edge under the cell", {188, 231, '_', 255}, {kGrid, kFlat, kFlat, kFlat}, kFlat, {}, 9},
        {"an edge through it", {188, 231, 0xC4, 255}, {kFlat, kFlat, kFlat, kFlat}, kFlat, {9, 9, 0, 0}, 9},
        {"mirrored ground is darker", {124, 145, 'd', 255}, {kMirrored, kMirrored, kMirrored, kMirrored}},
        {"beside an odd patch it blends", {160, 188, 'd', 255}, {kMirrored, kMirrored, kOdd, kOdd}},
        {"beside an even patch it splits", {231, 145, kGlyphUpperHalf, 0}, {kMirrored, kMirrored, kFlat, kFlat}},
        {"colours in rows", {21, 196, kGlyphUpperHalf, 0}, {kRed, kRed, kBlue, kBlue}},
        {"colour beside ground", {231, 196, kGlyphRightHalf, 0}, {kRed, kFlat, kRed, kFlat}},
        {"light and mirror dim colours alike", {160, 124, '.', 255}, {kHalfLit, kHalfLit, kMirroredRed, kMirroredRed}},
        {"a chequer is dithered", {127, 90, '%', 255}, {kRed, kBlue, kBlue, kRed}},
        {"a mesh line", {16, 231, '`', 255}, {kFlat, kFlat, kFlat, kFlat | Sample::kMeshLine}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert({c.height, c.look}, {Spread(c.height_below), SpreadBits(c.below)}), c.cell) << c.what;
}

}  // namespace
