/*
 * Drives a body in fixed steps over ground, slopes, blocks and water, and checks the sphere sweep
 * on its own with plain numbers. Scene owns the terrain, the world and the physics. A test shapes
 * the ground or adds a block, writes its wishes to io and calls Run, which moves the clock on by
 * one step for each Animate call. Animate reads io and writes position, yaw and walk state back
 * into it.
 */
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/bytes.h"
#include "base/numeric.h"
#include "engine/physics/internal/collision.h"
#include "engine/terrain/terrain.h"
#include "engine/world/world.h"
#include "tests/support/ply.h"

namespace {

constexpr uint64_t kStepUs = 15'000;
constexpr float kGround = 1000;

/// A body, flat ground of 8 x 8 patches about its starting point, and a world without meshes. There is no water.
struct Scene {
    // origin must be a multiple of 8, or origin / 8 rounds and the ground is off centre. The
    // patches reach from origin - 32 to origin + 32, with nothing beyond that rim.
    explicit Scene(int origin = 0) : origin(origin) {
        for (int i = 0; i < 64; ++i) AddTerrainPatch(terrain, origin / 8 + i % 8 - 4, origin / 8 + i / 8 - 4, kGround);
        Respawn();
    }
    ~Scene() {
        DeletePhysics(physics);
        DeleteWorld(world);
        DeleteTerrain(terrain);
    }

    // The new body starts at the current clock, so time that has already passed gives it no steps.
    // io keeps its values.
    void Respawn() {
        const float pos[3] = {origin + 0.25f, origin + 0.5f, 0};
        DeletePhysics(physics);
        physics = CreatePhysics(terrain, world, pos, 0, 0, now);
    }

    /// Sets every height from a function of the sample's place relative to the origin, and starts over above it.
    template <typename Height>
    void Shape(const Height& height) {
        for (int i = 0; i < 64; ++i) {
            const int x = i % 8 - 4, y = i / 8 - 4;
            Patch* patch = GetTerrainPatch(terrain, origin / 8 + x, origin / 8 + y);
            // Neighbours share their edge samples: s % 5 = 4 in one patch and 0 in the next give
            // the same x. height must return the same value for both, or the seam tears. Samples
            // run from -16 to 16, two units apart.
            for (int s = 0; s < kHeightMapSize; ++s)
                GetTerrainHeightMap(patch)[s] = height(4 * x + s % 5, 4 * y + s / 5);
            UpdateTerrainHeightMap(patch);
        }
        Respawn();
    }

    /// The cube from (0, 0, 0) to (1, 1, 1), with a face of no area and a line for good measure.
    Mesh* Cube(int alpha) const {
        std::string corners;
        for (const char* corner : {"0 0 0", "1 0 0", "0 1 0", "1 1 0", "0 0 1", "1 0 1", "0 1 1", "1 1 1", ".5 0 0"})
            corners += corner + (" 9 9 9 " + std::to_string(alpha)) + "\n";
        // The corners run so that the normals point outwards, since a face met from behind gives
        // no contact.
        const std::string ply =
            ColouredPly(corners, "4 0 2 3 1\n4 4 5 7 6\n4 0 1 5 4\n4 2 6 7 3\n4 0 4 6 2\n4 1 3 7 5\n3 0 8 1\n2 0 7\n");
        Mesh* mesh = CreateMesh(world, "cube");
        EXPECT_TRUE(ParseMesh(mesh, AsBytes(ply)));
        return mesh;
    }

    /// A block that stands across the whole ground from y = 6 to 30.
    void AddBlock(double height, int alpha) const {
        const double tm[16] = {64, 0, 0, 0, 0, 24, 0, 0, 0, 0, height, 0, origin - 32.0, origin + 6.0, kGround, 1};
        CreateInst(Cube(alpha), kPlacedInstFlags, tm, nullptr, kNoStoryId);
        RebuildWorld(world, true);
    }

    // A failed ASSERT_EQ leaves this function but not the test that called it.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) ASSERT_EQ(Animate(physics, now += kStepUs, &io), 1);
    }
    void Settle() { Run(100); }

    int origin;
    Terrain* terrain = CreateTerrain();
    World* world = CreateWorld();
    Physics* physics = nullptr;
    PhysicsIO io;
    uint64_t now = 1'000'000;
};

TEST(Physics, TakesWholeStepsAndDoesNotCatchUpAfterAPause) {
    Scene scene;
    // Unused time carries over: 31'000 takes two steps and leaves 1'000, which with 14'000 makes
    // one more. 500'000 is still worked off in 33 steps, but 600'000 counts as a pause and is
    // dropped. A clock that runs backwards takes no step.
    const struct {
        int64_t later_us;
        int steps;
    } calls[] = {{14'999, 0}, {1, 1}, {31'000, 2}, {14'000, 1}, {500'000, 33}, {600'000, 0}, {15'000, 1}, {-1, 0}};
    for (const auto& call : calls)
        EXPECT_EQ(Animate(scene.physics, scene.now += call.later_us, &scene.io), call.steps) << call.later_us;
}

TEST(Physics, DropsOntoTheGroundAndStaysThere) {
    Scene scene;
    // No time has passed and no step runs, yet io.pos is filled in. The body starts 200 above the
    // ground although Respawn passed z = 0.
    Animate(scene.physics, scene.now, &scene.io);
    EXPECT_EQ(scene.io.pos[2], kGround + 200);
    scene.Settle();
    EXPECT_NEAR(scene.io.pos[2], kGround + 0.43, 0.01);

    scene.Shape([](int x, int) { return kGround + 4 * x; });
    scene.Run(300);
    const Vec3 rest = LoadVec3(scene.io.pos);
    scene.Run(300);
    EXPECT_EQ(LoadVec3(scene.io.pos), rest) << "it creeps down the slope";
    EXPECT_EQ(scene.io.walk_counter, -1);
}

TEST(Physics, WalksWhereTheViewPointsAndNoFasterThanItMay) {
    // 0.382 is 0.540 / sqrt(2), so pushing both ways gives no extra speed. Half the force gives
    // about a third of the speed, not half.
    const struct {
        const char* what;
        float yaw, x_force, y_force, water;
        double dx, dy;  ///< In a step.
        float dir;
    } cases[] = {
        {"ahead", 0, 0, 1, 0, 0, 0.540, 180},
        {"right", 0, 1, 0, 0, 0.540, 0, 90},
        {"ahead in a turned view", 90, 0, 1, 0, -0.540, 0, 270},
        {"no faster diagonally", 0, 1, 1, 0, 0.382, 0.382, 135},
        {"with half the force", 0, 0, 0.5, 0, 0, 0.182, 180},
        {"wading to the waist", 0, 0, 1, kGround + 43.54, 0, 0.203, 180},
    };
    for (const auto& c : cases) {
        Scene scene;
        SetPhysicsYaw(scene.physics, c.yaw, 0);
        scene.Settle();
        // The yaw set earlier stays in force although io.yaw becomes 0 here, as it is not an input
        // without kTorqueSetsYaw. The first 30 steps bring the body up to speed before the
        // measured ten.
        scene.io = {.x_force = c.x_force, .y_force = c.y_force, .water = c.water};
        scene.Run(30);
        const PhysicsIO before = scene.io;
        scene.Run(10);
        EXPECT_NEAR((scene.io.pos[0] - before.pos[0]) / 10, c.dx, 0.004) << c.what;
        EXPECT_NEAR((scene.io.pos[1] - before.pos[1]) / 10, c.dy, 0.004) << c.what;
        EXPECT_FLOAT_EQ(scene.io.dir, c.dir) << c.what;
        EXPECT_GT(scene.io.walk_counter, before.walk_counter) << c.what;
    }
}

TEST(Physics, TurnsCoastsAndTakesAYaw) {
    Scene scene;
    scene.io.torque = 1;
    scene.Run(100);
    const float turning = scene.io.yaw;
    scene.Run(1);
    EXPECT_NEAR(scene.io.yaw - turning, 2.344, 0.001);

    scene.io.torque = 0;
    scene.Run(8);
    const float stopped = scene.io.yaw;
    scene.Run(10);
    // turning was read one step before the release, so 2.344 of the 11.1 is that step at full rate
    // and about 8.8 is coasting.
    EXPECT_NEAR(stopped - turning, 11.1, 0.1);
    EXPECT_EQ(scene.io.yaw, stopped);

    scene.io = {.torque = kTorqueSetsYaw, .yaw = -30};
    scene.Run(2);
    EXPECT_EQ(scene.io.yaw, -30);
}

TEST(Physics, AJumpWaitsForTheGround) {
    Scene scene;
    scene.io.jump = true;
    scene.Run(10);
    // The body is still falling, and the request stays set until a jump uses it up.
    EXPECT_TRUE(scene.io.jump);
    scene.io.jump = false;
    scene.Settle();

    scene.io.jump = true;
    scene.Run(15);
    EXPECT_FALSE(scene.io.jump);
    EXPECT_NEAR(scene.io.pos[2], kGround + 60, 5);
}

TEST(Physics, FloatsWithItsHeadAboveWater) {
    Scene scene;
    scene.io.water = kGround + 600;
    scene.Run(1000);
    for (int i = 0; i < 140; ++i) {
        scene.Run(1);
        EXPECT_NEAR(scene.io.water - scene.io.pos[2], 0.78 * world_height, 10);
    }
}

TEST(Physics, ClimbsStepsAndLedgesButNotWalls) {
    // 32 is walked up, 88 needs a jump, and 112 stops even that. Alpha 128 is still solid while
    // 129 is not, so the foliage is crossed at ground height.
    const struct {
        const char* what;
        double height;
        int alpha;
        bool jumping;
        bool passes;
        double ends_at;  ///< Above the ground.
    } cases[] = {
        {"walks up a step", 32, 128, false, true, 32},       {"does not walk up a ledge", 88, 0, false, false, 0},
        {"jumps onto a ledge", 88, 0, true, true, 88},       {"is stopped by a wall", 112, 0, true, false, 0},
        {"walks through foliage", 112, 129, false, true, 0},
    };
    // Near a million a float moves in steps of 1/16, so contacts are also tried at coarse
    // positions.
    for (const int origin : {0, 6000, -1'000'000}) {
        for (const auto& c : cases) {
            Scene scene(origin);
            scene.AddBlock(c.height, c.alpha);
            scene.Settle();
            for (int step = 0; step < 600 && scene.io.pos[1] < origin + 10; ++step) {
                // A used jump clears the flag, so it is set again before each step. The walk ends
                // 4 past the front of the block at y = 6.
                scene.io = {.y_force = 1, .jump = c.jumping};
                scene.Run(1);
            }
            scene.io = {};
            scene.Settle();
            EXPECT_EQ(scene.io.pos[1] > origin + 6, c.passes) << c.what << " at " << origin;
            EXPECT_NEAR(scene.io.pos[2], kGround + c.ends_at, 1) << c.what << " at " << origin;
        }
    }
}

TEST(Physics, WalksUpASteepSlopeAndFallsOffTheRim) {
    Scene scene;
    // The last sample is 16, so the top lies 32 * (16 - 2) above the ground. The body then walks
    // over the rim, which is why the peak is recorded on the way.
    scene.Shape([](int, int y) { return kGround + 32 * std::max(y - 2, 0); });
    scene.io.y_force = 1;
    float highest = 0;
    for (int step = 0; step < 600; ++step) {
        scene.Run(1);
        highest = std::max(highest, scene.io.pos[2]);
    }
    EXPECT_GE(highest, kGround + 32 * 14);
    EXPECT_LT(scene.io.pos[2], 100);
}

TEST(Physics, NeverSinksIntoJaggedGround) {
    for (const int origin : {0, 6000, 100'000}) {
        for (const unsigned spikes : {60, 400, 3000}) {
            Scene scene(origin);
            std::mt19937 random(spikes);
            // Seeding by place gives an edge sample the same height in both patches that share it;
            // one running generator would not.
            scene.Shape([&](int x, int y) { return 1000 + std::mt19937(x * 100 + y)() % spikes; });
            const float above_all[3] = {origin + 0.25f, origin + 0.5f, 1000.0f + spikes};
            SetPhysicsPos(scene.physics, above_all, nullptr);
            for (int step = 0; step < 5000; ++step) {
                // Each new course has a bias towards the middle, which keeps the body away from the rim.
                const auto force = [&](float at) { return (random() % 201 - 100.0f) / 100 - (at - origin) / 8; };
                if (step % 20 == 1)
                    scene.io = {force(scene.io.pos[0]), force(scene.io.pos[1]), 0, 0, random() % 2 == 0};
                scene.Run(1);

                const double below[3] = {scene.io.pos[0], scene.io.pos[1], -1}, down[3] = {0, 0, -1};
                double ground[3];
                ASSERT_TRUE(HitTerrain(scene.terrain, below, down, ground));
                ASSERT_GT(scene.io.pos[2], ground[2] - 1) << spikes << " at " << origin << ", step " << step;
            }
        }
    }
}

TEST(Physics, SurvivesWildMatrices) {
    constexpr double kWild[] = {0,     0,    0,   1,     -1,   3,    50,     -700, 1e-300,
                                1e-20, 1e-9, 1e9, -1e15, 1e17, 1e38, -1e150, 1e308};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        Scene scene;
        Mesh* cube = scene.Cube(0);
        for (int i = 0; i < 20; ++i) {
            double tm[16];
            for (double& element : tm) element = kWild[random() % std::size(kWild)];
            // Centred on the body or with a corner at its feet.
            for (int row = 0; row < 3; ++row) tm[12 + row] = i % 2 ? -(tm[row] / 2 + tm[4 + row] / 2) : 0;
            // The sum above halves before it adds: 1e308 / 2 twice stays finite, where 1e308 +
            // 1e308 would overflow.
            tm[14] += kGround;
            CreateInst(cube, kPlacedInstFlags, tm, nullptr, kNoStoryId);
        }
        RebuildWorld(scene.world, true);
        scene.io = {.x_force = 0.3f, .y_force = 0.2f, .torque = 1, .jump = true};
        scene.Run(80);
        ASSERT_TRUE(AllFinite(scene.io.pos)) << round;
        ASSERT_GT(scene.io.pos[2], kGround - 1) << round;
    }
}

TEST(Physics, SkipsAContactThatRoundingPutsOffTheBody) {
    // A floor 50 above the ground whose near edge runs beside the body. Stretched to 1e16, the point where the body
    // touches that edge comes out a fraction of a body radius wrong.
    const struct {
        // With the shorter edge the body hangs at 44.43, a little below the floor's 50 because it
        // rests beside it. With the longer one that contact is dropped and the body falls to its
        // usual 0.43 above the ground.
        const char* reach;
        float ends_at;  ///< Above the ground.
    } cases[] = {{"1e3", 44.43f}, {"1e16", 0.43f}};
    for (const auto& c : cases) {
        Scene scene;
        const std::string far = c.reach;
        const std::string ply =
            ColouredPly("-" + far + " 0 0 9 9 9 0\n" + far + " 0 0 9 9 9 0\n0 " + far + " 0 9 9 9 0\n", "3 0 1 2\n");
        Mesh* mesh = CreateMesh(scene.world, "floor");
        ASSERT_TRUE(ParseMesh(mesh, AsBytes(ply))) << c.reach;
        const double tm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, kGround + 50, 1};
        CreateInst(mesh, kPlacedInstFlags, tm, nullptr, kNoStoryId);
        RebuildWorld(scene.world, true);

        const float beside_the_edge[3] = {0.25f, -0.5f, kGround + 200};
        SetPhysicsPos(scene.physics, beside_the_edge, nullptr);
        scene.Settle();
        EXPECT_NEAR(scene.io.pos[2], kGround + c.ends_at, 0.01) << c.reach;
    }
}

TEST(Physics, FallsFreelyWithoutAScene) {
    const float pos[3] = {1, 2, 500}, up[3] = {0, 0, 10};
    Physics* physics = CreatePhysics(nullptr, nullptr, pos, 0, 0, 0);
    PhysicsIO io;
    SetPhysicsPos(physics, nullptr, up);
    Animate(physics, kStepUs, &io);
    EXPECT_NEAR(io.pos[2], 508.37, 0.01);
    // A null velocity leaves the old one in force: the body rises 7.73 after 8.37, and not from
    // rest.
    SetPhysicsPos(physics, pos, nullptr);
    Animate(physics, 2 * kStepUs, &io);
    EXPECT_NEAR(io.pos[2], 507.73, 0.01);
    DeletePhysics(physics);
}

TEST(Sweep, FindsTheFirstTouchOfFaceEdgeOrCorner) {
    const SoupItem floor = {{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}, {0, 0, 1}, 0};
    // The sphere has radius 1, and time is the share of move made before the touch. Face: from
    // height 3, moving down 4, height 1 is reached at 0.5, with x at 2 + 2 = 4. Edge: at 0.25 the
    // centre is 0.6 beside and 0.8 above, a distance of 1. A sphere that already overlaps the
    // front touches at time 0, but not once its centre has reached the plane.
    const struct {
        const char* what;
        Vec3 centre, move;
        SphereContact contact;
    } cases[] = {
        {"face", {2, 2, 3}, {4, 0, -4}, {0.5, {4, 2, 0}}},
        {"edge", {5, -0.6, 1.8}, {0, 0, -4}, {0.25, {5, 0, 0}}},
        {"corner", {-0.48, -0.64, 1.6}, {0, 0, -4}, {0.25, {0, 0, 0}}},
        {"already sunk in", {2, 2, 0.5}, {0, 0, -1}, {0, {2, 2, -0.5}}},
        {"stops short", {2, 2, 3}, {0, 0, -1.9}},
        {"passes by", {5, -1.1, 3}, {0, 0, -6}},
        {"from behind", {2, 2, -3}, {0, 0, 6}},
        {"already through", {2, 2, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        const SphereContact contact = floor.CheckCollision(c.centre, c.move);
        EXPECT_NEAR(contact.time, c.contact.time, 1e-9) << c.what;
        EXPECT_NEAR(Length(contact.point - c.contact.point), 0, 1e-9) << c.what;
    }
}

TEST(Sweep, PlacesAContactOnAVeryLongEdgeOnlyRoughly) {
    // Doubles near 7.5e15 are whole numbers, so an x of 0.1875 is lost when measured from a
    // corner. A contact at x = 0 makes the squared normal about 1.035, where an exact one gives 1.
    const SoupItem floor = {{{{-7.5e15, 0, 0}, {7.5e15, 0, 0}, {0, 7.5e15, 0}}}, {0, 0, 1}, 0};
    const Vec3 centre = {0.1875, -0.375, 1.5}, move = {0, 0, -1};
    const SphereContact contact = floor.CheckCollision(centre, move);
    ASSERT_LE(contact.time, 1);
    const Vec3 normal = centre + move * contact.time - contact.point;
    EXPECT_GT(Dot(normal, normal), 1.001);
}

TEST(Sweep, OnlyTheGroundHasEdgesThatBlockFromBehind) {
    SoupItem flank = {{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}, {0, 0, 1}, 0};
    // The centre starts below the plane and moves sideways into the edge. Halfway it is at y =
    // -0.8 and z = -0.6, a distance of 1.
    const Vec3 centre = {5, -1.8, -0.5}, move = {0, 2, -0.2};
    EXPECT_EQ(flank.CheckCollision(centre, move).time, kNoContact);
    flank.is_ground = true;
    EXPECT_NEAR(flank.CheckCollision(centre, move).time, 0.5, 1e-9);
}

}  // namespace
