// The shape of the tree: finding patches, putting them in and taking them out.
#include "engine/terrain/internal/tree.h"

#include <algorithm>

#include "base/assertion.h"

namespace {

/// A root's centre lies between two of its patches on at least one axis. Hence a root that has grown to this level
/// reaches beyond kMaxPatchCoordinate on every side, and never has to grow again.
constexpr int kMaxLevel = 30;

/// A place counted from the low corner of a subtree. It may lie far outside.
struct Place {
    int64_t x, y;
};

Place PlaceInTree(const Terrain& terrain, int x, int y) {
    return {int64_t{x} + terrain.base[0], int64_t{y} + terrain.base[1]};
}

bool IsInside(Place place, int level) {
    const int64_t side = int64_t{1} << level;
    return place.x >= 0 && place.x < side && place.y >= 0 && place.y < side;
}

/// The quarter that holds `place`, of a node whose children have `child_level`.
int QuarterOf(Place place, int child_level) {
    return static_cast<int>((place.y >> child_level & 1) * 2 + (place.x >> child_level & 1));
}

int QuarterInParent(const QuadItem* q) {
    const Node* n = q->parent;
    for (int index = 3; index > 0; --index)
        if (n->quad[index] == q) return index;
    ASSERT(n->quad[0] == q);
    return 0;
}

/// `place` within `item`, which has `level`, counted from the corner of its parent instead.
Place PlaceInParent(Place place, const QuadItem* item, int level) {
    const int64_t quarter = QuarterInParent(item);
    return {place.x + ((quarter & 1) << level), place.y + ((quarter >> 1) << level)};
}

Patch* Descend(QuadItem* item, int level, Place place) {
    while (item && level-- > 0) item = static_cast<Node*>(item)->quad[QuarterOf(place, level)];
    return static_cast<Patch*>(item);
}

int CountChildren(const Node& node) {
    return static_cast<int>(node.quad.size() - std::count(node.quad.begin(), node.quad.end(), nullptr));
}

/// Recomputes the summary of `node` and returns whether that changed it.
bool Summarize(Node& node) {
    QuadItem summary{.parent = node.parent};
    for (const QuadItem* child : node.quad) {
        if (!child) continue;
        summary.lo = std::min(summary.lo, child->lo);
        summary.hi = std::max(summary.hi, child->hi);
        summary.flags &= child->flags;
    }
    if (summary.lo == node.lo && summary.hi == node.hi && summary.flags == node.flags) return false;
    static_cast<QuadItem&>(node) = summary;
    return true;
}

void SummarizeUpwards(Node* node) {
    while (node && Summarize(*node)) node = node->parent;
}

/// The quarter of a new root that the old root takes, so that the tree grows towards `place` and, on the other axis,
/// towards the half that the place is nearer to.
int QuarterForOldRoot(Place place, int64_t side) {
    if (place.x < 0) return 2 * place.y < side ? 3 : 1;
    if (place.y < 0) return 2 * place.x < side ? 3 : 2;
    if (place.x >= side) return 2 * place.y > side ? 0 : 2;
    return 2 * place.x > side ? 0 : 1;
}

void GrowToHold(Terrain& terrain, int x, int y) {
    while (!IsInside(PlaceInTree(terrain, x, y), terrain.level)) {
        ASSERT(terrain.level < kMaxLevel);
        const int side = 1 << terrain.level;
        const int quarter = QuarterForOldRoot(PlaceInTree(terrain, x, y), side);

        Node* root = new Node{*terrain.root};
        root->quad[quarter] = terrain.root;
        terrain.root->parent = root;
        terrain.root = root;
        terrain.base[0] += (quarter & 1) * side;
        terrain.base[1] += (quarter >> 1) * side;
        ++terrain.level;
        ++terrain.nodes;
    }
}

/// Hangs `patch` at an empty place of a tree that has a root.
void Insert(Terrain& terrain, Patch* patch, int x, int y) {
    GrowToHold(terrain, x, y);
    const Place place = PlaceInTree(terrain, x, y);
    Node* node = static_cast<Node*>(terrain.root);
    for (int level = terrain.level - 1; level > 0; --level) {
        QuadItem*& child = node->quad[QuarterOf(place, level)];
        if (!child) {
            child = new Node{{.parent = node}};
            ++terrain.nodes;
        }
        node = static_cast<Node*>(child);
    }
    node->quad[QuarterOf(place, 0)] = patch;
    patch->parent = node;
}

/// Takes `item`, which is not the root, out of its parent, and frees the nodes that are empty without it.
void Prune(Terrain& terrain, const QuadItem* item) {
    Node* node = item->parent;
    node->quad[QuarterInParent(item)] = nullptr;
    if (CountChildren(*node) > 0) return SummarizeUpwards(node);
    Prune(terrain, node);
    delete node;
    --terrain.nodes;
}

/// Drops roots that have a single child.
void Shrink(Terrain& terrain) {
    while (terrain.level > 0) {
        const Node* root = static_cast<Node*>(terrain.root);
        if (CountChildren(*root) > 1) return;
        int j = 3;
        while (j >= 0 && !root->quad[j]) --j;
        ASSERT(j >= 0);

        --terrain.level;
        terrain.base[0] -= (j & 1) << terrain.level;
        terrain.base[1] -= (j >> 1) << terrain.level;
        terrain.root = root->quad[j];
        terrain.root->parent = nullptr;
        delete root;
        --terrain.nodes;
    }
}

/// Tells the neighbours of `patch` whether it is there, and returns the bits of those that it has.
uint16_t AnnounceToNeighbors(Patch* patch, bool present) {
    uint16_t found = 0;
    for (int bit = 0; bit < kNeighbors; ++bit) {
        Patch* neighbor = GetTerrainNeighbor(patch, kNeighborOffsets[bit].dx, kNeighborOffsets[bit].dy);
        if (!neighbor) continue;
        const int facing = 1 << (bit + kNeighbors / 2) % kNeighbors;
        neighbor->flags = present ? neighbor->flags | facing : neighbor->flags & ~facing;
        UpdateNodes(neighbor);
        found |= 1 << bit;
    }
    return found;
}

/// Whether every patch of `square` would be within reach after a move by (dx, dy).
bool StaysInReach(const Square& square, int64_t dx, int64_t dy) {
    const int64_t x = square.x + dx, y = square.y + dy, last = (int64_t{1} << square.level) - 1;
    if (IsPatchCoordinate(x) && IsPatchCoordinate(y) && IsPatchCoordinate(x + last) && IsPatchCoordinate(y + last))
        return true;
    if (square.level == 0) return false;
    bool stays = true;
    ForEachChild(square, [&](const Square& child) { stays = stays && StaysInReach(child, dx, dy); });
    return stays;
}

bool CanRebase(const Terrain& terrain, int64_t base_x, int64_t base_y) {
    if (!terrain.root) return true;
    const bool can_hold_any_place =
        terrain.level < kMaxLevel ||
        (IsInside({base_x - kMaxPatchCoordinate, base_y - kMaxPatchCoordinate}, kMaxLevel) &&
         IsInside({base_x + kMaxPatchCoordinate, base_y + kMaxPatchCoordinate}, kMaxLevel));
    return can_hold_any_place && StaysInReach(RootSquare(terrain), terrain.base[0] - base_x, terrain.base[1] - base_y);
}

void DeleteTerrain(const Square& square) {
    if (square.level == 0) {
        delete AsPatch(square);
        return;
    }
    ForEachChild(square, [](const Square& child) { DeleteTerrain(child); });
    delete static_cast<Node*>(square.item);
}

}  // namespace

void UpdateNodes(const QuadItem* item) { SummarizeUpwards(item->parent); }

Terrain* CreateTerrain(int z) {
    Terrain* terrain = new Terrain;
    CreateMirrorHeap(*terrain);
    if (z >= 0) AddTerrainPatch(terrain, 0, 0, z);
    return terrain;
}

void DeleteTerrain(Terrain* terrain) {
    if (!terrain) return;
    DeleteMirrorHeap(*terrain);
    if (terrain->root) DeleteTerrain(RootSquare(*terrain));
    delete terrain;
}

int GetTerrainPatches(const Terrain* terrain) { return terrain->patches; }

size_t GetTerrainBytes(const Terrain* terrain) {
    return terrain->patches * sizeof(Patch) + terrain->nodes * sizeof(Node);
}

void GetTerrainBase(const Terrain* terrain, int base[2]) {
    std::copy(terrain->base.begin(), terrain->base.end(), base);
}

bool SetTerrainBase(Terrain* terrain, const int base[2]) {
    if (!CanRebase(*terrain, base[0], base[1])) return false;
    terrain->base = {base[0], base[1]};
    return true;
}

Patch* GetTerrainPatch(const Terrain* terrain, int x, int y) {
    if (!terrain->root) return nullptr;
    const Place place = PlaceInTree(*terrain, x, y);
    return IsInside(place, terrain->level) ? Descend(terrain->root, terrain->level, place) : nullptr;
}

void GetTerrainPatch(const Terrain* terrain, const Patch* patch, int* x, int* y) {
    Place place = {0, 0};
    int level = 0;
    for (const QuadItem* item = patch; item->parent; item = item->parent) place = PlaceInParent(place, item, level++);
    if (x) *x = static_cast<int>(place.x - terrain->base[0]);
    if (y) *y = static_cast<int>(place.y - terrain->base[1]);
}

Patch* GetTerrainNeighbor(Patch* patch, int dx, int dy) {
    QuadItem* item = patch;
    Place place = {dx, dy};
    int level = 0;
    for (; !IsInside(place, level); item = item->parent) {
        if (!item->parent) return nullptr;
        place = PlaceInParent(place, item, level++);
    }
    return Descend(item, level, place);
}

PatchBlock GetTerrainBlock(Patch* centre) {
    PatchBlock block;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) block[BlockIndex({dx, dy})] = GetTerrainNeighbor(centre, dx, dy);
    return block;
}

PatchBlock GetTerrainBlock(const Terrain* terrain, int x, int y) {
    PatchBlock block = {};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (IsPatchCoordinate(int64_t{x} + dx) && IsPatchCoordinate(int64_t{y} + dy))
                block[BlockIndex({dx, dy})] = GetTerrainPatch(terrain, x + dx, y + dy);
    return block;
}

size_t TerrainAttach(Terrain* terrain, Patch* patch, int x, int y) {
    if (!IsPatchCoordinate(x) || !IsPatchCoordinate(y) || GetTerrainPatch(terrain, x, y)) return 0;
    if (terrain->root) {
        Insert(*terrain, patch, x, y);
    } else {
        terrain->base = {-x, -y};
        terrain->level = 0;
        terrain->root = patch;
    }
    ++terrain->patches;
    patch->flags = AnnounceToNeighbors(patch, true);
    UpdateNodes(patch);
    return sizeof(Patch);
}

size_t TerrainDetach(Terrain* terrain, Patch* patch, int* x, int* y) {
    GetTerrainPatch(terrain, patch, x, y);
    AnnounceToNeighbors(patch, false);
    if (patch->parent) {
        Prune(*terrain, patch);
        Shrink(*terrain);
        patch->parent = nullptr;
    } else {
        terrain->level = -1;
        terrain->root = nullptr;
    }
    --terrain->patches;
    return sizeof(Patch);
}

size_t TerrainDispose(Patch* patch) {
    DeleteMirrorTile(*patch);
    delete patch;
    return sizeof(Patch);
}

bool DelTerrainPatch(Terrain* terrain, int x, int y) {
    Patch* patch = GetTerrainPatch(terrain, x, y);
    if (!patch) return false;
    TerrainDetach(terrain, patch, nullptr, nullptr);
    TerrainDispose(patch);
    return true;
}
