// Searches that walk the tree and skip whatever subtree their shape misses.
#include <bit>
#include <optional>

#include "base/clip.h"
#include "base/ray.h"
#include "engine/terrain/internal/tree.h"

namespace {

// Comes before RootSquare in each query, so that the walks start from a real root.
bool HasPatches(const Terrain* terrain) { return terrain && terrain->root; }

// Squares are counted in patches, boxes in world units: a square of level 1 at (2, -1) spans x
// from 16 to 32 and y from -8 to 8.
Box BoxOf(const Square& square) {
    const double x = square.x, y = square.y, side = 1 << square.level;
    const double lo = square.item->lo, hi = square.item->hi;
    return {{x * VISUAL_CELLS, y * VISUAL_CELLS, lo}, {(x + side) * VISUAL_CELLS, (y + side) * VISUAL_CELLS, hi}};
}

/// Hands patches to the caller of a query.
struct Reporter {
    int sides;
    QueryTerrainFn report;
    void* cookie;

    // A node's flags are the AND of its children's, so a side counts as open on a node as soon as
    // one patch below lacks that neighbour.
    int OpenSides(const Square& square) const { return sides & ~square.item->flags; }

    void operator()(const Square& square) const {
        report(AsPatch(square), square.x * VISUAL_CELLS, square.y * VISUAL_CELLS, OpenSides(square), cookie);
    }
};

// `planes` is passed by value, so what is settled for one square carries down to its children
// without affecting its siblings.
void ReportInsidePlanes(const Square& square, ClipPlanes planes, const Reporter& reporter) {
    Box box = BoxOf(square);
    // Lowering the node's box as well keeps it around the lowered boxes of its patches; otherwise
    // they could be skipped with the subtree.
    if (reporter.OpenSides(square)) box.min.z = 0;
    if (!ClipBox(box, planes)) return;
    if (square.level == 0 || planes.undecided == 0) return ForEachPatch(square, reporter);
    ForEachChild(square, [&](const Square& child) { ReportInsidePlanes(child, planes, reporter); });
}

struct Disc {
    double x, y, r;
};

int CountCornersInside(const Box& box, const Disc& disc) {
    int inside = 0;
    for (const double dy : {box.min.y - disc.y, box.max.y - disc.y})
        for (const double dx : {box.min.x - disc.x, box.max.x - disc.x}) inside += dx * dx + dy * dy < disc.r * disc.r;
    return inside;
}

/// Whether the disc's centre is in the box, or faces one of its sides and is near enough to touch it.
bool ReachesSide(const Box& box, const Disc& disc) {
    const auto within = [&](double margin_x, double margin_y) {
        return disc.x >= box.min.x - margin_x && disc.x <= box.max.x + margin_x && disc.y >= box.min.y - margin_y &&
               disc.y <= box.max.y + margin_y;
    };
    // The two stretched boxes form a cross. For a box from 0 to 8 on both axes, a disc at (10, 4)
    // with radius 3 holds no corner but is found here, while one at (10, 10) with radius 2.5 is
    // outside both.
    return within(disc.r, 0) || within(0, disc.r);
}

void ReportInsideDisc(const Square& square, const Disc& disc, const Reporter& reporter) {
    const Box box = BoxOf(square);
    const int corners = CountCornersInside(box, disc);
    if (corners == 0 && !ReachesSide(box, disc)) return;
    // A disc is convex: with all four corners inside, so is the whole square, and its patches need
    // no test of their own.
    if (square.level == 0 || corners == 4) return ForEachPatch(square, reporter);
    ForEachChild(square, [&](const Square& child) { ReportInsideDisc(child, disc, reporter); });
}

/// The highest crossing so far. `point` starts as the one that a crossing has to lie above.
struct Crossing {
    Vec3 point;
    Vec3 normal;
    Patch* patch = nullptr;
};

void CrossPatch(const Square& square, const Line& line, Crossing& highest) {
    Patch* patch = AsPatch(square);
    for (const auto& [p, q, r] : GetTerrainTriangles(patch, square.x * VISUAL_CELLS, square.y * VISUAL_CELLS)) {
        const std::optional<Vec3> point = RayIntersectsTriangle(line, p, q, r);
        // The strict comparison leaves out a crossing level with the start, and of two equally
        // high ones keeps the first.
        if (point && point->z > highest.point.z) highest = {*point, CrossProduct(q - p, r - p), patch};
    }
}

// Tree order says nothing about height along the line, so a crossing already found does not end
// the search; each square whose box the line meets is entered.
void CrossSquare(const Square& square, const Line& line, Crossing& highest) {
    if (!RayIntersectsBox(line, BoxOf(square))) return;
    if (square.level == 0) return CrossPatch(square, line, highest);
    ForEachChild(square, [&](const Square& child) { CrossSquare(child, line, highest); });
}

}  // namespace

void QueryTerrain(const Terrain* terrain, int planes, const double plane[][4], int mask, QueryTerrainFn report,
                  void* cookie) {
    if (!HasPatches(terrain)) return;
    // Dropping the corner bits keeps a missing diagonal neighbour from counting as an open side.
    ReportInsidePlanes(RootSquare(*terrain), MakeClipPlanes(planes, plane), {mask & kAllSides, report, cookie});
}

void QueryTerrain(const Terrain* terrain, double x, double y, double r, int mask, QueryTerrainFn report, void* cookie) {
    // The corner test squares the radius, so a negative one would pass there as if it were
    // positive.
    if (!HasPatches(terrain) || r <= 0) return;
    ReportInsideDisc(RootSquare(*terrain), {x, y, r}, {mask & kAllSides, report, cookie});
}

void QueryTerrainSample(Patch* patch, int x, int y, QueryTerrainSampleFn report, void* cookie) {
    for (int cy = 0; cy < VISUAL_CELLS; ++cy) {
        for (int cx = 0; cx < VISUAL_CELLS; ++cx) {
            // Cell centres keep the fractions within (0, 1): cell 3 gives 3.5 / 8 = 0.4375. The
            // height is therefore -1 only for a null patch.
            const double dx = cx + 0.5, dy = cy + 0.5;
            double xyz[3] = {x + dx, y + dy, HitTerrain(patch, dx / VISUAL_CELLS, dy / VISUAL_CELLS)};
            report(patch, cx, cy, xyz, cookie);
        }
    }
}

void QueryTerrainSample(QuadItem* item, int x, int y, int size, QueryTerrainSampleFn report, void* cookie) {
    // `size` must be VISUAL_CELLS times a power of two, as only then do the trailing zeros give
    // the level: 32 / 8 = 4 has two, hence level 2.
    const int level = size > VISUAL_CELLS ? std::countr_zero(static_cast<unsigned>(size / VISUAL_CELLS)) : 0;
    ForEachPatch({item, 0, 0, level}, [&](const Square& square) {
        QueryTerrainSample(AsPatch(square), x + square.x * VISUAL_CELLS, y + square.y * VISUAL_CELLS, report, cookie);
    });
}

Patch* HitTerrain(const Terrain* terrain, const double pos[3], const double dir[3], double hit[3], double normal[3]) {
    if (!HasPatches(terrain)) return nullptr;
    const Line line = {LoadVec3(pos), LoadVec3(dir)};
    RequireDownward(line.dir);

    Crossing highest = {.point = line.pos};
    CrossSquare(RootSquare(*terrain), line, highest);
    StoreVec3(highest.point, hit);
    // Without a crossing `normal` keeps what the caller had in it.
    if (highest.patch && normal) StoreVec3(highest.normal, normal);
    return highest.patch;
}
