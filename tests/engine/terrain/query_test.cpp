/*
 * Compares the searches through the tree with plain loops over all patches or triangles, on random
 * terrains with fixed seeds. AllPatches gives the reference, in tree order, and each test filters
 * it by its own simple rule, so the order of the reports is checked as well. Smaller tests pin
 * down the borderline cases: touching discs, shared edges and empty terrains. Places are in cells,
 * 8 to a patch.
 */
#include <gtest/gtest.h>

#include "base/ray.h"
#include "engine/terrain/internal/tree.h"
#include "terrain_fixture.h"

namespace {

constexpr double kDown[3] = {0, 0, -1};

double RandomReal(std::mt19937& random, double extent) {
    return std::uniform_real_distribution(-extent, extent)(random);
}

std::vector<Report> InDisc(const Terrain* terrain, double x, double y, double r, int mask) {
    std::vector<Report> reports;
    QueryTerrain(terrain, x, y, r, mask, AppendReport, &reports);
    return reports;
}

// The reference rule for one plane: some corner of the patch's box lies strictly on the positive
// side. If the report names an open side, the box reaches down to height 0, as if it had a wall
// there. The unary plus makes all the heights int, which the list needs.
bool HasCornerInside(const Report& at, const double plane[4]) {
    uint16_t lo, hi;
    GetTerrainLimits(at.patch, &lo, &hi);
    for (const int x : {at.x, at.x + 8})
        for (const int y : {at.y, at.y + 8})
            for (const int z : {at.edges ? 0 : +lo, +hi})
                if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] > 0) return true;
    return false;
}

TEST(TerrainQuery, ReportsOpenSidesInTreeOrder) {
    const OwnedTerrain terrain(CreateTerrain(0));
    Patch* corner = GetTerrainPatch(terrain.get(), 0, 0);
    Patch* far = AddTerrainPatch(terrain.get(), 3, 3, 0);
    Patch* north = AddTerrainPatch(terrain.get(), 0, 1, 0);
    Patch* east = AddTerrainPatch(terrain.get(), 1, 0, 0);
    // Bits 1, 3, 5 and 7 are the sides below, right, above and left. The corner patch has
    // neighbours to the right and above, so 0x80 and 0x02 remain. The order is that of the tree,
    // not the one in which the patches were added.
    const std::vector<Report> expected = {
        {corner, 0, 0, 0x82}, {east, 8, 0, 0x2A}, {north, 0, 8, 0xA8}, {far, 24, 24, 0xAA}};

    EXPECT_EQ(AllPatches(terrain.get(), 0xFF), expected);
}

TEST(TerrainQuery, PlanesAgreeWithTestingEveryPatch) {
    std::mt19937 random(2);
    size_t reported = 0;
    for (int round = 0; round < 1000; ++round) {
        const OwnedTerrain terrain = RandomTerrain(random, round % 10 ? round % 50 : 500);
        const int planes = RandomInt(random, 1, 6), mask = RandomInt(random, 0, 255);
        double plane[6][4];
        // Whole numbers, so that some corners lie exactly on a plane.
        for (auto& p : plane) {
            p[0] = RandomInt(random, -2, 2) * 8, p[1] = RandomInt(random, -2, 2) * 8;
            p[2] = RandomInt(random, -1, 1), p[3] = RandomInt(random, -4, 12) * 64;
        }
        std::vector<Report> expected = AllPatches(terrain.get(), mask), found;
        // A patch must pass each plane on its own, though not with the same corner, so boxes
        // outside the common region can remain.
        for (int i = 0; i < planes; ++i)
            std::erase_if(expected, [&](const Report& at) { return !HasCornerInside(at, plane[i]); });
        QueryTerrain(terrain.get(), planes, plane, mask, AppendReport, &found);
        ASSERT_EQ(found, expected) << "round " << round;
        reported += found.size();
    }
    // Keeps the test from passing merely because hardly anything was found.
    EXPECT_GT(reported, 1000);
}

TEST(TerrainQuery, DiscAgreesWithTestingEveryPatch) {
    std::mt19937 random(3);
    const OwnedTerrain terrain = RandomTerrain(random, 200);
    for (int round = 0; round < 1000; ++round) {
        const double x = RandomReal(random, 70), y = RandomReal(random, 70), r = std::abs(RandomReal(random, 60));
        std::vector<Report> expected = AllPatches(terrain.get(), kAllSides);
        std::erase_if(expected, [&](const Report& at) {
            return std::hypot(x - std::clamp<double>(x, at.x, at.x + 8), y - std::clamp<double>(y, at.y, at.y + 8)) > r;
        });
        ASSERT_EQ(InDisc(terrain.get(), x, y, r, kAllSides), expected) << "round " << round;
    }
}

TEST(TerrainQuery, DiscMayTouchASideButNotACorner) {
    const OwnedTerrain terrain(CreateTerrain(0));
    // The side at x = 8 is exactly 5 away from x = 13 and counts. The corner (8, 8) is also
    // exactly 5 from (11, 12), by 3 and 4, and does not.
    EXPECT_EQ(InDisc(terrain.get(), 13, 4, 5, 0).size(), 1);
    EXPECT_EQ(InDisc(terrain.get(), 11, 12, 5, 0).size(), 0);
    EXPECT_EQ(InDisc(terrain.get(), 4, 4, 0, 0).size(), 0);
}

TEST(TerrainHit, AgreesWithTestingEveryTriangle) {
    std::mt19937 random(4);
    const OwnedTerrain terrain = RandomTerrain(random, 120);
    int hits = 0;
    for (int round = 0; round < 1000; ++round) {
        const double pos[3] = {RandomReal(random, 60), RandomReal(random, 60), RandomReal(random, 500)};
        const double dir[3] = {round % 3 ? RandomReal(random, 1) : 0, round % 5 ? RandomReal(random, 1) : 0, -10};
        // Only points above the start count, and the highest wins. On a miss this stays at pos,
        // which is what HitTerrain must then leave in hit. The strict comparison below gives a tie
        // to the patch that comes first in tree order.
        Vec3 highest = LoadVec3(pos);
        Patch* expected = nullptr;
        for (const Report& at : AllPatches(terrain.get())) {
            for (const auto& [p, q, r] : GetTerrainTriangles(at.patch, at.x, at.y)) {
                const auto point = RayIntersectsTriangle({LoadVec3(pos), LoadVec3(dir)}, p, q, r);
                if (point && point->z > highest.z) highest = *point, expected = at.patch;
            }
        }
        double hit[3];
        ASSERT_EQ(HitTerrain(terrain.get(), pos, dir, hit), expected) << "round " << round;
        ASSERT_EQ(LoadVec3(hit), highest) << "round " << round;
        hits += expected != nullptr;
    }
    EXPECT_GT(hits, 200);
}

TEST(TerrainHit, GivesPointAndNormalOnASlope) {
    const OwnedTerrain terrain(CreateTerrain(0));
    Patch* patch = GetTerrainPatch(terrain.get(), 0, 0);
    for (int i = 0; i < kHeightMapSize; ++i) GetTerrainHeightMap(patch)[i] = 20 * (i % 5) + 6 * (i / 5);
    UpdateTerrainHeightMap(patch);

    // The direction points down, but the hit lies behind the start: 4 steps back lead to (7 - 4,
    // -1 + 2, -4 + 37) = (3, 1, 33). The ground rises by 10 per cell in x and 3 in y, so it is 33
    // there too. The normal is the cross product of (2, 0, 20) and (0, 2, 6), not scaled to unit
    // length.
    const double pos[3] = {7, -1, -4}, dir[3] = {1, -0.5, -9.25};
    double hit[3], normal[3];
    ASSERT_EQ(HitTerrain(terrain.get(), pos, dir, hit, normal), patch);
    EXPECT_EQ(LoadVec3(hit), (Vec3{3, 1, 33}));
    EXPECT_EQ(LoadVec3(normal), (Vec3{-40, -12, 4}));
}

TEST(TerrainHit, NoVerticalLineSlipsThroughAnEdgeOrACorner) {
    const OwnedTerrain terrain(CreateTerrain());
    for (int i = 0; i < 4; ++i) AddTerrainPatch(terrain.get(), i % 2 - 1, i / 2 - 1, 0);
    for (int y = -8; y <= 8; ++y) {
        for (int x = -8; x <= 8; ++x) {
            const double pos[3] = {1.0 * x, 1.0 * y, -1};
            double hit[3];
            // Points on the lines x = 0 and y = 0 belong to two or four patches. The lower one is
            // expected, and the outer border counts as ground.
            EXPECT_EQ(HitTerrain(terrain.get(), pos, kDown, hit), GetTerrainPatch(terrain.get(), -(x <= 0), -(y <= 0)));
        }
    }
}

TEST(TerrainSamples, LieWhereAVerticalLineHits) {
    std::mt19937 random(5);
    const OwnedTerrain terrain = RandomTerrain(random, 20);
    struct Visit {
        const Terrain* terrain;
        int cells;
    } visit = {terrain.get(), 0};
    // Captures nothing, so that it can be passed as a plain function; its state travels through
    // the cookie.
    const auto check = [](Patch* patch, int cx, int cy, double xyz[3], void* cookie) {
        Visit& visit = *static_cast<Visit*>(cookie);
        const double below[3] = {xyz[0], xyz[1], -1};
        double hit[3];
        int x, y;
        GetTerrainPatch(visit.terrain, patch, &x, &y);
        EXPECT_EQ(std::pair(xyz[0], xyz[1]), std::pair(8 * x + cx + 0.5, 8 * y + cy + 0.5));
        EXPECT_EQ(HitTerrain(visit.terrain, below, kDown, hit), patch);
        EXPECT_NEAR(hit[2], xyz[2], 1e-9);
        ++visit.cells;
    };
    const Square root = RootSquare(*terrain);
    // The root's place is in patches, hence the factor 8. The count afterwards shows that no cell
    // was left out, which the checks inside the callback cannot tell.
    QueryTerrainSample(root.item, 8 * root.x, 8 * root.y, 8 << root.level, check, &visit);
    EXPECT_EQ(visit.cells, 64 * GetTerrainPatches(terrain.get()));
}

TEST(TerrainQuery, FindsNothingWithoutPatches) {
    const OwnedTerrain empty(CreateTerrain());
    for (const Terrain* terrain : std::array<const Terrain*, 2>{empty.get(), nullptr}) {
        double hit[3];
        EXPECT_TRUE(AllPatches(terrain).empty());
        EXPECT_TRUE(InDisc(terrain, 0, 0, 100, 0).empty());
        EXPECT_FALSE(HitTerrain(terrain, kDown, kDown, hit));
    }
}

}  // namespace
