// The input is a mesh file. As much of it as could be read is placed around the player, as it would be in a map.
#include "engine/world/world.h"
#include "tests/fuzz/entry.h"
#include "tests/fuzz/stage.h"

void Fuzz(ByteReader in) {
    // clang-format off
    constexpr double kPlacements[][16] = {
        {1, 0, 0, 0,      0, 1, 0, 0,     0, 0, 16, 0,  0, 0, Stage::kGround, 1},  // As the editor places it.
        {-.6, .8, 0, 0,   .8, .6, 5, 0,   0, 1, 16, 0,  3, 2, 40, 1},              // Mirrored, tilted, in the water.
    };
    // clang-format on
    UseStarterSprites();
    Stage stage;
    stage.LayMeadow();
    Mesh* mesh = CreateMesh(world, "");
    ParseMesh(mesh, in.rest);
    if (GetMeshGeometry(mesh).verts.empty()) return;

    for (const double* tm : kPlacements) CreateInst(mesh, kPlacedInstFlags, tm, nullptr, kNoStoryId);
    RebuildWorld(world, true);
    stage.Start();
    stage.WalkAndPick();
}
