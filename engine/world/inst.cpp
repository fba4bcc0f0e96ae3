// Instances: their boxes, their coming and going, and what callers may read of them.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/assertion.h"
#include "base/list.h"
#include "base/transform.h"
#include "engine/sprite/sprite.h"
#include "engine/world/internal/structures.h"

namespace {

/// A mesh with more vertices than this is boxed by the corners of its own box. That fits less tightly, but placing
/// it thousands of times does not take minutes.
constexpr size_t kMaxVertsBoxedExactly = 1 << 16;

/// Blocks of deleted item instances, linked through `next`.
ItemInst* item_inst_cache = nullptr;

/// Even finite matrices and vertices can multiply to more than a float holds.
float ToFiniteFloat(double value) {
    // std::clamp would hand a NaN back, so that is tested first. The clamp happens in double,
    // before the cast, because casting a value beyond float's range is undefined.
    return std::isnan(value) ? 0 : static_cast<float>(std::clamp<double>(value, -FLT_MAX, FLT_MAX));
}

// Needs at least one vertex, since the first one seeds the box. RefitInst skips empty meshes for
// this reason.
BBox BoxOfVerts(const MeshInst& inst, std::span<const MeshVert> verts) {
    const auto box_of = [&](const MeshVert& vert) {
        const Vec3 point = inst.Place(vert);
        return BoxOfPoint(ToFiniteFloat(point.x), ToFiniteFloat(point.y), ToFiniteFloat(point.z));
    };
    BBox bbox = box_of(verts.front());
    for (const MeshVert& vert : verts) bbox = Union(bbox, box_of(vert));
    return bbox;
}

BBox BoxOfMesh(const MeshInst& inst) {
    if (inst.mesh->verts.size() <= kMaxVertsBoxedExactly) return BoxOfVerts(inst, inst.mesh->verts);
    const BBox& own = inst.mesh->bbox;
    std::array<MeshVert, 8> corners;
    // The bits of `i` choose between minimum and maximum on each axis: 5 takes own[1], own[2] and
    // own[5], which is xmax, ymin, zmax. The result is only as current as the mesh's own box.
    for (size_t i = 0; i < corners.size(); ++i) corners[i] = {own[i % 2], own[2 + i / 2 % 2], own[4 + i / 4]};
    return BoxOfVerts(inst, corners);
}

BBox BoxOfSprite(const Sprite& sprite, const std::array<float, 3>& pos) {
    BBox bbox;
    // Bounds come in pairs per axis, so i / 2 picks the coordinate: bounds 2 and 3, the y pair,
    // are both shifted by pos[1]. Yaw plays no part in the box.
    for (size_t i = 0; i < bbox.size(); ++i) bbox[i] = ToFiniteFloat(sprite.box[i] + pos[i / 2]);
    return bbox;
}

template <typename T, size_t N>
void CopyIn(const T* from, std::array<T, N>& to) {
    std::copy_n(from, N, to.begin());
}

template <typename T, size_t N>
void CopyOut(const std::array<T, N>& from, T* to) {
    // A null target is skipped, which lets the getters below treat their array outputs as
    // optional.
    if (to) std::copy(from.begin(), from.end(), to);
}

void SetPose(SpriteInst& inst, Sprite* sprite, const float pos[3], float yaw, int anim, int frame, const int reps[4]) {
    inst.sprite = sprite;
    CopyIn(pos, inst.pos);
    inst.yaw = yaw;
    inst.anim = anim;
    inst.frame = frame;
    CopyIn(reps, inst.reps);
}

// Reads the flags at the time of the call, so INST_VOLATILE must be the same on entering and on
// leaving, or temp_insts drifts.
void CountInst(const Inst* inst, int change) {
    inst->owner->insts += change;
    if (inst->flags & INST_VOLATILE) inst->owner->temp_insts += change;
}

/// Completes an instance whose own kind's fields are set, and makes it the last loose one.
template <typename Kind>
Inst* EnterWorld(World* world, Kind* inst, int flags, const char* name, int story_id) {
    // The kind has to be set before RefitInst, which picks the way to box the instance by it, and
    // the owner and flags before CountInst, which reads both.
    inst->inst_type = Kind::kType;
    inst->owner = world;
    inst->flags = flags;
    inst->name = name ? name : "";
    inst->story_id = story_id;
    RefitInst(inst);
    LinkLast<Inst>(world->head_inst, world->tail_inst, inst);
    CountInst(inst, +1);
    return inst;
}

// Only unlinks and uncounts. The memory and `owner` stay as they are, so that SoftInstAdd can
// later find the world to return to.
bool LeaveWorld(World* world, Inst* inst) {
    if (!inst || inst->owner != world) return false;
    UnlinkInst(world, inst);
    CountInst(inst, -1);
    return true;
}

// The share list is singly linked, so this walks to the link that points at `inst`; starting from
// the mesh's own pointer, the head needs no special case. The instance must be on the list, or the
// walk runs past its end.
void FreeMeshInst(MeshInst* inst) {
    MeshInst** link = &inst->mesh->share_list;
    while (*link != inst) link = &(*link)->share_next;
    *link = inst->share_next;
    delete inst;
}

}  // namespace

Vec3 MeshInst::Place(const MeshVert& vert) const { return TransformPoint(tm.data(), {vert.x, vert.y, vert.z}); }

void RefitInst(Inst* inst) {
    if (const auto* placed = As<MeshInst>(inst)) {
        // Without vertices there is nothing to seed a box from, so the old one is kept.
        if (!placed->mesh->verts.empty()) inst->bbox = BoxOfMesh(*placed);
    } else if (const auto* standing = As<SpriteInst>(inst)) {
        inst->bbox = BoxOfSprite(*standing->sprite, standing->pos);
    } else if (const auto* lying = As<ItemInst>(inst)) {
        inst->bbox = BoxOfSprite(*lying->item->proto->sprite_3d, lying->pos);
    }
}

ItemInst* AllocItemInst() {
    ItemInst* inst = item_inst_cache;
    if (!inst) return new ItemInst;
    // The next block must be read before the reset below clears `next`. The cast holds because
    // FreeItemInst puts nothing but item instances here.
    item_inst_cache = static_cast<ItemInst*>(inst->next);
    *inst = {};
    return inst;
}

// Reuses `next` as the cache link, so the instance must already be off the world's lists. Its
// other fields keep their values until the block is handed out again.
void FreeItemInst(ItemInst* inst) {
    inst->next = item_inst_cache;
    item_inst_cache = inst;
}

// While the cache holds a block, AllocItemInst takes from it and never calls new, so each round
// frees one block and the loop ends.
void PurgeItemInstCache() {
    while (item_inst_cache) delete AllocItemInst();
}

Inst* CreateInst(Mesh* mesh, int flags, const double tm[16], const char* name, int story_id) {
    if (!mesh) return nullptr;
    auto* inst = new MeshInst;
    inst->mesh = mesh;
    // A null matrix places the mesh untransformed.
    CopyIn(tm ? tm : kIdentity.data(), inst->tm);
    inst->share_next = mesh->share_list;
    mesh->share_list = inst;
    return EnterWorld(mesh->owner, inst, flags, name, story_id);
}

// `pos` and `reps` are read without a check and must not be null.
Inst* CreateInst(World* world, Sprite* sprite, int flags, const float pos[3], float yaw, int anim, int frame,
                 const int reps[4], const char* name, int story_id) {
    if (!world || !sprite) return nullptr;
    auto* inst = new SpriteInst;
    SetPose(*inst, sprite, pos, yaw, anim, frame, reps);
    return EnterWorld(world, inst, flags, name, story_id);
}

Inst* CreateInst(World* world, Item* item, int flags, const float pos[3], float yaw, int story_id) {
    // RefitInst follows item, prototype and 3D sprite to find the box, so all three must exist.
    // World::AddInst does not repeat the test.
    if (!world || !item || !item->proto || !item->proto->sprite_3d) return nullptr;
    return world->AddInst(item, flags, pos, yaw, story_id);
}

// Links the instance to the item only; item->inst, which DestroyItem follows, is left to the
// caller.
Inst* World::AddInst(Item* item, int flags, const float pos[3], float yaw, int story_id) {
    ItemInst* inst = AllocItemInst();
    inst->item = item;
    CopyIn(pos, inst->pos);
    inst->yaw = yaw;
    return EnterWorld(this, inst, flags, nullptr, story_id);
}

bool World::DelInst(MeshInst* inst) {
    if (!LeaveWorld(this, inst)) return false;
    FreeMeshInst(inst);
    return true;
}

bool World::DelInst(SpriteInst* inst) {
    if (!LeaveWorld(this, inst)) return false;
    delete inst;
    return true;
}

bool World::DelInst(ItemInst* inst) {
    // LeaveWorld must come first, as FreeItemInst overwrites the `next` that the unlinking relies
    // on. The item itself lives on.
    if (!LeaveWorld(this, inst)) return false;
    FreeItemInst(inst);
    return true;
}

// Null matches no kind and does nothing, so DestroyItem can pass the instance of an item that has
// none.
void DeleteInst(Inst* inst) {
    if (auto* placed = As<MeshInst>(inst))
        inst->owner->DelInst(placed);
    else if (auto* standing = As<SpriteInst>(inst))
        inst->owner->DelInst(standing);
    else if (auto* lying = As<ItemInst>(inst))
        inst->owner->DelInst(lying);
}

// The instance stays allocated, and one of a mesh stays on its share list, until SoftInstAdd
// brings it back or HardInstDel frees it.
void SoftInstDel(Inst* inst) { LeaveWorld(GetInstWorld(inst), inst); }

// Meant for an instance that SoftInstDel took out: one still in the world would be linked and
// counted twice. The box is not recomputed here.
void SoftInstAdd(Inst* inst) {
    if (!inst) return;
    World* world = inst->owner;
    LinkFirst(world->head_inst, world->tail_inst, inst);
    CountInst(inst, +1);
    AttachInst(world, inst);
}

// Neither unlinks nor counts, because SoftInstDel has done both. Use DeleteInst for an instance
// that is still in the world.
void HardInstDel(Inst* inst) {
    if (auto* placed = As<MeshInst>(inst)) {
        FreeMeshInst(placed);
    } else if (auto* standing = As<SpriteInst>(inst)) {
        delete standing;
    } else if (auto* lying = As<ItemInst>(inst)) {
        // Cleared first because DestroyItem deletes the item's instance: otherwise this one would
        // leave the world a second time and go to the cache, only to be deleted again below.
        lying->item->inst = nullptr;
        DestroyItem(lying->item);
        delete lying;
    }
}

void ShowInst(Inst* inst) {
    if (inst) inst->flags |= INST_VISIBLE;
}

void HideInst(Inst* inst) {
    if (inst) inst->flags &= ~INST_VISIBLE;
}

bool UpdateSpriteInst(World* world, Inst* inst, Sprite* sprite, const float pos[3], float yaw, int anim, int frame,
                      const int reps[4]) {
    if (!world || !inst || !sprite) return false;
    ASSERT(inst->inst_type == Inst::INST_TYPE::SPRITE);
    // The pose changes only between detaching and attaching, so the instance is never in the tree
    // with a pose it was not filed under.
    DetachInst(world, inst);
    SetPose(*static_cast<SpriteInst*>(inst), sprite, pos, yaw, anim, frame, reps);
    return AttachInst(world, inst);
}

Mesh* GetInstMesh(const Inst* inst) {
    const auto* placed = As<MeshInst>(inst);
    return placed ? placed->mesh : nullptr;
}

// With a null `tm` this merely tells whether the instance is one of a mesh.
bool GetInstTM(const Inst* inst, double tm[16]) {
    const auto* placed = As<MeshInst>(inst);
    if (!placed) return false;
    CopyOut(placed->tm, tm);
    return true;
}

// Each output may be null. If the instance is not a sprite's, none of them is written.
Sprite* GetInstSprite(const Inst* inst, float pos[3], float* yaw, int* anim, int* frame, int reps[4]) {
    const auto* standing = As<SpriteInst>(inst);
    if (!standing) return nullptr;
    CopyOut(standing->pos, pos);
    if (yaw) *yaw = standing->yaw;
    if (anim) *anim = standing->anim;
    if (frame) *frame = standing->frame;
    CopyOut(standing->reps, reps);
    return standing->sprite;
}

Item* GetInstItem(const Inst* inst, float pos[3], float* yaw) {
    const auto* lying = As<ItemInst>(inst);
    if (!lying) return nullptr;
    CopyOut(lying->pos, pos);
    if (yaw) *yaw = lying->yaw;
    return lying->item;
}

World* GetInstWorld(const Inst* inst) { return inst ? inst->owner : nullptr; }
int GetInstFlags(const Inst* inst) { return inst ? inst->flags : 0; }
int GetInstStoryID(const Inst* inst) { return inst ? inst->story_id : kNoStoryId; }

// Unlike the outputs above, `bbox` must not be null. A null instance leaves it untouched.
void GetInstBBox(const Inst* inst, double bbox[6]) {
    if (inst) std::copy(inst->bbox.begin(), inst->bbox.end(), bbox);
}
