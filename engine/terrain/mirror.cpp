/*
 * Passes what happens to the terrain's heap, tiles and maps on to the installed hooks; past heap
 * creation, a null heap or tile pointer, not `mirror`, is what makes a call do nothing.
 */
#include "engine/terrain/mirror.h"

#include "engine/terrain/internal/tree.h"

namespace {

const TerrainMirror* mirror = nullptr;

}  // namespace

void SetTerrainMirror(const TerrainMirror* hooks) { mirror = hooks; }

TexHeap* GetTerrainTexHeap(const Terrain* terrain) { return terrain->heap; }

TexAlloc* GetTerrainTexAlloc(const Patch* patch) { return patch->tex; }

void CreateMirrorHeap(Terrain& terrain) {
    if (mirror) terrain.heap = mirror->create_heap();
}

void DeleteMirrorHeap(Terrain& terrain) {
    if (terrain.heap) mirror->delete_heap(terrain.heap);
}

void CreateMirrorTile(const Terrain& terrain, Patch& patch) {
    // A null tile is kept as it is: the update and delete calls below then skip this patch.
    if (terrain.heap) patch.tex = mirror->create_tile(terrain.heap, patch.height_map.data(), patch.visual_map.data());
}

void DeleteMirrorTile(Patch& patch) {
    if (patch.tex) mirror->delete_tile(patch.tex);
}

void MirrorHeightMap(const Patch& patch) {
    if (patch.tex) mirror->update_height_map(patch.tex, patch.height_map.data());
}

void MirrorVisualMap(const Patch& patch) {
    if (patch.tex) mirror->update_visual_map(patch.tex, patch.visual_map.data());
}
