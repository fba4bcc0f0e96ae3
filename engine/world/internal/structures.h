// The structures behind world.h and mesh.h, for the files of this folder and their tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/vec3.h"
#include "engine/world/world.h"

struct MeshInst;
struct Pick;

/// xmin, xmax, ymin, ymax, zmin, zmax. Always finite, so that boxes can be sorted.
using BBox = std::array<float, 6>;

inline BBox BoxOfPoint(float x, float y, float z) { return {x, x, y, y, z, z}; }

inline BBox Union(const BBox& a, const BBox& b) {
    return {std::min(a[0], b[0]), std::max(a[1], b[1]), std::min(a[2], b[2]),
            std::max(a[3], b[3]), std::min(a[4], b[4]), std::max(a[5], b[5])};
}

inline Box ToBox(const BBox& bbox) { return {{bbox[0], bbox[2], bbox[4]}, {bbox[1], bbox[3], bbox[5]}}; }

struct Mesh {
    World* owner = nullptr;
    std::string name;
    void* cookie = nullptr;
    Mesh* next = nullptr;
    Mesh* prev = nullptr;

    std::vector<MeshVert> verts;
    std::vector<MeshFace> faces;
    std::vector<MeshLine> lines;
    BBox bbox{};

    MeshInst* share_list = nullptr;  ///< Its instances, newest first, those held for undo included.

    bool Update(const char* path);
};

/// An element of the tree. Its box holds everything below it and does not change between rebuilds.
struct BSP {
    enum Type : uint32_t {
        BSP_TYPE_NODE,        ///< Two child slots.
        BSP_TYPE_NODE_SHARE,  ///< A node that has since been given instances that fit neither child.
        BSP_TYPE_LEAF,        ///< A list of instances.
        BSP_TYPE_INST,
    };

    Type type = BSP_TYPE_INST;
    BBox bbox{};
    BSP* parent = nullptr;  ///< Null for the root and for an instance outside the tree.

    /// Moves a loose instance into this subtree. False, and no change, if it does not fit or this is an instance.
    bool InsertInst(World* world, Inst* inst);
};

/// A node or a leaf. Only nodes fill their child slots, and any of these may have been emptied since.
struct BSPGroup : BSP {
    std::array<BSP*, 2> child{};
    Inst* head = nullptr;
    Inst* tail = nullptr;
};

/// An instance is in exactly one place: the loose list, a group's list or child slot, the root, or held for undo.
struct Inst : BSP {
    enum class INST_TYPE { MESH = 1, SPRITE = 2, ITEM = 3 };

    INST_TYPE inst_type{};
    World* owner = nullptr;
    std::string name;
    int story_id = kNoStoryId;
    int flags = 0;
    Inst* next = nullptr;
    Inst* prev = nullptr;
};

struct MeshInst : Inst {
    static constexpr INST_TYPE kType = INST_TYPE::MESH;

    Mesh* mesh = nullptr;
    std::array<double, 16> tm{};
    MeshInst* share_next = nullptr;

    /// Where a vertex of the mesh lies in the world.
    Vec3 Place(const MeshVert& vert) const;
    /// Offers `pick` every triangle that its line crosses; true if it took one.
    bool HitFace(Pick& pick) const;
};

struct SpriteInst : Inst {
    static constexpr INST_TYPE kType = INST_TYPE::SPRITE;

    Sprite* sprite = nullptr;
    int anim = 0;
    int frame = 0;
    std::array<int, 4> reps{};
    float yaw = 0;
    std::array<float, 3> pos{};
};

struct ItemInst : Inst {
    static constexpr INST_TYPE kType = INST_TYPE::ITEM;

    Item* item = nullptr;
    float yaw = 0;
    std::array<float, 3> pos{};
};

/// `inst` as one of the three kinds, or null if it is null or of another.
template <typename Kind>
Kind* As(Inst* inst) {
    return inst && inst->inst_type == Kind::kType ? static_cast<Kind*>(inst) : nullptr;
}
template <typename Kind>
const Kind* As(const Inst* inst) {
    return inst && inst->inst_type == Kind::kType ? static_cast<const Kind*>(inst) : nullptr;
}

/// Faces that a pick tests at most. Only a map that heaps huge meshes on one spot has more along a line, and the meshes
/// beyond are then passed over, so that a pick does not take minutes.
constexpr size_t kMaxFacesTested = 1 << 23;

/// What the last HitWorld did: the faces it tested. The limit is looked at before each mesh, so this passes it by less
/// than one mesh has.
extern size_t pick_faces_tested;

struct World {
    /// One instance while the tree is being built.
    struct BSP_Item {
        Inst* inst;
        float prefix_area;  ///< Of the box around this item and all before it.
    };

    int meshes = 0;
    Mesh* head_mesh = nullptr;
    Mesh* tail_mesh = nullptr;

    int insts = 0;              ///< Loose or in the tree.
    int temp_insts = 0;         ///< Those of them with INST_VOLATILE.
    Inst* head_inst = nullptr;  ///< The loose list.
    Inst* tail_inst = nullptr;
    BSP* root = nullptr;
    size_t max_pick_faces = kMaxFacesTested;  ///< Of each HitWorld.

    Mesh* LoadMesh(const char* path, const char* name);
    Inst* AddInst(Item* item, int flags, const float pos[3], float yaw, int story_id);

    /// False, and no change, for null and for an instance of another world.
    bool DelInst(MeshInst* inst);
    bool DelInst(SpriteInst* inst);
    bool DelInst(ItemInst* inst);

    /// Builds a subtree, `depth` levels below the root, from at least one item, and reorders them.
    static BSP* SplitBSP(std::span<BSP_Item> items, int depth);
    /// Frees the groups of a subtree and appends its instances to the loose list.
    void DeleteBSP(BSP* element);
};

/// Item instances come and go with every pick-up and drop, so their blocks are recycled.
ItemInst* AllocItemInst();
void FreeItemInst(ItemInst* inst);

/// Recomputes an instance's box. That of a mesh without vertices stays as it is.
void RefitInst(Inst* inst);
/// Takes an instance out of the tree or the loose list, leaving groups and their boxes as they are.
void UnlinkInst(World* world, Inst* inst);

/// Visits what lies directly below an element, in the order that queries, picks and files all follow.
template <typename Visit>
void ForEachMember(const BSP* element, const Visit& visit) {
    if (element->type == BSP::BSP_TYPE_INST) return;
    const auto* group = static_cast<const BSPGroup*>(element);
    for (BSP* child : group->child)
        if (child) visit(child);
    for (Inst* inst = group->head; inst; inst = inst->next) visit(inst);
}

/// The loose instances and then those of the tree. A list of its own, so the world may change while it is gone through.
std::vector<Inst*> ListInsts(const World* world);
