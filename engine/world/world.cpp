/*
 * Creates and tears down worlds, and resets their items. The functions that add or delete
 * instances loop over a snapshot from ListInsts, because the lists and the tree may change under
 * them. Teardown takes items and sprites first, then the tree, the meshes and last the world
 * itself.
 */
#include "engine/world/world.h"

#include <utility>
#include <vector>

#include "engine/world/internal/structures.h"

namespace {

void AppendInsts(BSP* element, std::vector<Inst*>& insts) {
    if (element->type == BSP::BSP_TYPE_INST) insts.push_back(static_cast<Inst*>(element));
    ForEachMember(element, [&](BSP* member) { AppendInsts(member, insts); });
}

/// Destroys the live items or `all` items, each with its instance, whether or not the item was ever told of it.
void DeleteItemInsts(World* world, bool all) {
    for (Inst* inst : ListInsts(world)) {
        const auto* lying = As<ItemInst>(inst);
        if (!lying || (!all && lying->item->purpose != Item::WORLD)) continue;
        // DestroyItem is given only the item, so the item has to point to its instance for both to
        // go.
        lying->item->inst = inst;
        DestroyItem(lying->item);
    }
}

void DeleteSpriteInsts(World* world) {
    for (Inst* inst : ListInsts(world)) world->DelInst(As<SpriteInst>(inst));
}

/// Lays a live copy on every template.
void CloneItemInsts(World* world) {
    for (const Inst* inst : ListInsts(world)) {
        const auto* lying = As<ItemInst>(inst);
        if (!lying || lying->item->purpose != Item::EDIT) continue;
        Item* copy = CreateItem();
        *copy = {.proto = lying->item->proto, .count = lying->item->count, .purpose = Item::WORLD};
        // Template flags of 3, visible and in the tree, become 7 here, and the added bit makes
        // SaveWorld pass over the copy.
        copy->inst = world->AddInst(copy, inst->flags | INST_VOLATILE, lying->pos.data(), lying->yaw, inst->story_id);
    }
}

}  // namespace

std::vector<Inst*> ListInsts(const World* world) {
    std::vector<Inst*> insts;
    insts.reserve(world->insts);
    for (Inst* inst = world->head_inst; inst; inst = inst->next) insts.push_back(inst);
    if (world->root) AppendInsts(world->root, insts);
    return insts;
}

World* CreateWorld() { return new World; }

void DeleteWorld(World* world) {
    if (!world) return;
    DeleteItemInsts(world, /*all=*/true);
    DeleteSpriteInsts(world);
    // Frees only the nodes and leaves; instances still in the tree are moved to the loose list.
    if (world->root) world->DeleteBSP(std::exchange(world->root, nullptr));
    while (world->head_mesh) DeleteMesh(world->head_mesh);
    delete world;
}

void ResetItemInsts(World* world) {
    if (!world) return;
    // Has to come before the cloning, since the fresh copies are live items too and would be
    // destroyed with the old ones.
    DeleteItemInsts(world, /*all=*/false);
    CloneItemInsts(world);
    RebuildWorld(world, false);
}
