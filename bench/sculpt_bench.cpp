// A stamp of the editor's brushes and its undo must cost the same on a large terrain as on a small one.
#include "bench/measure.h"
#include "editor/tools/brushes.h"
#include "editor/tools/urdo.h"

namespace {

constexpr int kSmallSide = 16;   ///< Patches.
constexpr int kLargeSide = 256;  ///< Patches.
constexpr double kGoalLargeTerrainCost = 1.5;
constexpr int kRounds = 101;
constexpr int kStampsPerRound = 50;
constexpr double kRadius = 10;
constexpr double kAlpha = 0.5;

Terrain* CreateSquare(int side) {
    Terrain* square = CreateTerrain();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) AddTerrainPatch(square, x, y, 0);
    return square;
}

/// The stamps cross the middle of the square, where neighbours lie furthest apart in the tree.
void StampAndUndo(Terrain* square, int side, const auto& stamp) {
    const double middle = side * VISUAL_CELLS / 2.0;
    for (int i = -kStampsPerRound / 2; i < kStampsPerRound / 2; ++i) {
        stamp(square, HeightBrush{{middle + i, middle + i / 2.0}, kRadius, kAlpha});
        URDO_Undo(kUndoAction);
    }
}

}  // namespace

int main() {
    Terrain* small = CreateSquare(kSmallSide);
    Terrain* large = CreateSquare(kLargeSide);
    const auto compare = [&](const char* name, const auto& stamp) {
        const Times times = MeasureSideBySide(
            kRounds, [&] { StampAndUndo(large, kLargeSide, stamp); }, [&] { StampAndUndo(small, kSmallSide, stamp); });
        return ReportCost(name, times, "on 16 x 16", kGoalLargeTerrainCost);
    };

    Gather gather;
    const auto blur = [&](Terrain* square, const HeightBrush& brush) { BlurStamp(square, brush, gather); };
    const bool sculpt_met = compare("sculpt and undo on 256 x 256", SculptStamp);
    const bool blur_met = compare("blur and undo on 256 x 256", blur);

    URDO_Purge();
    DeleteTerrain(small);
    DeleteTerrain(large);
    return sculpt_met && blur_met ? 0 : 1;
}
