// The tree of bounding boxes: built top-down by the areas of its boxes, then only lent and given back instances.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/assertion.h"
#include "base/list.h"
#include "base/units.h"
#include "engine/world/internal/structures.h"

namespace {

using Items = std::span<World::BSP_Item>;

constexpr int kAxes = 3;

/// What entering a node costs, counted in tests of an instance: one for each child's box.
constexpr float kNodeCost = 2;

/// Boxes without area, such as those of a mesh whose file is missing, are cheapest split off one at a time. From this
/// depth on, which no ordinary scene reaches, every split is a halving instead, so that the build stays quick and all
/// recursion over the tree shallow.
constexpr int kHalvingDepth = 64;

struct Split {
    int axis;
    size_t left;  ///< How many items go to the first child.
    float cost;
};

/// In proportion to the box's surface, and so to the chance that a query meets it.
float Area(const BBox& bbox) {
    const float dx = bbox[1] - bbox[0], dy = bbox[3] - bbox[2], dz = bbox[5] - bbox[4];
    return HEIGHT_SCALE * dx * dy + dy * dz + dx * dz;
}

bool Contains(const BBox& outer, const BBox& inner) { return Union(outer, inner) == outer; }

/// Stable, because the order of the tree shows in the picture and must not depend on the standard library.
void SortByCentre(Items items, int axis) {
    const auto centre = [axis](const World::BSP_Item& item) {
        return item.inst->bbox[2 * axis] + item.inst->bbox[2 * axis + 1];
    };
    const auto before = [&](const World::BSP_Item& a, const World::BSP_Item& b) { return centre(a) < centre(b); };
    if (!std::is_sorted(items.begin(), items.end(), before)) std::stable_sort(items.begin(), items.end(), before);
}

void StorePrefixAreas(Items items) {
    BBox prefix = items.front().inst->bbox;
    for (World::BSP_Item& item : items) {
        prefix = Union(prefix, item.inst->bbox);
        item.prefix_area = Area(prefix);
    }
}

/// Tries every cut of two or more items along each axis, and leaves them sorted along the last.
Split FindCheapestSplit(Items items) {
    std::optional<Split> best;
    for (int axis = 0; axis < kAxes; ++axis) {
        SortByCentre(items, axis);
        StorePrefixAreas(items);
        BBox right = items.back().inst->bbox;
        for (size_t left = items.size() - 1; left > 0; --left) {
            right = Union(right, items[left].inst->bbox);
            const float cost = Area(right) * static_cast<float>(items.size() - left) +
                               static_cast<float>(left) * items[left - 1].prefix_area;
            if (!best || cost < best->cost) best = Split{axis, left, cost};
        }
    }
    return *best;
}

BSP* MakeLeaf(Items items) {
    auto* leaf = new BSPGroup;
    leaf->type = BSP::BSP_TYPE_LEAF;
    leaf->bbox = items.front().inst->bbox;
    for (const World::BSP_Item& item : items) {
        leaf->bbox = Union(leaf->bbox, item.inst->bbox);
        item.inst->parent = leaf;
        LinkLast(leaf->head, leaf->tail, item.inst);
    }
    return leaf;
}

BSP* MakeNode(BSP* first, BSP* second) {
    auto* node = new BSPGroup;
    node->type = BSP::BSP_TYPE_NODE;
    node->bbox = Union(first->bbox, second->bbox);
    node->child = {first, second};
    first->parent = second->parent = node;
    return node;
}

/// The child slot of `node` that holds `child`, or null.
BSP** FindSlot(BSPGroup& node, const BSP* child) {
    if (node.type == BSP::BSP_TYPE_LEAF) return nullptr;
    for (BSP*& slot : node.child)
        if (slot == child) return &slot;
    return nullptr;
}

}  // namespace

BSP* World::SplitBSP(Items items, int depth) {
    const size_t num = items.size();
    ASSERT(num > 0);
    if (num == 1) return items.front().inst;

    const Split split = FindCheapestSplit(items);
    const float area = items.back().prefix_area;
    if (split.cost + kNodeCost * area > static_cast<float>(num) * area) return MakeLeaf(items);

    SortByCentre(items, split.axis);
    const size_t left = depth < kHalvingDepth ? split.left : num / 2;
    return MakeNode(SplitBSP(items.first(left), depth + 1), SplitBSP(items.subspan(left), depth + 1));
}

void World::DeleteBSP(BSP* element) {
    if (element->type == BSP::BSP_TYPE_INST) {
        element->parent = nullptr;
        LinkLast(head_inst, tail_inst, static_cast<Inst*>(element));
        return;
    }
    auto* group = static_cast<BSPGroup*>(element);
    for (BSP* child : group->child)
        if (child) DeleteBSP(child);
    for (Inst* inst = group->head; inst;) DeleteBSP(std::exchange(inst, inst->next));
    delete group;
}

void RebuildWorld(World* world, bool refit) {
    if (!world) return;
    if (world->root) world->DeleteBSP(std::exchange(world->root, nullptr));

    std::vector<World::BSP_Item> items;
    for (Inst* inst : ListInsts(world)) {
        if (refit && inst->inst_type == Inst::INST_TYPE::MESH) RefitInst(inst);
        if (!(inst->flags & INST_USE_TREE)) continue;
        UnlinkInst(world, inst);
        items.push_back({inst});
    }
    if (!items.empty()) world->root = World::SplitBSP(items, 0);
}

bool BSP::InsertInst(World* world, Inst* inst) {
    if (type == BSP_TYPE_INST || !Contains(bbox, inst->bbox)) return false;
    auto& group = static_cast<BSPGroup&>(*this);
    for (BSP* child : group.child)
        if (child && child->InsertInst(world, inst)) return true;

    UnlinkInst(world, inst);
    inst->parent = this;
    if (BSP** vacant = FindSlot(group, nullptr)) {
        *vacant = inst;
    } else {
        if (type == BSP_TYPE_NODE) type = BSP_TYPE_NODE_SHARE;
        LinkFirst(group.head, group.tail, inst);
    }
    return true;
}

void UnlinkInst(World* world, Inst* inst) {
    auto* group = static_cast<BSPGroup*>(std::exchange(inst->parent, nullptr));
    if (inst == world->root) {
        world->root = nullptr;
    } else if (!group) {
        Unlink(world->head_inst, world->tail_inst, inst);
    } else if (BSP** slot = FindSlot(*group, inst)) {
        *slot = nullptr;
    } else {
        ASSERT(group->type == BSP::BSP_TYPE_NODE_SHARE || group->type == BSP::BSP_TYPE_LEAF);
        Unlink(group->head, group->tail, inst);
    }
}

bool DetachInst(World* world, Inst* inst) {
    if (!world || !inst || (inst != world->root && !inst->parent)) return false;
    UnlinkInst(world, inst);
    LinkFirst(world->head_inst, world->tail_inst, inst);
    return true;
}

bool AttachInst(World* world, Inst* inst) {
    if (!world || !inst) return false;
    RefitInst(inst);
    return !inst->parent && world->root && world->root->InsertInst(world, inst);
}
