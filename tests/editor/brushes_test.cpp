/*
 * Stamps the sculpting, blurring and material brushes directly onto the fixture's start terrain,
 * without the mouse, and checks exact samples and cells. Each test begins with a fresh editor,
 * whose journal is empty, so its byte count tells whether a stamp recorded anything. Heights set
 * by hand must be followed by an update of their patch, which ShapeGround does itself.
 */
#include "editor_fixture.h"

namespace {

using Brushes = Workbench;

TEST_F(Brushes, SculptingFollowsTheBellAndStopsAtItsLimits) {
    // With radius 10 and alpha 0.5 the centre moves by 80, halfway out by 20 and the rim by 0. The
    // limit stops a stamp that would cross it, so 990 + 80 ends at 1000, but ground already beyond
    // it stays as it is.
    const struct {
        const char* what;
        uint16_t before;
        double alpha, distance;
        std::optional<int> limit;
        int after;
    } cases[] = {
        {"the centre", 100, 0.5, 0, {}, 180},
        {"halfway out", 100, 0.5, 5, {}, 120},
        {"the rim", 100, 0.5, 10, {}, 100},
        {"digging", 100, -0.5, 5, {}, 80},
        {"the floor", 30, -0.5, 0, {}, 0},
        {"the ceiling", 65500, 0.5, 0, {}, 65535},
        {"up to the limit", 990, 0.5, 0, 1000, 1000},
        {"above the limit already", 1200, 0.5, 0, 1000, 1200},
        {"down to the limit", 1010, -0.5, 0, 1000, 1000},
        {"below the limit already", 900, -0.5, 0, 1000, 900},
    };
    for (const auto& c : cases) {
        // This sample lies in the middle of patch (8, 8), so no neighbour holds a copy and one
        // update is enough.
        HeightAt(68, 68) = c.before;
        UpdateTerrainHeightMap(GetTerrainPatch(terrain, 8, 8));
        SculptStamp(terrain, {{68 - c.distance, 68}, 10, c.alpha, c.limit});
        EXPECT_EQ(HeightAt(68, 68), c.after) << c.what;
    }
}

TEST_F(Brushes, StampsWithoutEffectRecordNothing) {
    // Each stamp has its own reason to change nothing: too weak, already at the floor, level
    // ground, beyond the terrain, or so far off that its coordinates fit no integer.
    SculptStamp(terrain, {{64, 64}, 3, 0.01});
    SculptStamp(terrain, {{64, 64}, 10, -0.5});
    BlurStamp(terrain, {{64, 64}, 3, 0.01}, editor.gather);
    BlurStamp(terrain, {{-50, 64}, 10, 0.5}, editor.gather);
    BlurStamp(terrain, {{1e300, -1e300}, 10, 0.5}, editor.gather);
    EXPECT_EQ(URDO_Bytes(), 0);
}

// With radius 4 a sample's window is the two before it, itself and the one after, and the weights at 0, 2, 4 and 6
// units from the centre are 1, 0.47237, 0.04979 and 0.00117. So a ridge of 1000 under the centre smooths to
// 1000 / 1.99452 = 501 there, 1000 / 1.99452 again a sample further on, and 1000 / 1.52333 = 656 a sample back.
TEST_F(Brushes, BlurringAndSharpeningUseAWindowThatLeansBackwards) {
    // At the centre half of the way from 3000 to 2501 gives 2751, or 3250 when sharpening. Two
    // units off the weight is a quarter, so 656 / 8 = 82 is added behind the ridge and 501 / 8 =
    // 63 beyond it.
    const std::array<int, 3> blurred = {2082, 2751, 2063}, sharpened = {1918, 3250, 1937};
    for (const double alpha : {0.5, -0.5}) {
        const auto& expected = alpha > 0 ? blurred : sharpened;
        ShapeGround([](int x, int) { return x == 64 ? 3000 : 2000; });
        BlurStamp(terrain, {{64, 64}, 4, alpha}, editor.gather);
        EXPECT_EQ((std::array<int, 3>{HeightAt(62, 64), HeightAt(64, 64), HeightAt(66, 64)}), expected);
        EXPECT_EQ(GetTerrainHeightMap(GetTerrainPatch(terrain, 7, 7))[24], expected[1]) << "the same sample next door";

        ShapeGround([](int, int y) { return y == 64 ? 3000 : 2000; });
        BlurStamp(terrain, {{64, 64}, 4, alpha}, editor.gather);
        EXPECT_EQ((std::array<int, 3>{HeightAt(64, 62), HeightAt(64, 64), HeightAt(64, 66)}), expected);
    }
}

TEST_F(Brushes, BlurringLeavesLevelGroundAloneAlsoAtItsEdge) {
    ShapeGround([](int, int) { return 500; });
    const Records level = SavedRecords();
    // The centres lie just outside, on both edges and in the middle. Samples that the window lacks
    // beyond the edge must not count as zero, or the rim would sink.
    for (const double radius : {1.0, 8.0, 9.0, 100.0})
        for (const double at : {-0.001, 0.0, 64.0, 128.0}) BlurStamp(terrain, {{at, at}, radius, 0.5}, editor.gather);
    EXPECT_TRUE(SavedRecords() == level);
}

TEST_F(Brushes, PaintingChangesOneFieldOfTheCellsOnItsSideOfTheProbe) {
    VisualCellAt(3, 3) = 0x9234;
    MaterialStamp(terrain, {PaintSide::kBoth, 0, 0.5, {3.2, 3.2}, kVisualMaterialMask, 0x07});
    EXPECT_EQ(VisualCellAt(3, 3), 0x9207);
    EXPECT_EQ(VisualCellAt(4, 3) | VisualCellAt(3, 4) | VisualCellAt(2, 3) | VisualCellAt(3, 2), 0);
    MaterialStamp(terrain, {PaintSide::kBoth, 0, 1, {3, 3}, kVisualElevatedBit, 0});
    EXPECT_EQ(VisualCellAt(3, 3), 0x1207);

    // The middle of cell x is at height 10 x + 5.
    ShapeGround([](int x, int) { return 10 * x; });
    // Cell 64 has its middle exactly at the probe's 645 and counts as above, while 63 at 635 is
    // below. Radius 3 reaches two cells to each side of cell 64, so 61 and 67 stay 0.
    MaterialStamp(terrain, {PaintSide::kAbove, 645, 3, {64, 64}, kVisualMaterialMask, 1});
    MaterialStamp(terrain, {PaintSide::kBelow, 645, 3, {64, 64}, kVisualMaterialMask, 2});
    std::string row;
    for (int x = 61; x <= 67; ++x) row += std::to_string(VisualCellAt(x, 64));
    EXPECT_EQ(row, "0221110");
}

}  // namespace
