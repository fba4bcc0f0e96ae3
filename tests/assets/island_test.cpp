// The packed map, loaded as the game loads it and walked with the game's physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/numeric.h"
#include "engine/game/sprites.h"
#include "engine/map/map.h"
#include "engine/physics/physics.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr Vec3 kStart{0, 15};
/// The level in which the body floats; the water is drawn a little lower.
constexpr double kWater = 55;

struct Island : testing::Test {
    Island() {
        for (const char* name : {"sprites", "meshes", "vyk"}) folder.Link(GLYPHWALK_DATA_DIR, name);
        LoadSprites();
        map = LoadMap(kGameMapPath, kMeshFolder, MapUse::kPlay);
    }
    ~Island() override {
        map = {};
        PurgeItemInstCache();
        FreeSprites();
    }

    void SetUp() override {
        ASSERT_EQ(map.error, "");
        const QueryWorldCB collect{
            .mesh_cb = [](Mesh*, const double*, void* cookie) { ++static_cast<Island*>(cookie)->mesh_insts; },
            .sprite_cb =
                [](Inst* inst, Sprite*, const float pos[3], float, int, int, const int*, void* cookie) {
                    if (const Item* item = GetInstItem(inst, nullptr, nullptr))
                        static_cast<Island*>(cookie)->items[item->proto->desc] = LoadVec3(pos);
                },
        };
        QueryWorld(map.world.get(), 0, nullptr, &collect, this);
    }

    double Ground(const Vec3& point) const {
        const double below[] = {point.x, point.y, -1}, down[] = {0, 0, -1};
        double hit[3] = {};
        return HitTerrain(map.terrain.get(), below, down, hit) ? hit[2] : -1;
    }

    bool IsUnderMesh(const Vec3& point) const {
        const double ground[] = {point.x, point.y, Ground(point)}, down[] = {0, 0, -1};
        double hit[] = {0, 0, ground[2]};
        return HitWorld(map.world.get(), ground, down, hit, nullptr, false, true);
    }

    ScratchDir folder;
    Map map;
    int mesh_insts = 0;
    std::map<std::string, Vec3> items;
};

/// In world units, between two positions whose z is in height units.
double Distance(const Vec3& a, const Vec3& b) { return Length({a.x - b.x, a.y - b.y, (a.z - b.z) / HEIGHT_SCALE}); }

/// Where a body that stands at `from` is after pushing one way for a moment.
Vec3 Stride(const Map& map, const Vec3& from, const Vec3& force) {
    constexpr uint64_t kStrideUs = 240'000;  // Long enough to get somewhere when wading up a bank, too.
    PhysicsIO io{.x_force = static_cast<float>(force.x), .y_force = static_cast<float>(force.y), .water = kWater};
    StoreVec3(from, io.pos);
    Physics* const body = CreatePhysics(map.terrain.get(), map.world.get(), io.pos, 0, 0, 0);
    SetPhysicsPos(body, io.pos, nullptr);
    Animate(body, kStrideUs, &io);
    DeletePhysics(body);
    return LoadVec3(io.pos);
}

/// Brings `feet` within reach of `goal` if it can. The search goes in strides, without jumping, always on from the
/// nearest place that it has not tried.
bool WalkTo(const Map& map, Vec3& feet, const Vec3& goal) {
    constexpr double kPickReach = 3;
    constexpr size_t kPatience = 10'000;
    std::multimap<double, Vec3> untried{{Distance(feet, goal), feet}};
    std::set<std::pair<int, int>> seen;
    while (!untried.empty() && seen.size() < kPatience) {
        const auto [distance, from] = *untried.begin();
        if (distance < kPickReach) {
            feet = from;
            return true;
        }
        untried.erase(untried.begin());
        for (const Vec3& force : {Vec3{1, 0}, Vec3{0, 1}, Vec3{-1, 0}, Vec3{0, -1}}) {
            const Vec3 to = Stride(map, from, force);
            if (seen.insert({FloorToInt(to.x / 2), FloorToInt(to.y / 2)}).second)
                untried.emplace(Distance(to, goal), to);
        }
    }
    return false;
}

TEST_F(Island, FindsEveryMeshThatItNames) {
    EXPECT_EQ(map.unread_meshes, std::vector<std::string>());
    EXPECT_GE(mesh_insts, 1000);
}

TEST_F(Island, HasNoCracksAndRunsDownToZeroAtItsRim) {
    EXPECT_GE(GetTerrainPatches(map.terrain.get()), 64 * 64);
    const auto check = [](Patch* patch, int x, int y, int, void*) {
        for (int i = 0; i < kHeightMapSize; ++i) {
            const int sx = i % kHeightSamples, sy = i / kHeightSamples;
            const int dx = (sx == HEIGHT_CELLS) - (sx == 0), dy = (sy == HEIGHT_CELLS) - (sy == 0);
            Patch* const other = GetTerrainNeighbor(patch, dx, dy);
            const int expected = other ? GetTerrainHeightMap(other)[i - (dy * kHeightSamples + dx) * HEIGHT_CELLS] : 0;
            ASSERT_EQ(GetTerrainHeightMap(patch)[i], expected) << "sample " << i << " at " << x << ", " << y;
        }
    };
    QueryTerrain(map.terrain.get(), 0, nullptr, kAllSides, check, nullptr);
}

TEST_F(Island, StartsOnDryOpenGroundNearTheFirstItems) {
    for (double y = -3; y <= 3; ++y) {
        for (double x = -3; x <= 3; ++x) {
            EXPECT_GT(Ground(kStart + Vec3{x, y}), kWater) << x << ", " << y;
            EXPECT_FALSE(IsUnderMesh(kStart + Vec3{x, y})) << x << ", " << y;
        }
    }
    for (const char* name :
         {"Small Sword", "Light Shield", "Apple", "Unidentified Grey Potion", "Unidentified Gold Potion"})
        EXPECT_LT(Distance(items[name], kStart), 50) << name;
}

TEST_F(Island, HasEveryItemOnDryGroundThatCanBeWalkedTo) {
    EXPECT_EQ(items.size(), 41u);
    // One tour, always on to the nearest item, is much shorter than a walk from the start to each.
    Vec3 feet{kStart.x, kStart.y, Ground(kStart) + 1};
    while (!items.empty()) {
        const auto nearer = [&](const auto& a, const auto& b) {
            return Distance(a.second, feet) < Distance(b.second, feet);
        };
        const auto [name, pos] = *std::min_element(items.begin(), items.end(), nearer);
        items.erase(name);
        EXPECT_GT(pos.z, kWater) << name;
        EXPECT_NEAR(pos.z, Ground(pos), 4) << name;
        EXPECT_FALSE(IsUnderMesh(pos)) << name;
        EXPECT_TRUE(WalkTo(map, feet, pos)) << name;
    }
}

}  // namespace
