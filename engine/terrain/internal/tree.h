// The quad tree behind terrain.h, shared by this folder's files.
//
// Every patch lies `level` steps below the root, no node is empty, and a root node has at least two children. Each
// node's summary is exact at all times, which lets an update stop at the first ancestor that it does not change.
#pragma once

#include <array>
#include <cstdint>

#include "engine/terrain/mirror.h"
#include "engine/terrain/terrain.h"

struct Node;

using HeightMap = std::array<uint16_t, kHeightMapSize>;
using VisualMap = std::array<uint16_t, kVisualMapSize>;

constexpr int kNeighbors = 8;
constexpr uint16_t kAllNeighbors = 0xFF;

/// The summary of a subtree. As it starts out it stands for nothing, and changes no summary that it is merged into.
struct QuadItem {
    Node* parent = nullptr;  ///< Null for the root and for a detached patch.
    uint16_t lo = UINT16_MAX;
    uint16_t hi = 0;
    uint16_t flags = kAllNeighbors;  ///< Bit i: every patch here has a neighbour at kNeighborOffsets[i].
};

struct Node : QuadItem {
    std::array<QuadItem*, 4> quad = {};  ///< Bit 0 of the index is the upper half in x, bit 1 the upper half in y.
};

struct Patch : QuadItem {
    VisualMap visual_map = {};
    HeightMap height_map = {};
    uint16_t diag = 0;
    TexAlloc* tex = nullptr;
};

struct Terrain {
    std::array<int, 2> base = {};  ///< A patch's place in the tree is its coordinates plus this.
    int level = -1;                ///< The root is 2^level patches wide; -1 when there is none.
    QuadItem* root = nullptr;
    int nodes = 0;
    int patches = 0;
    TexHeap* heap = nullptr;
};

struct Offset {
    int dx, dy;
};

/// In the order of the neighbour bits.
constexpr Offset kNeighborOffsets[kNeighbors] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

constexpr int BlockIndex(Offset offset) { return (offset.dy + 1) * 3 + offset.dx + 1; }
constexpr int SampleIndex(int sx, int sy) { return sy * kHeightSamples + sx; }
constexpr uint16_t DiagBit(int cx, int cy) { return static_cast<uint16_t>(1 << (cy * HEIGHT_CELLS + cx)); }

constexpr bool IsPatchCoordinate(int64_t coordinate) {
    return coordinate >= -kMaxPatchCoordinate && coordinate <= kMaxPatchCoordinate;
}

/// A subtree and where it lies: 2^level patches wide from patch (x, y).
struct Square {
    QuadItem* item;
    int x, y, level;
};

inline Square RootSquare(const Terrain& terrain) {
    return {terrain.root, -terrain.base[0], -terrain.base[1], terrain.level};
}

/// The patch that a square of level 0 is.
inline Patch* AsPatch(const Square& square) { return static_cast<Patch*>(square.item); }

/// Calls `visit(Square)` for each quarter that is present, in the order of the tree.
template <typename Visit>
void ForEachChild(const Square& square, const Visit& visit) {
    const Node& node = *static_cast<const Node*>(square.item);
    const int level = square.level - 1;
    for (int index = 0; index < 4; ++index)
        if (QuadItem* child = node.quad[index])
            visit(Square{child, square.x + ((index & 1) << level), square.y + ((index >> 1) << level), level});
}

/// Calls `visit(Square)` for each patch, in the order of the tree.
template <typename Visit>
void ForEachPatch(const Square& square, const Visit& visit) {
    if (square.level == 0) return visit(square);
    ForEachChild(square, [&](const Square& child) { ForEachPatch(child, visit); });
}

/// Brings the summaries above `item` up to date with it.
void UpdateNodes(const QuadItem* item);
/// Recomputes a patch's `lo` and `hi`, and the summaries above it if it is in a tree.
void UpdateLimits(Patch& patch);
/// Chooses the diagonals of the cells of `centre` and of the cells around them.
void ChooseDiagonals(Patch* centre);

// What the mirror is told, if the terrain or the patch has one

void CreateMirrorHeap(Terrain& terrain);
void DeleteMirrorHeap(Terrain& terrain);
void CreateMirrorTile(const Terrain& terrain, Patch& patch);
void DeleteMirrorTile(Patch& patch);
void MirrorHeightMap(const Patch& patch);
void MirrorVisualMap(const Patch& patch);
