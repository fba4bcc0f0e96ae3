// The input is a map file. One that ends within its materials is taken to lack them, and has them filled in from its
// own bytes: no search would get past 128 KB of them. It may place the mesh "m.yrx".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/assertion.h"
#include "engine/map/map.h"
#include "tests/fuzz/entry.h"
#include "tests/fuzz/stage.h"

namespace {

/// A floor that blocks, a wall that is seen from both sides, and a line.
constexpr std::string_view kMesh =
    "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
    "element face 3\nproperty list uchar uint vertex_indices\nend_header\n"
    "-2 -2 0 255 0 0 0\n2 -2 0 0 255 0 0\n2 2 0 0 0 255 0\n-2 2 0 9 9 9 0\n0 0 3 255 255 255 0\n"
    "4 0 1 2 3\n-3 0 1 4\n2 2 4\n";

/// The result lasts until the next call: allocating this much for every input would slow the search down.
std::span<const uint8_t> WithMaterials(std::span<const uint8_t> file) {
    ByteReader behind_terrain{file};
    DeleteTerrain(LoadTerrain(behind_terrain));
    if (behind_terrain.rest.size() >= sizeof(MaterialTable)) return file;

    static ByteWriter whole;
    whole.assign(file.begin(), file.end() - behind_terrain.rest.size());
    const std::vector<uint8_t> material = Repeated(file, sizeof(MyMaterial));
    for (int i = 0; i < kMaterialCount; ++i) WriteBytes(whole, material);
    WriteBytes(whole, behind_terrain.rest);
    return whole;
}

/// The terrain's section and the world's, as they are saved.
std::string Saved(const Terrain* saved_terrain, const World* saved_world) {
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    const bool written = SaveTerrain(saved_terrain, file) && SaveWorld(saved_world, file);
    ASSERT(std::fclose(file) == 0 && written);
    const std::string bytes(data, size);
    std::free(data);
    return bytes;
}

/// What the editor can open it can save, and that opens again with nothing lost. Only the order may change.
void SaveAndReopen(std::span<const uint8_t> file) {
    const Map map = ParseMap(file, kMeshFolder, MapUse::kEdit);
    if (!map.error.empty()) return;
    const std::string saved = Saved(map.terrain.get(), map.world.get());
    const Map reopened = ParseMap(WithMaterials(AsBytes(saved)), kMeshFolder, MapUse::kEdit);
    ASSERT(reopened.error.empty());
    ASSERT(Saved(reopened.terrain.get(), reopened.world.get()).size() == saved.size());
}

/// The middle of the last patch, however far out that lies.
std::array<float, 3> LastPatch() {
    std::array<float, 3> pos = {};
    const auto note = [](Patch*, int x, int y, int, void* cookie) {
        *static_cast<std::array<float, 3>*>(cookie) = {x + VISUAL_CELLS / 2.0f, y + VISUAL_CELLS / 2.0f, 0};
    };
    QueryTerrain(terrain, 0, nullptr, 0, note, &pos);
    return pos;
}

void Play(Stage& stage, Map map) {
    terrain = map.terrain.release();
    world = map.world.release();
    std::copy(map.materials.begin(), map.materials.end(), GetMaterialArr());

    for (const std::array<float, 3>& start : {{}, LastPatch()}) {
        stage.Start(start);
        stage.WalkAndPick();
        if (Item* item = stage.game->bar_items[0]; item && stage.game->PickItem(item)) {
            stage.game->ExecuteItem(0);
            if (stage.game->inventory.my_items > 0) stage.game->DropItem(0);
        }
    }
}

}  // namespace

void Fuzz(ByteReader in) {
    UseStarterSprites();
    Stage stage;
    stage.dir.Write("meshes/m.yrx", kMesh);

    const Map as_it_is = ParseMap(in.rest, kMeshFolder, MapUse::kPlay);
    if (!as_it_is.terrain) return;
    SaveAndReopen(WithMaterials(in.rest));
    Play(stage, ParseMap(WithMaterials(in.rest), kMeshFolder, MapUse::kPlay));
}
