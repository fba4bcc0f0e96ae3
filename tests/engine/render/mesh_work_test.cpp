#include <gtest/gtest.h>

#include <string>

#include "engine/render/internal/renderer.h"
#include "tests/support/scene.h"

namespace {

constexpr int kFaces = 100;

/// Draws a frame that may spend `limit` on meshes, of `instances` on one spot in the middle of the view, and returns
/// what it spent. The mesh is a triangle copied `kFaces` times: every copy faces the viewer and is scanned, though only
/// the first of them wins any sample.
int64_t MeshWorkOfCrowd(int instances, int64_t limit) {
    Scene scene;
    std::string faces;
    for (int i = 0; i < kFaces; ++i) faces += "3 0 1 2\n";
    Mesh* const mesh = scene.AddMesh("-4 -4 16 9 9 9 255\n4 -4 16 9 9 9 255\n0 4 16 9 9 9 255\n", faces);
    for (int i = 0; i < instances; ++i) CreateInst(mesh, kPlacedInstFlags, nullptr, nullptr, kNoStoryId);
    RebuildWorld(scene.world, false);
    scene.renderer->mesh_work_limit = limit;
    scene.Draw({.w = 40, .h = 20});
    return scene.renderer->MeshWorkSpent();
}

TEST(MeshWork, AFrameDrawsMeshesUntilItHasSpentItsLimit) {
    const int64_t one = MeshWorkOfCrowd(1, kMaxMeshWork);
    ASSERT_GT(one, 2 * kFaces) << "every copy of the triangle should be scanned";
    const int64_t limit = 20 * one + one / 2;
    const struct {
        const char* what;
        int instances;
        int64_t least, most;
    } cases[] = {
        {"a crowd within the limit is drawn whole", 12, 12 * one, 12 * one},
        {"a crowd nearly fifty times the limit is cut short at it", 1000, limit, limit + one - 1},
    };
    for (const auto& c : cases) {
        const int64_t spent = MeshWorkOfCrowd(c.instances, limit);
        EXPECT_GE(spent, c.least) << c.what;
        EXPECT_LE(spent, c.most) << c.what;
    }
}

}  // namespace
