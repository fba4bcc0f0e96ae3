// A copy of the terrain's maps that somebody else keeps: the editor's, in GL textures.
//
// A program that wants one installs its hooks once. Each terrain made from then on has a heap, and each of its patches
// a tile that follows it until it is freed, also while it is detached. The terrain only carries the two pointers and
// knows nothing of what is behind them. Without hooks they are null, and the terrain behaves just the same.
#pragma once

#include <cstdint>

#include "engine/terrain/terrain.h"

struct TexAlloc;
struct TexHeap;

struct TerrainMirror {
    TexHeap* (*create_heap)();
    /// Also frees the tiles that are left in the heap: `delete_tile` is not called for them.
    void (*delete_heap)(TexHeap* heap);
    /// Called once a new patch is complete. May return null, and that patch then has no tile.
    TexAlloc* (*create_tile)(TexHeap* heap, const uint16_t* height_map, const uint16_t* visual_map);
    void (*delete_tile)(TexAlloc* tile);
    void (*update_height_map)(TexAlloc* tile, const uint16_t* height_map);
    void (*update_visual_map)(TexAlloc* tile, const uint16_t* visual_map);
};

/// `hooks` must last, and stay installed, as long as any terrain made under them. Null installs none.
void SetTerrainMirror(const TerrainMirror* hooks);

TexHeap* GetTerrainTexHeap(const Terrain* terrain);
TexAlloc* GetTerrainTexAlloc(const Patch* patch);
