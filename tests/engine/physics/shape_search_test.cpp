/*
 * Counts the faces that one SlideBody call searches in a pile of identical meshes, once with the
 * pile below the limit and once with it far above. The limit and the counters sit in Obstacles, so
 * each case starts with a fresh one.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "engine/physics/internal/collision.h"
#include "engine/world/world.h"
#include "tests/support/ply.h"

namespace {

TEST(ShapeSearch, AStepLooksThroughMeshesUntilItHasSearchedItsLimit) {
    // A pile of meshes under the feet, each a solid triangle copied 48 times, so that every face searched is kept.
    constexpr int kFaces = 48;
    constexpr size_t kLimit = 1000;
    const struct {
        const char* what;
        int instances;
        // The search ends between meshes, never within one: 20 meshes give 960 faces, still below
        // 1000, so the 21st is searched whole and the count ends at 1008.
        size_t searched;
    } cases[] = {
        {"a pile within the limit is searched whole", 10, 10 * kFaces},
        {"a pile nearly fifty times the limit stops at the mesh that passes it", 1000, 21 * kFaces},
    };
    std::string faces;
    for (int i = 0; i < kFaces; ++i) faces += "3 0 1 2\n";
    const std::string ply = ColouredPly("-0.5 -0.5 -2 9 9 9 128\n0.5 -0.5 -2 9 9 9 128\n0 0.5 -2 9 9 9 128\n", faces);

    for (const auto& c : cases) {
        World* const world = CreateWorld();
        Mesh* const mesh = CreateMesh(world, "pile");
        ASSERT_TRUE(ParseMesh(mesh, AsBytes(ply)));
        for (int i = 0; i < c.instances; ++i) CreateInst(mesh, kPlacedInstFlags, nullptr, nullptr, kNoStoryId);
        RebuildWorld(world, false);

        Obstacles obstacles = {.terrain = nullptr, .world = world, .max_shapes_searched = kLimit};
        SlideBody(obstacles, {0, 0, 0}, {0, 0, -1});
        EXPECT_EQ(obstacles.shapes_searched, c.searched) << c.what;
        // The faces are solid and within reach, so none is sorted out and the soup is as large as
        // the count.
        EXPECT_EQ(obstacles.soup.size(), c.searched) << c.what;
        DeleteWorld(world);
    }
}

}  // namespace
