/*
 * Checks what an instance reports about itself: its box, its place in or out of the tree, its
 * item, and which world may delete it. Most tests add instances to the fixture's world, call
 * RebuildWorld where the tree matters, and read the result back through QueryInsts and the
 * getters. The order of a query counts in the comparisons: members of the tree come first, loose
 * instances after them.
 */
#include "engine/world/internal/structures.h"
#include "world_fixture.h"

namespace {

using Instances = WorldScene;

std::array<double, 6> BoxOf(const Inst* inst) {
    std::array<double, 6> bbox;
    GetInstBBox(inst, bbox.data());
    return bbox;
}

TEST_F(Instances, BoxesFollowTheMatrixThePositionAndARefit) {
    // The matrix is stored by columns, so x' = 10 - 3y, y' = 20 + 2x and z' = 30 + 16z. The unit
    // box becomes x 7 to 10, y 20 to 22 and z 30 to 46, and the negative factor swaps the ends of
    // x.
    const double turned[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 16, 0, 10, 20, 30, 1};
    const std::array<double, 6> turned_box = {7, 10, 20, 22, 30, 46};
    EXPECT_EQ(BoxOf(CreateInst(pyramid, 0, turned, nullptr, 0)), turned_box);
    EXPECT_EQ(BoxOf(CreateInst(pyramid, 0, nullptr, nullptr, 0)), (std::array<double, 6>{0, 1, 0, 1, 0, 1}));

    // Three cells of 2/3 across and four of 12.3168 up.
    const double expected[6] = {9, 11, 19, 21, 30, 79.267};
    for (const Inst* inst : {AddFigure({10, 20, 30}), AddItem({10, 20, 30}, Item::WORLD)})
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(BoxOf(inst)[i], expected[i], 1e-3);

    Mesh* late = CreateMesh(world, "late");
    // The instance must be created before the mesh gets its vertices, so that its box starts out
    // as zeros. A rebuild with false keeps that stale box, one with true computes it again.
    const Inst* inst = CreateInst(late, kPlacedInstFlags, turned, nullptr, 0);
    late->verts = pyramid->verts;
    RebuildWorld(world, false);
    EXPECT_EQ(BoxOf(inst), (std::array<double, 6>{}));
    RebuildWorld(world, true);
    EXPECT_EQ(BoxOf(inst), turned_box);
}

TEST_F(Instances, AHugeMeshIsBoxedByTheCornersOfItsOwnBox) {
    const double sheared[16] = {1, 0, 0, 0, 0, 1, 0, 0, 2, -3, 1, 0, 0, 0, 0, 1};
    // Copies of the first vertex raise the count without changing the mesh's box. Sheared by x +
    // 2z and y - 3z, the box corners reach x = 1 + 2 = 3, while the apex at (0.5, 0.5, 1) would
    // reach no more than 2.5.
    pyramid->verts.resize(100'000, pyramid->verts.front());
    EXPECT_EQ(BoxOf(CreateInst(pyramid, 0, sheared, nullptr, 0)), (std::array<double, 6>{0, 3, -3, 1, 0, 1}));
}

TEST_F(Instances, ASpriteThatWalksOutOfTheTreeIsLooseUntilItReturns) {
    Inst* ground = AddPyramid(0, 0, 0, 100);
    Inst* walker = AddFigure({50, 50, 0});
    Inst* loose = AddPyramid(0, 0, 0, 1, INST_VISIBLE);
    RebuildWorld(world, false);

    // The root's box ends at x = 100, so the move fails as an attachment, yet the walker stays in
    // the world and is still found, now among the loose instances.
    EXPECT_FALSE(Move(walker, {500, 50, 0}));
    EXPECT_EQ(QueryInsts(world), (std::vector{ground, walker, loose}));
    EXPECT_TRUE(Move(walker, {20, 50, 0}));
    EXPECT_EQ(QueryInsts(world), (std::vector{walker, ground, loose}));
    EXPECT_EQ(BoxOf(walker)[0], 19);
}

TEST_F(Instances, ResetLeavesOneLiveCopyOnEveryTemplate) {
    // Each template's x equals its story ID, while the live copies start elsewhere. After the
    // reset, a live copy left at 40 or 50 would fail the position check below.
    AddItem({1, 0, 0}, Item::EDIT, 1);
    AddItem({40, 0, 0}, Item::WORLD, 1);
    RebuildWorld(world, false);
    AddItem({2, 0, 0}, Item::EDIT, 2);
    AddItem({50, 0, 0}, Item::WORLD, 2);

    ResetItemInsts(world);
    std::vector<int> live;
    for (Inst* inst : QueryInsts(world)) {
        float pos[3], yaw;
        const Item* item = GetInstItem(inst, pos, &yaw);
        EXPECT_EQ(std::tuple(item->inst, item->proto, item->count, yaw), std::tuple(inst, &protos[1], 5, 30));
        EXPECT_EQ(pos[0], GetInstStoryID(inst));
        EXPECT_EQ(GetInstFlags(inst), item->purpose == Item::WORLD ? 7 : 3);
        if (item->purpose == Item::WORLD) live.push_back(GetInstStoryID(inst));
    }
    EXPECT_EQ(live, (std::vector{1, 2}));
    EXPECT_EQ(world->insts, 4);
    EXPECT_EQ(world->head_inst, nullptr) << "the tree was rebuilt";
}

TEST_F(Instances, AnItemsBlockIsUsedAgain) {
    Inst* first = AddItem({}, Item::WORLD);
    DestroyItem(GetInstItem(first, nullptr, nullptr));
    EXPECT_TRUE(QueryInsts(world).empty());
    EXPECT_EQ(AddItem({}, Item::EDIT), first);
}

TEST_F(Instances, AWorldRefusesToDeleteAnothersInstance) {
    World* other = CreateWorld();
    Inst* inst = AddPyramid(0, 0, 0);
    EXPECT_FALSE(other->DelInst(As<MeshInst>(inst)));
    EXPECT_EQ(QueryInsts(world), std::vector{inst});
    DeleteWorld(other);
}

TEST_F(Instances, AGameWithoutAWorldDoesNothing) {
    const float pos[3] = {};
    Item item = {.proto = &protos[0]};
    EXPECT_EQ(CreateInst(nullptr, figure, kLiveInstFlags, pos, 0, 0, 0, kNoReps, nullptr, 0), nullptr);
    EXPECT_EQ(CreateInst(nullptr, &item, kLiveInstFlags, pos, 0, 0), nullptr);
    EXPECT_FALSE(UpdateSpriteInst(nullptr, nullptr, figure, pos, 0, 0, 0, kNoReps));
    EXPECT_TRUE(QueryInsts(nullptr).empty());

    const double down[3] = {0, 0, -1};
    double hit[3] = {};
    EXPECT_EQ(HitWorld(nullptr, down, down, hit, nullptr, false, true), nullptr);
}

}  // namespace
