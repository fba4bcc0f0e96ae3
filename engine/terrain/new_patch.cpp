// Making up the heights of a new patch, so that it joins its neighbours without a seam.
#include <algorithm>
#include <cmath>

#include "engine/terrain/internal/tree.h"

namespace {

struct SamplePlace {
    int sx, sy;
};

/// The border samples, counter-clockwise from the low corner. Each side begins with its corner.
constexpr SamplePlace kRing[kBorderRingSize] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3},
                                                {4, 4}, {3, 4}, {2, 4}, {1, 4}, {0, 4}, {0, 3}, {0, 2}, {0, 1}};

constexpr int RingSample(int index) {
    const SamplePlace place = kRing[index % kBorderRingSize];
    return SampleIndex(place.sx, place.sy);
}

/// Copies the samples that a patch shares with its `neighbor` at `offset`.
void CopySharedSamples(const Patch& neighbor, Offset offset, HeightMap& heights) {
    for (const SamplePlace own : kRing) {
        const int sx = own.sx - offset.dx * HEIGHT_CELLS;
        const int sy = own.sy - offset.dy * HEIGHT_CELLS;
        if (sx >= 0 && sx <= HEIGHT_CELLS && sy >= 0 && sy <= HEIGHT_CELLS)
            heights[SampleIndex(own.sx, own.sy)] = neighbor.height_map[SampleIndex(sx, sy)];
    }
}

/// Draws a straight line between the two corners of the side that begins at `first` in the ring.
void InterpolateSide(int first, HeightMap& heights) {
    const int from = heights[RingSample(first)];
    const int to = heights[RingSample(first + HEIGHT_CELLS)];
    for (int k = 1; k < HEIGHT_CELLS; ++k)
        heights[RingSample(first + k)] = ((HEIGHT_CELLS - k) * from + k * to + HEIGHT_CELLS / 2) / HEIGHT_CELLS;
}

/// A height map with the border that a new patch at (x, y) gets.
HeightMap MakeBorder(const Terrain* terrain, int x, int y, int z) {
    const PatchBlock block = GetTerrainBlock(terrain, x, y);
    HeightMap heights;
    heights.fill(std::clamp(z, 0, UINT16_MAX));
    for (const Offset offset : kNeighborOffsets)
        if (const Patch* neighbor = block[BlockIndex(offset)]) CopySharedSamples(*neighbor, offset, heights);

    // The neighbour bits go round like the ring: corner, side, corner, side.
    for (int side = 0; side < 4; ++side)
        if (!block[BlockIndex(kNeighborOffsets[2 * side + 1])]) InterpolateSide(side * HEIGHT_CELLS, heights);
    return heights;
}

/// The mean of the border, each sample weighted by the inverse of its distance from (sx, sy).
uint16_t BlendBorder(const HeightMap& heights, int sx, int sy) {
    double sum = 0, weights = 0;
    for (const SamplePlace border : kRing) {
        const int dx = border.sx - sx, dy = border.sy - sy;
        const double weight = 1 / std::sqrt(dx * dx + dy * dy);
        sum += weight * heights[SampleIndex(border.sx, border.sy)];
        weights += weight;
    }
    return static_cast<uint16_t>(std::lround(sum / weights));
}

}  // namespace

Patch* AddTerrainPatch(Terrain* terrain, int x, int y, int z) {
    if (!IsPatchCoordinate(x) || !IsPatchCoordinate(y)) return nullptr;
    if (Patch* existing = GetTerrainPatch(terrain, x, y)) return existing;

    Patch* patch = new Patch;
    HeightMap& heights = patch->height_map;
    heights = MakeBorder(terrain, x, y, z);
    for (int sy = 1; sy < HEIGHT_CELLS; ++sy)
        for (int sx = 1; sx < HEIGHT_CELLS; ++sx) heights[SampleIndex(sx, sy)] = BlendBorder(heights, sx, sy);

    UpdateLimits(*patch);
    TerrainAttach(terrain, patch, x, y);
    ChooseDiagonals(patch);
    CreateMirrorTile(*terrain, *patch);
    return patch;
}

Patch* CalcTerrainGhost(const Terrain* terrain, int x, int y, int z, uint16_t ring[kBorderRingSize]) {
    Patch* patch = GetTerrainPatch(terrain, x, y);
    const HeightMap heights = patch ? patch->height_map : MakeBorder(terrain, x, y, z);
    for (int index = 0; index < kBorderRingSize; ++index) ring[index] = heights[RingSample(index)];
    return patch;
}
