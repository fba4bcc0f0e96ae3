/*
 * Changes the heights or the visual cells of the patches under a round brush, one stamp at a time.
 * Sculpting and painting work straight from the terrain query, whose callback edits each patch it
 * is given. Blurring first gathers the patches around the brush into a grid, smooths their heights
 * into separate buffers and then blends the result back, so no patch reads heights that the same
 * stamp has changed. Patches are journaled before their first write, inside the group that the
 * stamp opens and closes.
 */
#include "editor/tools/brushes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/assertion.h"
#include "base/numeric.h"
#include "editor/tools/urdo.h"

namespace {

/// A peak change below this many height units rounds to nothing.
constexpr double kLeastChange = 0.499;
/// Queries reach a little beyond the rim, so that rounding never leaves out a patch that touches it.
constexpr double kSculptReach = 1.001;
constexpr double kPaintReach = 1.002;

// With an alpha of 0.5 and a radius of 10 the centre moves by 5 world units, which is 5 *
// HEIGHT_SCALE height units.
double PeakChange(const HeightBrush& brush) { return brush.alpha * brush.radius * HEIGHT_SCALE; }

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3, and raising and lowering stay
// symmetric.
int Round(double value) { return static_cast<int>(std::lround(value)); }

/// Journals the patch whose low corner is at `corner`, and replaces each sample under the brush with
/// `reshape(height, weight, column, row)`.
void ReshapePatch(Patch* patch, GroundPoint corner, const HeightBrush& brush, const auto& reshape) {
    // The journal needs the old heights, so this comes before the first write.
    URDO_Patch(patch, false);
    uint16_t* sample = GetTerrainHeightMap(patch);
    for (int row = 0; row < kHeightSamples; ++row) {
        for (int column = 0; column < kHeightSamples; ++column, ++sample) {
            // The distance is taken in world units, so copies of a sample on the edge between two
            // patches get the same weight and no gap opens there.
            const double dx = corner.x + column * kHeightCellSize - brush.centre.x;
            const double dy = corner.y + row * kHeightCellSize - brush.centre.y;
            const double distance = std::sqrt(dx * dx + dy * dy);
            // Beyond the rim the cosine would rise again and form a second ring.
            if (distance >= brush.radius) continue;
            // At half the radius the bell is 0.5 and the weight 0.25. The result is held to
            // 0..65535, as a reshaped height may leave that range.
            const double bell = 0.5 * std::cos(std::numbers::pi * distance / brush.radius) + 0.5;
            *sample = Saturate<uint16_t>(reshape(*sample, bell * bell, column, row));
        }
    }
    // The samples were changed in place, so the terrain has to be told once they are all written.
    UpdateTerrainHeightMap(patch);
}

// Sculpting

/// The limit stops a sample that reaches it, and holds one that is beyond it already.
int Lift(int height, int change, std::optional<int> limit) {
    if (!limit) return height + change;
    // With a limit of 100 and a change of 20, a height of 90 becomes 100 and one of 120 stays at
    // 120. A change of 0 takes the other branch and also leaves the height alone.
    if (change > 0) return std::max(height, std::min(height + change, *limit));
    return std::min(height, std::max(height + change, *limit));
}

void StampCB(Patch* patch, int x, int y, int /*edges*/, void* cookie) {
    const auto& brush = *static_cast<const HeightBrush*>(cookie);
    const double peak = PeakChange(brush);
    uint16_t lowest, highest;
    GetTerrainLimits(patch, &lowest, &highest);
    // A patch that is all at 0 cannot sink and one all at the maximum cannot rise. Skipping them
    // here, ahead of ReshapePatch, keeps them out of the journal.
    if (std::abs(peak) < kLeastChange || (peak < 0 ? highest == 0 : lowest == UINT16_MAX)) return;
    ReshapePatch(patch, {static_cast<double>(x), static_cast<double>(y)}, brush,
                 [&](int height, double weight, int, int) { return Lift(height, Round(weight * peak), brush.limit); });
}

// Blurring

constexpr int kNoSample = -1;
/// The smoothing looks this many radii from the centre.
constexpr int kBlurReach = 2;
/// A sample at u radii from the centre weighs exp(-kBlurFalloff u^2).
constexpr double kBlurFalloff = 3;

int SamplesPerSide(const Gather& gather) { return gather.size * HEIGHT_CELLS; }

void GatherCB(Patch* patch, int x, int y, int /*edges*/, void* cookie) {
    auto& gather = *static_cast<Gather*>(cookie);
    gather.patch[gather.GetPatchIdx(x, y)] = patch;
    ++gather.count;
}

void GatherPatches(Terrain* terrain, const HeightBrush& brush, Gather& gather) {
    // With a radius of 1.5 patches this is 2 * 2 + 1 = 5, and the grid has 10 patches a side with
    // the centre's at index 5. The extra 1 allows for a centre anywhere within its patch; without
    // it the query could find patches beyond the last column or row.
    const int half = kBlurReach * CeilToInt(brush.radius / VISUAL_CELLS) + 1;
    gather.size = 2 * half;
    gather.x0 = VISUAL_CELLS * (std::floor(brush.centre.x / VISUAL_CELLS) - half);
    gather.y0 = VISUAL_CELLS * (std::floor(brush.centre.y / VISUAL_CELLS) - half);
    gather.count = 0;
    // The grid is reused from stamp to stamp, so the pointers of the last one must be cleared.
    gather.patch.assign(gather.size * gather.size, nullptr);
    QueryTerrain(terrain, brush.centre.x, brush.centre.y, kBlurReach * brush.radius, 0, GatherCB, &gather);
}

int GatheredSample(const Gather& gather, int column, int row) {
    Patch* patch = gather.patch[row / HEIGHT_CELLS * gather.size + column / HEIGHT_CELLS];
    // A patch's last row and column are not read here, since the next patch begins with them. Were
    // HEIGHT_CELLS 4, column 9 would be column 1 of the third patch.
    return patch ? GetTerrainHeightMap(patch)[row % HEIGHT_CELLS * kHeightSamples + column % HEIGHT_CELLS] : kNoSample;
}

/// The weight of each of `count` samples along one axis, the first of them at `start`.
std::vector<double> WeightsAlong(double start, int count, double centre, double radius) {
    std::vector<double> weights(count);
    for (int k = 0; k < count; ++k) {
        // The weight goes by the distance from the brush's centre, not from the sample being
        // smoothed. It is about 0.05 at one radius.
        const double u = (start + k * kHeightCellSize - centre) / radius;
        weights[k] = std::exp(-kBlurFalloff * u * u);
    }
    return weights;
}

/// Smooths one row or column: `read(k)` gives its samples, and `write(k, mean)` takes the weighted mean of those in
/// k - reach .. k + reach - 1 wherever there is one.
void SmoothLine(const std::vector<double>& weights, int reach, const auto& read, const auto& write) {
    const int count = static_cast<int>(weights.size());
    // The window stays within the line, so the first and last `reach` places are not written and
    // remain kNoSample.
    for (int middle = reach; middle < count - reach; ++middle) {
        double sum = 0, total = 0;
        for (int k = middle - reach; k < middle + reach; ++k) {
            const int height = read(k);
            // A missing sample adds to neither sum, so the mean near the edge of the map comes
            // from real heights alone.
            if (height == kNoSample) continue;
            sum += weights[k] * height;
            total += weights[k];
        }
        if (total > 0) write(middle, Round(sum / total));
    }
}

void SmoothGathered(const HeightBrush& brush, Gather& gather) {
    const int side = SamplesPerSide(gather);
    // A radius shorter than one sample's spacing gives a reach of 0. The windows are then empty,
    // both passes stay at kNoSample, and Blend keeps the old heights.
    const int reach = FloorToInt(brush.radius / kHeightCellSize);
    gather.pass1.assign(side * side, kNoSample);
    gather.pass2.assign(side * side, kNoSample);

    const auto across = WeightsAlong(gather.x0, side, brush.centre.x, brush.radius);
    for (int row = 0; row < side; ++row)
        SmoothLine(
            across, reach, [&](int column) { return GatheredSample(gather, column, row); },
            [&](int column, int mean) { gather.pass1[row * side + column] = mean; });

    // The weight is a product of one factor for each axis, so two passes along lines do for a
    // square window. With a reach of 10 that is 20 + 20 reads for a sample in place of 400.
    const auto down = WeightsAlong(gather.y0, side, brush.centre.y, brush.radius);
    for (int column = 0; column < side; ++column)
        SmoothLine(
            down, reach, [&](int row) { return gather.pass1[row * side + column]; },
            [&](int row, int mean) { gather.pass2[row * side + column] = mean; });
}

int Blend(int height, int smooth, double share) {
    if (smooth == kNoSample) return height;
    // From a height of 100 and a smooth one of 80, a share of 0.25 gives 95 and one of -0.25 gives
    // 105.
    return share >= 0 ? Round(smooth * share + (1 - share) * height) : height + Round((smooth - height) * share);
}

void BlendPatch(const HeightBrush& brush, const Gather& gather, int bx, int by) {
    Patch* patch = gather.patch[by * gather.size + bx];
    if (!patch) return;
    const int side = SamplesPerSide(gather);
    // Points at the patch's first sample in the grid. Its edge samples run on into the next
    // patch's part of the buffer, which exists because the margin keeps blended patches off the
    // grid's border.
    const int* smooth = &gather.pass2[(by * side + bx) * HEIGHT_CELLS];
    ReshapePatch(patch, {gather.x0 + bx * VISUAL_CELLS, gather.y0 + by * VISUAL_CELLS}, brush,
                 [&](int height, double weight, int column, int row) {
                     return Blend(height, smooth[row * side + column], weight * brush.alpha);
                 });
}

// Painting

bool IsOnPaintedSide(const MatIDStamp& stamp, const Patch* patch, int column, int row) {
    if (stamp.mode == PaintSide::kBoth) return true;
    // The height is taken at the cell's middle, as a fraction of the patch's side.
    const double height = HitTerrain(patch, (column + 0.5) / VISUAL_CELLS, (row + 0.5) / VISUAL_CELLS);
    // A height equal to the probe counts as above it.
    return (height >= stamp.probe) == (stamp.mode == PaintSide::kAbove);
}

}  // namespace

void SculptStamp(Terrain* terrain, HeightBrush brush) {
    URDO_Open();
    QueryTerrain(terrain, brush.centre.x, brush.centre.y, brush.radius * kSculptReach, 0, StampCB, &brush);
    URDO_Close();
}

int Gather::GetPatchIdx(int x, int y) const {
    const int bx = FloorToInt((x - x0) / VISUAL_CELLS), by = FloorToInt((y - y0) / VISUAL_CELLS);
    ASSERT(bx >= 0 && bx < size && by >= 0 && by < size);
    return by * size + bx;
}

void BlurStamp(Terrain* terrain, const HeightBrush& brush, Gather& gather) {
    if (std::abs(PeakChange(brush)) < kLeastChange) return;
    GatherPatches(terrain, brush, gather);
    if (gather.count == 0) return;
    SmoothGathered(brush, gather);

    // The outer patches only lend their heights.
    const int margin = gather.size / (2 * kBlurReach);
    URDO_Open();
    // In a grid of 10 the margin is 2, so patches 2 to 7 are blended. With the centre in patch 5
    // and a radius of 1.5 patches, the brush touches 3 to 7 at most.
    for (int by = margin; by < gather.size - margin; ++by)
        for (int bx = margin; bx < gather.size - margin; ++bx) BlendPatch(brush, gather, bx, by);
    URDO_Close();
}

void MatIDStamp::SetMatCB(Patch* patch, int x, int y, int /*edges*/, void* cookie) {
    const auto& stamp = *static_cast<const MatIDStamp*>(cookie);
    // The flag picks the visual map for the journal, where ReshapePatch picks the heights.
    URDO_Patch(patch, true);
    uint16_t* cell = GetTerrainVisualMap(patch);
    for (int row = 0; row < VISUAL_CELLS; ++row) {
        for (int column = 0; column < VISUAL_CELLS; ++column, ++cell) {
            const double dx = x + column - stamp.centre.x, dy = y + row - stamp.centre.y;
            // The cheap distance test comes first, so that the terrain is not probed for cells
            // outside the circle. With a mask of 0x00FF and bits of 0x0056, a cell of 0x1234
            // becomes 0x1256.
            if (dx * dx + dy * dy < stamp.radius * stamp.radius && IsOnPaintedSide(stamp, patch, column, row))
                *cell = (*cell & ~stamp.mask) | stamp.bits;
        }
    }
    UpdateTerrainVisualMap(patch);
}

void MaterialStamp(Terrain* terrain, MatIDStamp stamp) {
    URDO_Open();
    QueryTerrain(terrain, stamp.centre.x, stamp.centre.y, stamp.radius * kPaintReach, 0, MatIDStamp::SetMatCB, &stamp);
    URDO_Close();
}
