/*
 * Sets up a world with one mesh, one sprite and a table of prototypes, and fills it with instances
 * for the tests. The prototype table is reached through the global item_proto_lib, which points
 * into the fixture itself and is therefore cleared when the fixture goes. Random positions and
 * kinds come from one generator with a fixed seed, so a test sees the same sequence on each run.
 */
#include "world_fixture.h"

#include "base/bytes.h"
#include "engine/world/internal/structures.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sprite_sheet.h"

namespace {

constexpr std::string_view kPyramid =
    "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 4\nproperty list uchar uint vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 1\n"
    "3 0 1 4\n3 1 2 4\n3 2 3 4\n3 3 0 4\n";

}  // namespace

WorldScene::WorldScene() {
    // The world and the mesh exist by now: their member initialisers run before this body, in the
    // order of declaration.
    EXPECT_TRUE(ParseMesh(pyramid, AsBytes(kPyramid)));
    const ScratchDir dir;
    dir.Write("figure.xp", PlainSpriteFile(15, 4, {"023"}));
    figure = LoadSprite("figure.xp", "figure");
    protos[0] = {'F', 0, 1, figure, figure, "Apple"};
    protos[1] = {'D', 0, 1, figure, figure, "Milk"};
    protos[2] = {'R', 0, 1, nullptr, nullptr, "Lost ring"};
    item_proto_lib = protos.data();
}

WorldScene::~WorldScene() {
    // The world goes before the sprite is freed and the table is let go, because its instances
    // refer to both.
    DeleteWorld(world);
    PurgeItemInstCache();
    item_proto_lib = nullptr;
    FreeSprite(figure);
}

Inst* WorldScene::AddPyramid(double x, double y, double z, double size, int flags) {
    // Scales first, then moves: with size 9 at (10, 20, 0) the apex (0.5, 0.5, 1) ends up at
    // (14.5, 24.5, 9).
    const double tm[16] = {size, 0, 0, 0, 0, size, 0, 0, 0, 0, size, 0, x, y, z, 1};
    return CreateInst(pyramid, flags, tm, nullptr, kNoStoryId);
}

Inst* WorldScene::AddFigure(std::array<float, 3> pos, int flags) {
    return CreateInst(world, figure, flags, pos.data(), 0, 0, 0, kNoReps, nullptr, kNoStoryId);
}

Inst* WorldScene::AddItem(std::array<float, 3> pos, Item::Purpose purpose, int story_id) {
    Item* item = CreateItem();
    *item = {.proto = &protos[1], .count = 5, .purpose = purpose};
    const int flags = purpose == Item::EDIT ? kPlacedInstFlags : kLiveInstFlags;
    // The item and its instance refer to each other, and the item's side of that link is set here.
    return item->inst = CreateInst(world, item, flags, pos.data(), 30, story_id);
}

std::array<float, 3> WorldScene::RandomPos() {
    std::uniform_real_distribution<float> anywhere(-50, 50);
    // Braces evaluate from left to right, so the three draws land on x, y and z in that order with
    // any compiler.
    return {anywhere(random), anywhere(random), anywhere(random)};
}

Inst* WorldScene::AddRandomInst() {
    const auto pos = RandomPos();
    // The remainders 3 and 4 both reach the default, so ordinary pyramids come up twice as often
    // as each other kind.
    switch (random() % 5) {
        case 0: return AddFigure(pos);
        case 1: return AddItem(pos, Item::EDIT);
        case 2: return AddPyramid(pos[0], pos[1], pos[2], Between(1, 9), INST_VISIBLE);
        default: return AddPyramid(pos[0], pos[1], pos[2], Between(1, 9));
    }
}

bool WorldScene::Move(Inst* figure_inst, std::array<float, 3> pos) {
    return UpdateSpriteInst(world, figure_inst, figure, pos.data(), 0, 0, 0, kNoReps);
}

std::vector<Inst*> QueryInsts(const World* world, int planes, const double plane[][4]) {
    using Insts = std::vector<Inst*>;
    const QueryWorldCB callbacks = {
        [](Mesh* mesh, const double tm[16], void* found) {
            // The query reports a mesh and a matrix but no instance. Comparing the matrix's
            // address, not its values, finds the right one even when two instances lie in the same
            // place. The walk relies on the matrix being an instance's own.
            MeshInst* inst = mesh->share_list;
            while (inst->tm.data() != tm) inst = inst->share_next;
            static_cast<Insts*>(found)->push_back(inst);
        },
        [](Inst* inst, Sprite*, const float*, float, int, int, const int*, void* found) {
            static_cast<Insts*>(found)->push_back(inst);
        },
    };
    Insts found;
    QueryWorld(world, planes, plane, &callbacks, &found);
    return found;
}
