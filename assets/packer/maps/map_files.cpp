// Landscapes as files: the island as a map, written by the engine itself, and the editor's new land as an image.
#include <algorithm>

#include "assets/packer/internal/images/png.h"
#include "assets/packer/internal/maps/landscape.h"
#include "assets/packer/stages.h"
#include "base/numeric.h"
#include "base/transform.h"
#include "base/units.h"
#include "engine/game/sprites.h"
#include "engine/map/map.h"
#include "engine/sprite/sprite.h"

namespace {

/// The game's light comes from +x. This is where a shadow falls for each world unit of height.
constexpr Vec3 kShadowPerHeight{-0.7, 0, 0};

// A fixed height wins; otherwise the thing stands on the ground. This is asked after the whole
// source has been read, so a thing also follows ground that was reshaped after it was placed.
Vec3 Position(const Landscape& land, const Placement& thing) {
    return {thing.pos.x, thing.pos.y, thing.height ? *thing.height : land.HeightAt(thing.pos)};
}

// The position is left out so that callers can put a step of their own between the pose and the
// move: flattening for shadows, height scaling for meshes.
Matrix Pose(const Placement& thing) { return Turned(kUp, thing.turn) * Scaled({thing.size, thing.size, thing.size}); }

// Shadows

void ShadeTriangle(Landscape& land, const std::array<Vec3, 3>& corners) {
    const Grid& grid = land.cell_grid;
    const auto [left, right] = std::minmax({corners[0].x, corners[1].x, corners[2].x});
    const auto [low, high] = std::minmax({corners[0].y, corners[1].y, corners[2].y});
    // Nearest clamps to the grid, so a triangle off the map still tries some border cells; the
    // test below turns those down.
    for (int row = grid.Nearest(low), last_row = grid.Nearest(high); row <= last_row; ++row) {
        for (int column = grid.Nearest(left), last = grid.Nearest(right); column <= last; ++column) {
            const Vec3 point = grid.Point(column, row);
            const auto side = [&](int from, int to) {
                return CrossProduct(corners[to] - corners[from], point - corners[from]).z > 0;
            };
            // A point inside lies on the same side of all three edges, whichever way round the
            // corners run. For (0,0), (4,0), (0,4) and the point (1,1) the products are 4, 8 and
            // 4. ReadMaterials keeps its indices below kInShadow and stores each dark twin that
            // much higher, so setting the bit selects the twin, and overlapping shadows do no
            // harm.
            if (side(0, 1) == side(1, 2) && side(1, 2) == side(2, 0))
                land.cells[row * grid.side + column].material |= kInShadow;
        }
    }
}

/// The renderer casts no shadows, so they are painted on the ground, as if it were level around each mesh.
void CastShadows(Landscape& land, const Models& models) {
    for (const Placement& thing : land.placements) {
        if (thing.kind != Placement::Kind::kMesh) continue;
        Matrix flatten = Scaled({1, 1, 0});
        // Height is turned into a sideways shift: a corner 10 units up lands 7 units towards -x,
        // at height 0.
        StoreVec3(kShadowPerHeight, &flatten[kZAxisElement]);
        // Read from right to left: the mesh is turned before it is flattened, so its shadow falls
        // towards -x whatever its own turn.
        const Matrix to_ground = Moved(thing.pos) * flatten * Pose(thing);
        for (const Facet& facet : models.at(thing.name)) {
            // Facets with two corners are lines and enclose nothing to shade.
            if (facet.corners.size() < 3) continue;
            const auto shadow = [&](int corner) { return to_ground * facet.corners[corner].pos; };
            ShadeTriangle(land, {shadow(0), shadow(1), shadow(2)});
        }
    }
}

// The engine's objects

/// The shade is the one in which the player's shadow is drawn.
uint16_t Visual(const Landscape::Cell& cell) {
    return static_cast<uint16_t>(cell.material | kLevelShade << kVisualShadeShift |
                                 (cell.raised ? kVisualElevatedBit : 0));
}

void FillPatch(Patch* patch, const Landscape& land, int column, int row) {
    // Patches advance by HEIGHT_CELLS samples, so neighbours share the samples on their common
    // edge. With 4 cells to a patch and 9 samples a side, patch (1, 1) starts at (9 + 1) * 4 = 40,
    // which is row 4, column 4.
    const double* const heights = &land.heights[(row * land.sample_grid.side + column) * HEIGHT_CELLS];
    // Adding a half rounds the height to the nearest whole number, so that 2.6 is stored as 3.
    for (int i = 0; i < kHeightMapSize; ++i)
        GetTerrainHeightMap(patch)[i] =
            Saturate<uint16_t>(heights[i / kHeightSamples * land.sample_grid.side + i % kHeightSamples] + 0.5);
    const Landscape::Cell* const cells = &land.cells[(row * land.cell_grid.side + column) * VISUAL_CELLS];
    for (int i = 0; i < kVisualMapSize; ++i)
        GetTerrainVisualMap(patch)[i] = Visual(cells[i / VISUAL_CELLS * land.cell_grid.side + i % VISUAL_CELLS]);
    // The updates come last because they have to see the maps that were just filled in.
    UpdateTerrainHeightMap(patch);
    UpdateTerrainVisualMap(patch);
}

void AddPatches(Terrain* terrain, const Landscape& land) {
    // Four patches a side are numbered from -2 to 1, which matches the corner that LayOutLand
    // gives the grids.
    const int half = land.patches / 2;
    for (int row = 0; row < land.patches; ++row)
        for (int column = 0; column < land.patches; ++column)
            FillPatch(AddTerrainPatch(terrain, column - half, row - half, 0), land, column, row);
}

/// A map holds only the names of its meshes, so they can stay empty.
void AddMesh(World* world, const Placement& thing, const Vec3& pos) {
    const std::string name = thing.name + kMeshExtension;
    Mesh* const mesh = FindMesh(world, name);
    // HEIGHT_SCALE stretches only the mesh. The move is applied after it, so the height in `pos`
    // must already be in the units of the terrain.
    const Matrix tm = Moved(pos) * Scaled({1, 1, HEIGHT_SCALE}) * Pose(thing);
    CreateInst(mesh ? mesh : CreateMesh(world, name), kPlacedInstFlags, tm.data(), nullptr, kNoStoryId);
}

void AddSprite(World* world, const Placement& thing, const float pos[3]) {
    Sprite* sprite = FindSprite(thing.name);
    if (!sprite) Fail(thing.place, "the game loads no sprite '" + thing.name + "'");
    constexpr int kReps[4] = {};
    CreateInst(world, sprite, kPlacedInstFlags, pos, static_cast<float>(thing.turn), 0, 0, kReps, nullptr, kNoStoryId);
}

void AddItem(World* world, const Placement& thing, const float pos[3]) {
    // The list ends with an entry that has no description. The name has to match a description
    // exactly, as std::string compares the whole text.
    const ItemProto* proto = item_proto_lib;
    while (proto->desc && proto->desc != thing.name) ++proto;
    if (!proto->desc) Fail(thing.place, "unknown item '" + thing.name + "'");
    Item* const item = CreateItem();
    *item = {.proto = proto, .count = 1, .purpose = Item::EDIT};
    // Item and instance refer to each other: the instance is made for the item, which then keeps
    // it.
    item->inst = CreateInst(world, item, kPlacedInstFlags, pos, 0, kNoStoryId);
}

void AddInstances(World* world, const Landscape& land) {
    for (const Placement& thing : land.placements) {
        const Vec3 pos = Position(land, thing);
        float xyz[3];
        StoreVec3(pos, xyz);
        switch (thing.kind) {
            case Placement::Kind::kMesh: AddMesh(world, thing, pos); break;
            case Placement::Kind::kSprite: AddSprite(world, thing, xyz); break;
            case Placement::Kind::kItem: AddItem(world, thing, xyz); break;
        }
    }
}

void WriteMap(const std::filesystem::path& path, const Landscape& land, const MaterialTable& materials) {
    Map map;
    map.terrain.reset(CreateTerrain());
    map.world.reset(CreateWorld());
    AddPatches(map.terrain.get(), land);
    AddInstances(map.world.get(), land);
    // The folders must exist before SaveMap opens the file. It reports failure by a message, and
    // an empty one means success.
    MakeFoldersFor(path);
    const std::string error = SaveMap(path, map.terrain.get(), materials, map.world.get());
    if (!error.empty()) Fail("packer", error);
}

}  // namespace

void PackIsland(const Folders& folders) {
    const Materials materials = ReadMaterials(folders.sources / "maps/materials.txt");
    const Models models = ReadModels(folders.sources / "meshes");
    Landscape land = ReadLandscape(folders.sources / "maps/island.txt", materials, models);
    // Shadows wait until the landscape is complete, because `paint` overwrites a cell's material
    // and would wipe out the shadow bit.
    CastShadows(land, models);

    // The game looks for its sprites, and with them its item prototypes, in the working directory.
    std::filesystem::current_path(folders.out);
    // AddSprite and AddItem search what is loaded here, so this has to come before WriteMap.
    LoadSprites();
    WriteMap(folders.out / kGameMapPath, land, materials.table);
    // The map was destroyed when WriteMap returned, so its instances are gone before the sprites
    // are freed.
    PurgeItemInstCache();
    FreeSprites();
}

void PackHeightImage(const Folders& folders) {
    // No materials or models are passed, so this source cannot paint ground or place meshes.
    const Landscape land = ReadLandscape(folders.sources / "maps/new.txt", {}, {});
    Image image{land.sample_grid.side, land.sample_grid.side, PixelFormat::kGrey, {}};
    // One grey byte for each height sample, rounded to the nearest step of kHeightPerGrey.
    for (const double height : land.heights) image.bytes.push_back(Saturate<uint8_t>(height / kHeightPerGrey + 0.5));
    WritePng(folders.out / "maps/new.png", image);
}
