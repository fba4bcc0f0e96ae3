// Finding the instances inside clip planes.
#include "base/clip.h"
#include "engine/world/internal/structures.h"

// Query adds to these as it recurses and QueryWorld zeroes them, so a second query started from a
// callback would wipe the outer one's counts so far.
int bsp_tests = 0;
int bsp_nodes = 0;
int bsp_insts = 0;

namespace {

void Report(Inst* inst, const QueryWorldCB& to, void* cookie) {
    if (const auto* placed = As<MeshInst>(inst)) {
        if (to.mesh_cb) to.mesh_cb(placed->mesh, placed->tm.data(), cookie);
        return;
    }
    if (!to.sprite_cb) return;
    if (const auto* lying = As<ItemInst>(inst)) {
        const Item* item = lying->item;
        to.sprite_cb(inst, item->proto->sprite_3d, lying->pos.data(), lying->yaw, kItemAnim, item->purpose,
                     reinterpret_cast<const int*>(item), cookie);
    } else if (inst->flags & INST_VISIBLE) {
        // Meshes and items are ruled out by now, which is what makes this unchecked cast hold.
        const auto* standing = static_cast<const SpriteInst*>(inst);
        to.sprite_cb(inst, standing->sprite, standing->pos.data(), standing->yaw, standing->anim, standing->frame,
                     standing->reps.data(), cookie);
    }
}

// `planes` is taken by value: whatever ClipBox changes in it for this box carries down to the
// members, but not across to siblings.
void Query(BSP* element, ClipPlanes planes, const QueryWorldCB& to, void* cookie) {
    // Once no plane is undecided, everything below is reported without another box test.
    if (planes.undecided) {
        ++bsp_tests;
        if (!ClipBox(ToBox(element->bbox), planes)) return;
    }
    if (element->type == BSP::BSP_TYPE_INST) {
        ++bsp_insts;
        Report(static_cast<Inst*>(element), to, cookie);
    } else {
        ++bsp_nodes;
        ForEachMember(element, [&](BSP* member) { Query(member, planes, to, cookie); });
    }
}

void ReportBoxes(const BSP* element, int depth, QueryWorldBSPCB callback, void* cookie) {
    callback(depth, element->bbox.data(), cookie);
    ForEachMember(element, [&](const BSP* member) { ReportBoxes(member, depth + 1, callback, cookie); });
}

}  // namespace

// Unlike `world`, `callbacks` must not be null. A null world returns before the counters are
// reset, so they keep their previous figures.
void QueryWorld(const World* world, int planes, const double plane[][4], const QueryWorldCB* callbacks, void* cookie) {
    if (!world) return;
    bsp_tests = bsp_nodes = bsp_insts = 0;
    const ClipPlanes clip = MakeClipPlanes(planes, plane);
    if (world->root) Query(world->root, clip, *callbacks, cookie);
    // A loose instance has no enclosing box to settle planes for it, so each one starts from the
    // full set.
    for (Inst* inst = world->head_inst; inst; inst = inst->next) Query(inst, clip, *callbacks, cookie);
}

void QueryWorldBSP(const World* world, int /*planes*/, const double /*plane*/[][4], QueryWorldBSPCB callback,
                   void* cookie) {
    if (world && world->root) ReportBoxes(world->root, 1, callback, cookie);
}
