/*
 * Checks that a pick stops testing triangles once it has passed the world's limit, and that it
 * still returns what it found. The limit is looked at between meshes, so the one that passes it is
 * tested to its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "engine/world/internal/structures.h"
#include "tests/support/ply.h"

namespace {

TEST(PickLimit, APickTestsMeshesUntilItHasTestedItsLimit) {
    // A stack of meshes, one above the other on the line, each a triangle copied 64 times.
    constexpr int kFaces = 64;
    constexpr size_t kLimit = 1000;
    // With 64 faces to a mesh, 15 meshes make 960 tests, still under 1000, so a sixteenth is
    // tested and the count ends at 1024.
    const struct {
        const char* what;
        int instances;
        size_t tested;
    } cases[] = {
        {"a stack within the limit is tested whole", 10, 10 * kFaces},
        {"a stack sixty times the limit stops at the mesh that passes it", 1000, 16 * kFaces},
    };
    std::string faces;
    for (int i = 0; i < kFaces; ++i) faces += "3 0 1 2\n";
    const std::string ply = ColouredPly("-1 -1 0 9 9 9 255\n1 -1 0 9 9 9 255\n0 1 0 9 9 9 255\n", faces);

    for (const auto& c : cases) {
        World* const world = CreateWorld();
        world->max_pick_faces = kLimit;
        Mesh* const mesh = CreateMesh(world, "stack");
        ASSERT_TRUE(ParseMesh(mesh, AsBytes(ply)));
        for (int i = 0; i < c.instances; ++i) {
            const double tm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, static_cast<double>(i), 1};
            CreateInst(mesh, kPlacedInstFlags, tm, nullptr, kNoStoryId);
        }
        RebuildWorld(world, false);

        const double pos[3] = {0, 0, 2000}, down[3] = {0, 0, -1};
        // The seed height lies below the lowest mesh at 0, so every mesh of the stack is high
        // enough to be hit.
        double hit[3] = {0, 0, -1};
        EXPECT_NE(HitWorld(world, pos, down, hit, nullptr, false, true), nullptr) << c.what;
        EXPECT_EQ(pick_faces_tested, c.tested) << c.what;
        DeleteWorld(world);
    }
}

}  // namespace
