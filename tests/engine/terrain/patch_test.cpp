/*
 * Checks what a single patch gets from its neighbours: the heights of a new patch, the diagonals
 * that split its quads, and the height at a point. A patch has 5 x 5 samples and 4 x 4 quads, and
 * samples on a border exist in both patches. Writing through GetTerrainHeightMap changes only the
 * samples; diagonals are chosen later, by UpdateTerrainHeightMap.
 */
#include <gtest/gtest.h>

#include "terrain_fixture.h"

namespace {

using Heights = std::array<uint16_t, kHeightMapSize>;
using Ring = std::array<uint16_t, kBorderRingSize>;

Heights HeightsOf(Patch* patch) {
    Heights heights;
    std::copy_n(GetTerrainHeightMap(patch), kHeightMapSize, heights.begin());
    return heights;
}

/// 3 x 3 patches about (0, 0), with heights from a function of the sample's place. Returns the middle one.
template <typename Height>
Patch* FillBlock(Terrain* terrain, const Height& height) {
    for (int i = 0; i < 9; ++i) AddTerrainPatch(terrain, i % 3 - 1, i / 3 - 1, 0);
    // Places are in cells, 8 to a patch, and samples lie 2 cells apart, so at.x / 2 is the number
    // of the first sample. All heights are written before the first update, since an update also
    // looks at the neighbours.
    for (const Report& at : AllPatches(terrain))
        for (int i = 0; i < kHeightMapSize; ++i)
            GetTerrainHeightMap(at.patch)[i] = height(at.x / 2 + i % 5, at.y / 2 + i / 5);
    for (const Report& at : AllPatches(terrain)) UpdateTerrainHeightMap(at.patch);
    return GetTerrainPatch(terrain, 0, 0);
}

TEST(NewPatch, SlopesFromItsNeighbourToTheDefaultHeight) {
    const OwnedTerrain terrain(CreateTerrain(100));
    // The outer rows are straight lines from 100 to 1002: 325.5, 551 and 776.5 in between, with
    // halves rounded up.
    const Heights expected = {100, 326, 551, 777, 1002,  //
                              100, 434, 551, 668, 1002,  //
                              100, 434, 551, 669, 1002,  //
                              100, 434, 551, 668, 1002,  //
                              100, 326, 551, 777, 1002};
    EXPECT_EQ(HeightsOf(AddTerrainPatch(terrain.get(), 1, 0, 1002)), expected);
    EXPECT_EQ(HeightsOf(AddTerrainPatch(terrain.get(), 1, 0, 7)), expected) << "a taken place stays as it is";
}

TEST(NewPatch, TakesACornerFromTheLastNeighbourThatOffersIt) {
    const OwnedTerrain terrain(CreateTerrain());
    const int neighbors[][3] = {{-1, -1, 10}, {0, -1, 20}, {1, -1, 40}, {-1, 0, 80}};
    for (const auto& [x, y, height] : neighbors)
        std::fill_n(GetTerrainHeightMap(AddTerrainPatch(terrain.get(), x, y, 0)), kHeightMapSize, height);

    // The ring runs from the low corner along the bottom, up the right side, back along the top
    // and down the left. The first corner is offered 10, 20 and 80 and keeps the last. The free
    // corner takes the default 400, and the open sides are interpolated, as in 40 + 360 / 4 = 130.
    const Ring expected = {80, 20, 20, 20, 40, 130, 220, 310, 400, 320, 240, 160, 80, 80, 80, 80};
    Ring ghost, real;
    EXPECT_EQ(CalcTerrainGhost(terrain.get(), 0, 0, 400, ghost.data()), nullptr);
    EXPECT_EQ(GetTerrainPatches(terrain.get()), 4);
    Patch* patch = AddTerrainPatch(terrain.get(), 0, 0, 400);
    EXPECT_EQ(CalcTerrainGhost(terrain.get(), 0, 0, 0, real.data()), patch);
    EXPECT_EQ(ghost, expected);
    EXPECT_EQ(real, expected);
}

TEST(Diagonals, RunAlongRidgesAndValleys) {
    const struct {
        const char* what;
        int (*height)(int x, int y);
        uint16_t diag;
    } cases[] = {
        {"a plane is a tie", [](int x, int y) { return 500 + 7 * x - 3 * y; }, 0},
        {"valley along x = y", [](int x, int y) { return (x - y) * (x - y); }, 0},
        {"valley across it", [](int x, int y) { return (x + y) * (x + y); }, 0xFFFF},
        {"ridge across it", [](int x, int y) { return 500 - (x + y) * (x + y); }, 0xFFFF},
    };
    for (const auto& c : cases) {
        const OwnedTerrain terrain(CreateTerrain());
        EXPECT_EQ(GetTerrainDiag(FillBlock(terrain.get(), c.height)), c.diag) << c.what;
    }
}

TEST(Diagonals, OnlyAHeightUpdateChoosesThemAndOnlyNextToThePatch) {
    const OwnedTerrain terrain(CreateTerrain());
    Patch* middle = FillBlock(terrain.get(), [](int, int) { return 50; });
    const PatchBlock block = GetTerrainBlock(middle);
    const auto diags = [&] {
        std::vector<uint16_t> masks;
        for (const Patch* patch : block) masks.push_back(GetTerrainDiag(patch));
        return masks;
    };
    for (Patch* patch : block) SetTerrainDiag(patch, 0xFFFF);

    UpdateTerrainVisualMap(middle);
    UpdateTerrainHeightMapKeepingDiags(middle);
    TerrainDetach(terrain.get(), middle, nullptr, nullptr);
    TerrainAttach(terrain.get(), middle, 0, 0);
    EXPECT_EQ(diags(), std::vector<uint16_t>(9, 0xFFFF));

    UpdateTerrainHeightMap(middle);
    // Bit 4 * y + x stands for a quad, and flat ground clears it. The middle patch loses all its
    // bits, its neighbours only those of the quads that touch it: 0x7FFF for the patch below left,
    // whose top right quad is bit 15.
    EXPECT_EQ(diags(), (std::vector<uint16_t>{0x7FFF, 0x0FFF, 0xEFFF, 0x7777, 0, 0xEEEE, 0xFFF7, 0xFFF0, 0xFFFE}));
}

TEST(PatchHeight, FollowsTheDiagonalAndEndsAtTheBorder) {
    const OwnedTerrain terrain(CreateTerrain(0));
    Patch* patch = GetTerrainPatch(terrain.get(), 0, 0);
    GetTerrainHeightMap(patch)[kHeightMapSize - 1] = 80;
    EXPECT_EQ(HitTerrain(patch, 1, 1), 80);
    // This is the middle of the last quad. A clear bit joins the low corner, 0, to the high one,
    // 80, and gives 40; a set bit joins the other two corners, both 0.
    EXPECT_EQ(HitTerrain(patch, 0.875, 0.875), 40);
    SetTerrainDiag(patch, 0x8000);
    EXPECT_EQ(HitTerrain(patch, 0.875, 0.875), 0);

    // NaN fails every comparison, so the range check has to refuse it too.
    for (const double outside : {-0.001, 1.001, std::nan("")}) {
        EXPECT_EQ(HitTerrain(patch, outside, 0.5), -1);
        EXPECT_EQ(HitTerrain(patch, 0.5, outside), -1);
    }
    EXPECT_EQ(HitTerrain(nullptr, 0.5, 0.5), -1);
}

}  // namespace
