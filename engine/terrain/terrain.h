// The terrain: a sparse height field of square patches on an integer grid, kept in a quad tree that grows and shrinks
// with them.
//
// Units. x and y are world units and z is height units, HEIGHT_SCALE to a world unit. Patch (x, y) covers world
// [8x, 8x + 8] x [8y, 8y + 8] and holds, all row by row from its low corner:
//   - 5 x 5 height samples, 2 world units apart. Neighbours each keep their own copy of the samples that they share,
//     so whoever changes one changes it in every patch that holds it.
//   - 4 x 4 height cells between the samples, each split into two triangles along the diagonal that its bit chooses.
//   - 8 x 8 visual cells of one world unit, which the terrain stores and never interprets.
//
// The terrain owns its patches, and a Patch* stays good until that patch is deleted or disposed. Query callbacks may
// edit patches but neither add nor remove any in the terrain being walked. Nothing here locks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/units.h"
#include "base/vec3.h"

struct ByteReader;
struct Patch;
struct QuadItem;
struct Terrain;

constexpr int HEIGHT_CELLS = 4;  ///< Height cells along the side of a patch.
constexpr int VISUAL_CELLS = 8;  ///< Visual cells, and so world units, along the side of a patch.

constexpr int kHeightSamples = HEIGHT_CELLS + 1;              ///< Samples along the side of a patch.
constexpr int kHeightCellSize = VISUAL_CELLS / HEIGHT_CELLS;  ///< World units between two samples.
constexpr int kHeightMapSize = kHeightSamples * kHeightSamples;
constexpr int kVisualMapSize = VISUAL_CELLS * VISUAL_CELLS;
constexpr int kBorderRingSize = 4 * HEIGHT_CELLS;
constexpr int kPatchTriangles = 2 * HEIGHT_CELLS * HEIGHT_CELLS;

/// The furthest that a patch may lie from (0, 0) on either axis: tree indices and world coordinates then fit an int.
constexpr int kMaxPatchCoordinate = (1 << 27) - 1;

/// The fields of a visual cell.
constexpr uint16_t kVisualMaterialMask = 0x00FF;
constexpr uint16_t kVisualShadeMask = 0x7F00;
constexpr uint16_t kVisualElevatedBit = 0x8000;
constexpr int kVisualShadeShift = 8;

/// The eight neighbours of a patch are bits 0 to 7, counter-clockwise from the one at (-1, -1). These are the four that
/// share a side with it: bit 1 towards -y, bit 3 towards +x, bit 5 towards +y and bit 7 towards -x.
constexpr int kAllSides = 0xAA;

// The terrain and its patches

/// Empty when `z` is negative; otherwise with one flat patch of that height at (0, 0).
Terrain* CreateTerrain(int z = -1);
/// Frees the terrain and its patches; null does nothing. Dispose of detached patches first.
void DeleteTerrain(Terrain* terrain);

int GetTerrainPatches(const Terrain* terrain);
/// The memory that the patches and the tree above them take.
size_t GetTerrainBytes(const Terrain* terrain);

/// The offset from patch coordinates to places in the tree. Lowering it by (dx, dy) moves every patch by (dx, dy).
void GetTerrainBase(const Terrain* terrain, int base[2]);
/// Returns false, and changes nothing, when a patch would end up beyond kMaxPatchCoordinate.
bool SetTerrainBase(Terrain* terrain, const int base[2]);

/// The patch at (x, y), or null.
Patch* GetTerrainPatch(const Terrain* terrain, int x, int y);
/// Writes where `patch`, which is part of `terrain`, lies. Either output may be null.
void GetTerrainPatch(const Terrain* terrain, const Patch* patch, int* x, int* y);
/// The patch (dx, dy) places from `patch`, or null.
Patch* GetTerrainNeighbor(Patch* patch, int dx, int dy);

/// The patch at (x, y), made if the place is empty: it continues its neighbours' heights, takes `z` at the corners that
/// touch none, and has its diagonals chosen as by UpdateTerrainHeightMap. Null only beyond kMaxPatchCoordinate.
Patch* AddTerrainPatch(Terrain* terrain, int x, int y, int z);
/// Removes and frees the patch at (x, y). False when there is none.
bool DelTerrainPatch(Terrain* terrain, int x, int y);

/// Returns the patch at (x, y) and writes its border samples, counter-clockwise from the low corner. At an empty place
/// it returns null and writes the border that AddTerrainPatch(x, y, z) would make. Changes nothing.
Patch* CalcTerrainGhost(const Terrain* terrain, int x, int y, int z, uint16_t ring[kBorderRingSize]);

// Reading and editing a patch

/// Sample (sx, sy) is at sy * kHeightSamples + sx. Call UpdateTerrainHeightMap after writing.
uint16_t* GetTerrainHeightMap(Patch* patch);
/// Cell (vx, vy) is at vy * VISUAL_CELLS + vx. Call UpdateTerrainVisualMap after writing.
uint16_t* GetTerrainVisualMap(Patch* patch);
/// The lowest and the highest sample. Either output may be null.
void GetTerrainLimits(const Patch* patch, uint16_t* lo, uint16_t* hi);

/// Bit cx + 4 * cy: set splits height cell (cx, cy) from (cx + 1, cy) to (cx, cy + 1), clear from (cx, cy) to
/// (cx + 1, cy + 1).
uint16_t GetTerrainDiag(const Patch* patch);
void SetTerrainDiag(Patch* patch, uint16_t diag);

/// Takes note of new heights, and chooses anew the diagonals of the patch and of the neighbours' cells that touch it.
void UpdateTerrainHeightMap(Patch* patch);
void UpdateTerrainVisualMap(Patch* patch);

/// The surface of a patch whose low corner is at world (x, y): two triangles to a height cell, row by row, each
/// counter-clockwise seen from above.
std::array<std::array<Vec3, 3>, kPatchTriangles> GetTerrainTriangles(const Patch* patch, int x, int y);

// Taking an edit back

/// 3 x 3 places, row by row from (-1, -1), null where there is no patch. These are the patches whose diagonals may
/// change when the middle one is added or its heights are updated.
using PatchBlock = std::array<Patch*, 9>;
PatchBlock GetTerrainBlock(Patch* centre);
PatchBlock GetTerrainBlock(const Terrain* terrain, int x, int y);

/// As UpdateTerrainHeightMap, but leaves every diagonal as it is.
void UpdateTerrainHeightMapKeepingDiags(Patch* patch);

// The next three return the bytes that a patch takes, for the caller's accounts. None changes a height or a diagonal.

/// Takes `patch` out and writes where it lay (either output may be null). It is the caller's from now on.
size_t TerrainDetach(Terrain* terrain, Patch* patch, int* x, int* y);
/// Gives a detached patch back. Returns 0, and changes nothing, when the place is taken or beyond kMaxPatchCoordinate.
size_t TerrainAttach(Terrain* terrain, Patch* patch, int x, int y);
/// Frees a detached patch.
size_t TerrainDispose(Patch* patch);

// Queries

// Queries allocate nothing, report in the order of the tree, and find nothing in a null terrain.

/// (x, y) is the patch's low corner in world units. `edges` has those sides in the query's mask on which the patch has
/// no neighbour.
using QueryTerrainFn = void (*)(Patch* patch, int x, int y, int edges, void* cookie);

/// Reports the patches whose box reaches inside each of up to six planes (base/clip.h); with no planes, all of them.
/// The box of a patch with an open side in `mask` goes down to height 0.
void QueryTerrain(const Terrain* terrain, int planes, const double plane[][4], int mask, QueryTerrainFn report,
                  void* cookie);
/// Reports the patches that overlap the disc of radius `r` about world (x, y).
void QueryTerrain(const Terrain* terrain, double x, double y, double r, int mask, QueryTerrainFn report, void* cookie);

/// `xyz` is the point of the surface at the centre of visual cell (cx, cy).
using QueryTerrainSampleFn = void (*)(Patch* patch, int cx, int cy, double xyz[3], void* cookie);

/// Reports each visual cell of a patch whose low corner is at world (x, y).
void QueryTerrainSample(Patch* patch, int x, int y, QueryTerrainSampleFn report, void* cookie);
/// The same for each patch in a part of the tree that is `size` world units wide.
void QueryTerrainSample(QuadItem* item, int x, int y, int size, QueryTerrainSampleFn report, void* cookie);

/// Finds the highest point strictly above `pos` where the line through `pos` along `dir`, which must point downwards,
/// crosses the terrain: start below the ground to find its surface. Returns the patch, with the point in `hit` and, if
/// asked for, the upward `normal` (not of length 1). Without a crossing it returns null and `hit` is `pos`, or is not
/// written when the terrain is empty.
Patch* HitTerrain(const Terrain* terrain, const double pos[3], const double dir[3], double hit[3],
                  double normal[3] = nullptr);
/// The height at fractions (u, v) across the patch; -1 outside [0, 1] or without a patch.
double HitTerrain(const Patch* patch, double u, double v);

// The terrain's section of a map file

/// Writes the section at the file's position. False when an argument is null or a write fails.
[[nodiscard]] bool SaveTerrain(const Terrain* terrain, FILE* file);
/// Reads a section and leaves `in` just after it. Null when it is not one, is cut short, or has a patch beyond
/// kMaxPatchCoordinate.
Terrain* LoadTerrain(ByteReader& in);
