// The journal of undo and redo. Every edit of the map goes through it, and taking one back restores exactly the map
// that was there.
//
// Records are gathered into groups, which nest: a stroke is a group with a group for each stamp. Level 0 steps over
// whole actions, level 1 over the members of an action, and so on. A new edit discards what was undone.
//
//     URDO_Open();
//     URDO_Patch(patch, false);  // Before the change.
//     GetTerrainHeightMap(patch)[12] += 16;
//     UpdateTerrainHeightMap(patch);
//     URDO_Close();
//
// The journal owns the patches and instances that it has taken out of the map: purge it before deleting the map. There
// is one journal, for one thread.
#pragma once

#include <cstdint>

#include "engine/terrain/terrain.h"
#include "engine/world/world.h"

constexpr int kUndoAction = 0;  ///< The level of a whole stroke or merge.
constexpr int kUndoStep = 1;    ///< The level of one stamp.

// Edits
//
// Where CreateInst or AddTerrainPatch gives null, these give null and record nothing.

Inst* URDO_Create(Mesh* mesh, int flags, const double tm[16], int story_id);
Inst* URDO_Create(World* world, Sprite* sprite, int flags, const float pos[3], float yaw, int anim, int frame,
                  const int reps[4], int story_id);
Inst* URDO_Create(World* world, Item* item, int flags, const float pos[3], float yaw, int story_id);
void URDO_Delete(Inst* inst);
/// The place must be empty.
Patch* URDO_Create(Terrain* terrain, int x, int y, int z);
void URDO_Delete(Terrain* terrain, Patch* patch);

// Snapshots, to be taken before the caller changes the patch

/// Of the visual cells, or else of the heights and every diagonal that UpdateTerrainHeightMap may choose anew.
void URDO_Patch(Patch* patch, bool visual);
void URDO_Diag(Patch* patch);

// Groups
//
// One that stays empty leaves no trace, except that opening it has discarded what was undone.

void URDO_Open();
void URDO_Close();

// Stepping
//
// No group may be open for an undo, a redo or a purge, and while one is, the two questions answer false.

/// From the middle of an action, level 0 goes to that action's edge.
void URDO_Undo(int level);
void URDO_Redo(int level);
bool URDO_CanUndo();
bool URDO_CanRedo();
void URDO_Purge();

/// The memory of the records, and of the patches held outside the terrain.
int64_t URDO_Bytes();
