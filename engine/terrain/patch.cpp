// One patch: its maps, and the surface that they describe.
#include <algorithm>

#include "engine/terrain/internal/tree.h"

// Has to follow a change of heights, since the box tests of the queries rely on these limits.
// UpdateNodes carries them to the nodes above and stops at the first one whose summary stays the
// same; a patch without a parent updates only itself.
void UpdateLimits(Patch& patch) {
    const auto [lowest, highest] = std::minmax_element(patch.height_map.begin(), patch.height_map.end());
    patch.lo = *lowest;
    patch.hi = *highest;
    UpdateNodes(&patch);
}

uint16_t* GetTerrainHeightMap(Patch* patch) { return patch->height_map.data(); }

uint16_t* GetTerrainVisualMap(Patch* patch) { return patch->visual_map.data(); }

void GetTerrainLimits(const Patch* patch, uint16_t* lo, uint16_t* hi) {
    if (lo) *lo = patch->lo;
    if (hi) *hi = patch->hi;
}

uint16_t GetTerrainDiag(const Patch* patch) { return patch->diag; }

// No update call is needed afterwards: limits and mirror are made from the heights alone.
void SetTerrainDiag(Patch* patch, uint16_t diag) { patch->diag = diag; }

void UpdateTerrainHeightMap(Patch* patch) {
    ChooseDiagonals(patch);
    UpdateTerrainHeightMapKeepingDiags(patch);
}

void UpdateTerrainHeightMapKeepingDiags(Patch* patch) {
    UpdateLimits(*patch);
    MirrorHeightMap(*patch);
}

void UpdateTerrainVisualMap(Patch* patch) { MirrorVisualMap(*patch); }

std::array<std::array<Vec3, 3>, kPatchTriangles> GetTerrainTriangles(const Patch* patch, int x, int y) {
    const auto corner = [&](int sx, int sy) {
        const double dx = sx * kHeightCellSize, dy = sy * kHeightCellSize;
        const double height = patch->height_map[SampleIndex(sx, sy)];
        return Vec3{x + dx, y + dy, height};
    };
    std::array<std::array<Vec3, 3>, kPatchTriangles> triangles;
    auto next = triangles.begin();
    for (int cy = 0; cy < HEIGHT_CELLS; ++cy) {
        for (int cx = 0; cx < HEIGHT_CELLS; ++cx) {
            const Vec3 v00 = corner(cx, cy), v10 = corner(cx + 1, cy);
            const Vec3 v01 = corner(cx, cy + 1), v11 = corner(cx + 1, cy + 1);
            // In both cases the corners run counter-clockwise, and CrossPatch depends on it: its
            // cross product would point downwards if two of them were swapped.
            if (patch->diag & DiagBit(cx, cy)) {
                *next++ = {v01, v00, v10};
                *next++ = {v01, v10, v11};
            } else {
                *next++ = {v00, v11, v01};
                *next++ = {v00, v10, v11};
            }
        }
    }
    return triangles;
}

double HitTerrain(const Patch* patch, double u, double v) {
    // Written as a negated range test so that a NaN fails it too and is never converted to an int
    // below.
    if (!patch || !(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return -1;
    // The far edge belongs to the last cell: u = 1 gives 4, which is cut to cell 3, and fx becomes
    // 4 - 3 = 1.
    const int cx = std::min(static_cast<int>(u * HEIGHT_CELLS), HEIGHT_CELLS - 1);
    const int cy = std::min(static_cast<int>(v * HEIGHT_CELLS), HEIGHT_CELLS - 1);
    const double fx = u * HEIGHT_CELLS - cx;
    const double fy = v * HEIGHT_CELLS - cy;
    const double h00 = patch->height_map[SampleIndex(cx, cy)];
    const double h10 = patch->height_map[SampleIndex(cx + 1, cy)];
    const double h01 = patch->height_map[SampleIndex(cx, cy + 1)];
    const double h11 = patch->height_map[SampleIndex(cx + 1, cy + 1)];

    // The split must match GetTerrainTriangles. Each formula starts at the triangle's right-angled
    // corner and adds the slopes along its two short sides: with h00 = 10, h10 = 14, h01 = 18, fx
    // = 0.25 and fy = 0.5 the height is 10 + 1 + 4 = 15.
    if (patch->diag & DiagBit(cx, cy)) {
        if (fx + fy < 1) return h00 + (h10 - h00) * fx + (h01 - h00) * fy;
        return h11 + (h01 - h11) * (1 - fx) + (h10 - h11) * (1 - fy);
    }
    if (fx <= fy) return h01 + (h11 - h01) * fx + (h00 - h01) * (1 - fy);
    return h10 + (h00 - h10) * (1 - fx) + (h11 - h10) * fy;
}
