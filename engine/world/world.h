// The world: everything in the scene but the terrain. It owns named meshes (mesh.h) and the instances that place a
// mesh, a sprite or an item (item.h) somewhere.
//
// Positions have x and y in world units and z in height units, 16 to the world unit. Boxes are xmin, xmax, ymin, ymax,
// zmin, zmax; matrices are column-major; headings are in degrees.
//
// An instance is either loose or in a tree of bounding boxes. It starts loose; RebuildWorld builds the tree anew from
// all instances with INST_USE_TREE, and AttachInst slips a single one into the tree as it stands. Queries see loose
// instances too, ray picks do not. A pick's work is bounded whatever the map: once it has tested about eight million
// faces, it passes over the remaining meshes on its line.
//
//     World* world = CreateWorld();
//     Mesh* rock = LoadMesh(world, "meshes/rock.yrx", "rock.yrx");
//     CreateInst(rock, INST_VISIBLE | INST_USE_TREE, tm, nullptr, kNoStoryId);
//     RebuildWorld(world, false);
//     QueryWorld(world, 4, planes, &callbacks, cookie);
//     DeleteWorld(world);
//
// A game may be played without a map, so a null world or instance is accepted everywhere, and gives null, false or
// nothing. Sprites are borrowed and must outlive the instances that show them. All worlds of a process are used from
// one thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/world/item.h"
#include "engine/world/mesh.h"

struct ByteReader;
struct Inst;
struct Sprite;
struct World;

/// Bits of an instance's flags.
constexpr int INST_VISIBLE = 1;   ///< Queries leave out a sprite instance without it.
constexpr int INST_USE_TREE = 2;  ///< RebuildWorld puts the instance into the tree.
constexpr int INST_VOLATILE = 4;  ///< Exists only at run time and is never saved: characters and live items.

/// The flags of what is placed in a map, and of what comes and goes while it is played.
constexpr int kPlacedInstFlags = INST_VISIBLE | INST_USE_TREE;
constexpr int kLiveInstFlags = kPlacedInstFlags | INST_VOLATILE;

constexpr int kNoStoryId = -1;
/// The `reps` of a sprite instance that has no use for them.
constexpr int kNoReps[4] = {};

World* CreateWorld();
/// Deletes the world with its meshes, its instances and their items. End those held by SoftInstDel first.
void DeleteWorld(World* world);

// Instances

/// Places a mesh in its world. A null `tm` is the identity; `name` may be null.
Inst* CreateInst(Mesh* mesh, int flags, const double tm[16], const char* name, int story_id);
/// Stands a sprite with its reference point at `pos`. `reps` is only carried along. Null without a sprite.
Inst* CreateInst(World* world, Sprite* sprite, int flags, const float pos[3], float yaw, int anim, int frame,
                 const int reps[4], const char* name, int story_id);
/// Lays an item down; the caller stores the result in `item->inst`. Null without an item that has a 3D sprite.
Inst* CreateInst(World* world, Item* item, int flags, const float pos[3], float yaw, int story_id);
/// The item of an item instance lives on, and its `inst` is left for the caller to clear.
void DeleteInst(Inst* inst);

void ShowInst(Inst* inst);
void HideInst(Inst* inst);
/// Moves and re-poses a sprite instance, cheaply enough for every frame, and returns whether it ends up in the tree.
/// Does nothing without a sprite.
bool UpdateSpriteInst(World* world, Inst* inst, Sprite* sprite, const float pos[3], float yaw, int anim, int frame,
                      const int reps[4]);

/// Destroys every live item, lays a fresh live copy on every template, and rebuilds the tree.
void ResetItemInsts(World* world);
/// Deleted item instances are kept for reuse; this frees them. Call it at exit, after the last world is gone.
void PurgeItemInstCache();

/// These four give null or false, and write nothing, for an instance of another kind. Any output may be null.
Mesh* GetInstMesh(const Inst* inst);
bool GetInstTM(const Inst* inst, double tm[16]);
Sprite* GetInstSprite(const Inst* inst, float pos[3], float* yaw, int* anim, int* frame, int reps[4]);
Item* GetInstItem(const Inst* inst, float pos[3], float* yaw);

World* GetInstWorld(const Inst* inst);
int GetInstFlags(const Inst* inst);
int GetInstStoryID(const Inst* inst);
/// The box that queries go by. It holds the instance, but fits loosely around a mesh of more than 65,536 vertices.
void GetInstBBox(const Inst* inst, double bbox[6]);

// Undo support

/// Takes an instance out of its world without freeing it. The caller holds it until SoftInstAdd or HardInstDel, one of
/// which must come before its mesh or world is deleted.
void SoftInstDel(Inst* inst);
/// Puts a held instance back.
void SoftInstAdd(Inst* inst);
/// Frees a held instance, and the item of an item instance.
void HardInstDel(Inst* inst);

// The tree

/// Builds the tree anew. With `refit` the boxes of mesh instances are recomputed first, as they must be once their
/// meshes have been filled.
void RebuildWorld(World* world, bool refit);
/// Recomputes the instance's box and moves it from the loose list into the tree. False if it is not loose, or lies
/// outside the tree's box, which grows only in a rebuild.
bool AttachInst(World* world, Inst* inst);
/// Makes an instance loose. False if it is not in the tree.
bool DetachInst(World* world, Inst* inst);

// Queries and picks

/// The `anim` by which `sprite_cb` recognises an item.
constexpr int kItemAnim = -1;

/// What QueryWorld reports to; a null callback leaves its kind out. Neither may add, move or delete instances.
struct QueryWorldCB {
    void (*mesh_cb)(Mesh* mesh, const double tm[16], void* cookie);
    /// Visible sprite instances, and items. An item comes with its prototype's 3D sprite, `anim` = kItemAnim, its
    /// purpose as `frame`, and the address of the Item in place of `reps` (GetInstItem gives it without a cast).
    void (*sprite_cb)(Inst* inst, Sprite* sprite, const float pos[3], float yaw, int anim, int frame, const int reps[4],
                      void* cookie);
};

/// Reports every instance whose box reaches into each of up to six planes (inside is ax + by + cz + d > 0), or all
/// without planes: those of the tree depth first, then the loose ones.
void QueryWorld(const World* world, int planes, const double plane[][4], const QueryWorldCB* callbacks, void* cookie);

/// What the last QueryWorld did: boxes tested against planes, nodes and leaves entered, instances reached.
extern int bsp_tests;
extern int bsp_nodes;
extern int bsp_insts;

using QueryWorldBSPCB = void (*)(int depth, const float bbox[6], void* cookie);
/// Reports the box of every node, leaf and instance of the tree, depth first, the root at depth 1. The planes do not
/// restrict it.
void QueryWorldBSP(const World* world, int planes, const double plane[][4], QueryWorldBSPCB callback, void* cookie);

/// Finds the highest point above `hit[2]` at which the line through `pos` along `dir`, which must point down, crosses a
/// triangle or an opaque sprite cell, and returns its instance. The point goes to `hit` and a triangle's normal, not
/// normalised, to `nrm` unless that is null; a miss writes neither.
/// With `segment` nothing above `pos` counts. `persistent` selects the instances without INST_VOLATILE, its absence
/// those with it.
Inst* HitWorld(const World* world, const double pos[3], const double dir[3], double hit[3], double nrm[3], bool segment,
               bool persistent);

// The world section of a map file

/// Writes every instance without INST_VOLATILE. False if a write fails or a name is too long for the format.
[[nodiscard]] bool SaveWorld(const World* world, FILE* file);
/// Reads a section into a new world; null if it is cut short or malformed. Sprites and `item_proto_lib` must be loaded
/// first: a record that names what is not there, or holds a number that is not finite, is skipped.
/// Meshes come empty, with ".ply" in their names changed to ".yrx", and instances come loose: fill the meshes, then
/// rebuild with `refit`. Each item record gives a live item and, for the `editor`, a template as well.
World* LoadWorld(ByteReader& in, bool editor);
