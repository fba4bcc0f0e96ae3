/*
 * Edits terrains at random next to a plain map of the patches that should be there, and compares
 * the two after each edit. CheckTerrain asks the public functions about each patch and its eight
 * neighbours, and CheckSubtree walks the tree below the root to check its links and summaries. The
 * remaining tests fix how the tree grows and which places it refuses. A place plus the terrain's
 * base gives the position inside the tree.
 */
#include "engine/terrain/internal/tree.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "terrain_fixture.h"

namespace {

using Coordinates = std::pair<int, int>;
using Model = std::map<Coordinates, Patch*>;

/// Checks the links and the summary of a subtree against what is below it, and returns its number of nodes.
int CheckSubtree(const Square& square) {
    if (square.level == 0) {
        const HeightMap& heights = AsPatch(square)->height_map;
        EXPECT_EQ(square.item->lo, *std::min_element(heights.begin(), heights.end()));
        EXPECT_EQ(square.item->hi, *std::max_element(heights.begin(), heights.end()));
        return 0;
    }
    // A node's limits span those of its children, and a flag is set only if all of them have it,
    // hence the start at 0xFF. Patches return 0, as only inner nodes are counted.
    int nodes = 1, children = 0, lo = INT_MAX, hi = 0, flags = 0xFF;
    ForEachChild(square, [&](const Square& child) {
        EXPECT_EQ(child.item->parent, square.item);
        nodes += CheckSubtree(child);
        ++children;
        lo = std::min<int>(lo, child.item->lo);
        hi = std::max<int>(hi, child.item->hi);
        flags &= child.item->flags;
    });
    // No node may be empty, and a root with a single child would be a level too many.
    EXPECT_GE(children, square.item->parent ? 1 : 2);
    EXPECT_EQ(std::tuple(square.item->lo, square.item->hi, square.item->flags), std::tuple(lo, hi, flags));
    return nodes;
}

void CheckTerrain(const Terrain& terrain, const Model& model) {
    ASSERT_EQ(GetTerrainPatches(&terrain), std::ssize(model));
    ASSERT_EQ(AllPatches(&terrain).size(), model.size());
    const int nodes = model.empty() ? 0 : CheckSubtree(RootSquare(terrain));
    // Nodes that stay allocated after their last patch has gone would show up here.
    EXPECT_EQ(GetTerrainBytes(&terrain), model.size() * sizeof(Patch) + nodes * sizeof(Node));

    for (const auto& [place, patch] : model) {
        Coordinates found;
        GetTerrainPatch(&terrain, patch, &found.first, &found.second);
        EXPECT_EQ(found, place);
        EXPECT_EQ(GetTerrainPatch(&terrain, place.first, place.second), patch);
        EXPECT_EQ(GetTerrainBlock(&terrain, place.first, place.second), GetTerrainBlock(patch));
        for (int bit = 0; bit < kNeighbors; ++bit) {
            const auto [dx, dy] = kNeighborOffsets[bit];
            const auto neighbor = model.find({place.first + dx, place.second + dy});
            EXPECT_EQ(GetTerrainNeighbor(patch, dx, dy), neighbor == model.end() ? nullptr : neighbor->second);
            // Flags are kept on both sides of a border, so an edit has to update the neighbours as
            // well as the patch itself.
            EXPECT_EQ(patch->flags >> bit & 1, neighbor != model.end());
        }
    }
}

/// Adds, deletes, detaches, attaches and reshapes patches at random among `coordinates`, checking after each.
void EditAtRandom(const std::vector<int>& coordinates, int edits) {
    std::mt19937 random(1);
    const OwnedTerrain terrain(CreateTerrain());
    Model model;
    std::vector<Patch*> detached;
    // A failed ASSERT only leaves CheckTerrain, so the loop itself has to stop at the first
    // failure.
    for (int edit = 0; edit < edits && !testing::Test::HasFailure(); ++edit) {
        const int x = coordinates[random() % coordinates.size()], y = coordinates[random() % coordinates.size()];
        // Looking up a missing place with [] would add an empty entry to the model, hence the test
        // with contains.
        Patch* const there = model.contains({x, y}) ? model[{x, y}] : nullptr;
        // Phases of growth and of decay take the tree through every size.
        const bool growing = edit / 400 % 2 == 0;
        const bool either = random() % 2;
        if (growing && either && !detached.empty()) {
            // A taken place refuses the patch with 0 and the caller keeps it, so it leaves the
            // detached list only on success.
            EXPECT_EQ(TerrainAttach(terrain.get(), detached.back(), x, y), there ? 0 : sizeof(Patch));
            if (!there) model[{x, y}] = detached.back();
            if (!there) detached.pop_back();
        } else if (growing) {
            // The old pointer was read before this overwrites it. Adding at a taken place must
            // return the patch that is there, and the next lines then give it a new height.
            Patch* patch = model[{x, y}] = AddTerrainPatch(terrain.get(), x, y, RandomInt(random, 0, 65535));
            EXPECT_TRUE(!there || patch == there);
            if (there) GetTerrainHeightMap(patch)[random() % kHeightMapSize] = random();
            if (there) UpdateTerrainHeightMap(patch);
        } else if (there && either) {
            Coordinates was;
            EXPECT_EQ(TerrainDetach(terrain.get(), there, &was.first, &was.second), sizeof(Patch));
            EXPECT_EQ(was, Coordinates(x, y));
            detached.push_back(there);
        } else {
            EXPECT_EQ(DelTerrainPatch(terrain.get(), x, y), there != nullptr);
        }
        if (!growing) model.erase({x, y});
        CheckTerrain(*terrain, model);
    }
    // The terrain does not free patches that were detached from it.
    for (Patch* patch : detached) TerrainDispose(patch);
}

TEST(TerrainTree, RandomEditsKeepEveryInvariant) { EditAtRandom({-4, -3, -2, -1, 0, 1, 2, 3, 40}, 4000); }

TEST(TerrainTree, SoDoEditsAtTheEndsOfTheWorld) {
    constexpr int kEnd = kMaxPatchCoordinate;
    EditAtRandom({-kEnd, 1 - kEnd, -kEnd / 2, 0, kEnd / 3, kEnd - 1, kEnd}, 8000);
}

TEST(TerrainTree, GrowsTowardsTheNewPatch) {
    // The first two patches fill a square of 2 x 2 with base 0. Growing doubles it: base 0 then
    // covers places 0 to 3, base 2 covers -2 to 1. Where the new patch already fits on one axis
    // both would hold it, as y = 1 does in {-1, 1} and {2, 1}, and the table fixes which is taken.
    const struct {
        int x, y, base_x, base_y;
    } cases[] = {
        {-1, 0, 2, 2}, {-1, 1, 2, 0}, {0, -1, 2, 2}, {1, -1, 0, 2}, {2, 1, 0, 2}, {2, 2, 0, 0}, {1, 2, 2, 0},
    };
    for (const auto& c : cases) {
        const OwnedTerrain terrain(CreateTerrain(0));
        AddTerrainPatch(terrain.get(), 1, 1, 0);
        ASSERT_EQ(terrain->base, (std::array{0, 0}));
        AddTerrainPatch(terrain.get(), c.x, c.y, 0);
        EXPECT_EQ(terrain->level, 2);
        EXPECT_EQ(terrain->base, (std::array{c.base_x, c.base_y})) << c.x << ", " << c.y;
    }
}

TEST(TerrainTree, RefusesPlacesThatWouldOverflow) {
    const OwnedTerrain terrain(CreateTerrain(0));
    Patch* const first = GetTerrainPatch(terrain.get(), 0, 0);
    Patch* const second = AddTerrainPatch(terrain.get(), -5, 3, 0);
    Patch* const spare = AddTerrainPatch(terrain.get(), 1, 0, 0);
    TerrainDetach(terrain.get(), spare, nullptr, nullptr);
    for (const int far : {INT_MIN, -kMaxPatchCoordinate - 1, kMaxPatchCoordinate + 1, INT_MAX}) {
        uint16_t ring[kBorderRingSize];
        EXPECT_FALSE(AddTerrainPatch(terrain.get(), far, 0, 0));
        // A refused patch stays with the caller, so the spare is disposed of below.
        EXPECT_FALSE(TerrainAttach(terrain.get(), spare, 0, far));
        EXPECT_FALSE(CalcTerrainGhost(terrain.get(), far, far, 0, ring));
        EXPECT_FALSE(GetTerrainNeighbor(first, far, far));
    }
    TerrainDispose(spare);

    int base[2];
    GetTerrainBase(terrain.get(), base);
    // Lowering the base by n moves each patch up by n. The first would land one past the limit, so
    // the call must fail and change nothing; one step less puts it exactly on the limit.
    base[0] -= kMaxPatchCoordinate + 1;
    EXPECT_FALSE(SetTerrainBase(terrain.get(), base));
    CheckTerrain(*terrain, {{{0, 0}, first}, {{-5, 3}, second}});
    ++base[0];
    EXPECT_TRUE(SetTerrainBase(terrain.get(), base));
    CheckTerrain(*terrain, {{{kMaxPatchCoordinate, 0}, first}, {{kMaxPatchCoordinate - 5, 3}, second}});
}

}  // namespace
