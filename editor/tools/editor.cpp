/*
 * Sets up and tears down the editor's state, together with the globals for the map and the
 * camera's target. CreateEditor gathers assets and settings first, then installs a generated
 * terrain through ReplaceMap, as New and Load do with theirs. DeleteEditor releases the map while
 * the Editor still exists, because that step ends its stroke.
 */
#include "editor/tools/editor.h"

#include <numeric>

#include "editor/tools/map_files.h"
#include "editor/tools/materials.h"
#include "editor/tools/urdo.h"
#include "engine/sprite/sprite.h"

Terrain* terrain = nullptr;
World* world = nullptr;
float pos_x, pos_y, pos_z;
float rot_yaw;
int probe_z;

namespace {

constexpr int kStartPatches = 16;  ///< Along each side.
constexpr float kStartYaw = 45;    ///< Degrees.

void SetDefaultPalettes(Editor& editor) {
    for (MyPalette& palette : editor.pal)
        for (uint8_t& channel : palette.rgb) channel = editor.random.NextByte();
}

/// A flat square, its patches added in a shuffled order.
Terrain* CreateStartTerrain(Random& random) {
    Terrain* square = CreateTerrain();
    std::vector<int> places(kStartPatches * kStartPatches);
    std::iota(places.begin(), places.end(), 0);
    // Each round uses a random remaining place, fills the gap with the last one and shrinks the
    // list, so no place comes twice. The two draws form one number in base kMax + 1. Place 35
    // becomes the patch at x 3, y 2.
    for (; !places.empty(); places.pop_back()) {
        const int low = random.Next();
        const int high = random.Next();
        int& place = places[(high * (Random::kMax + 1) + low) % places.size()];
        AddTerrainPatch(square, place % kStartPatches, place / kStartPatches, 0);
        place = places.back();
    }
    return square;
}

void LookAtStartTerrain() {
    pos_x = pos_y = kStartPatches * VISUAL_CELLS / 2.0f;
    pos_z = 0;
    rot_yaw = kStartYaw;
    probe_z = 0;
}

}  // namespace

Editor* CreateEditor() {
    Editor* editor = new Editor;
    // Must come before ReplaceMap, whose mesh scan builds its folder from this path.
    editor->root_path = GetWorkingDir();
    SpriteScan("./sprites");
    editor->active_sprite = GetFirstSprite();
    SetDefaultMaterials(*editor);
    SetDefaultPalettes(*editor);
    editor->palettes_loaded = PaletteScan(editor->pal, "./palettes");
    ReplaceMap(*editor, MakeMap(CreateStartTerrain(editor->random), CreateWorld()));
    LookAtStartTerrain();
    return editor;
}

void DeleteEditor(Editor* editor) {
    DeleteMap(*editor);
    delete editor;
    PurgeItemInstCache();
}

std::string GetMeshFolder(const Editor& editor) { return editor.root_path + "meshes"; }

void PurgeHistory(Editor& editor) {
    EndStroke(editor.stroke);
    URDO_Purge();
}

std::vector<const char*> ListItemNames() {
    std::vector<const char*> names;
    // The first prototype without a `desc` ends the list, and a null library gives no names.
    for (const ItemProto* proto = item_proto_lib; proto && proto->desc; ++proto) names.push_back(proto->desc);
    return names;
}

const ItemProto* GetActiveItemProto(const Editor& editor) {
    const bool exists = editor.active_item >= 0 && editor.active_item < std::ssize(ListItemNames());
    return exists ? &item_proto_lib[editor.active_item] : nullptr;
}

void ShowActiveItem(Editor& editor) {
    const ItemProto* proto = GetActiveItemProto(editor);
    // An item without a 2D sprite leaves the earlier choice standing, whereas the preview below
    // becomes null when there is nothing to show.
    if (proto && proto->sprite_2d) editor.active_sprite = proto->sprite_2d;
    editor.item_preview_sprite = proto ? proto->sprite_3d : nullptr;
}
