// Finding the highest thing that a downward line crosses.
#include <cfloat>
#include <cmath>
#include <optional>

#include "base/cell.h"
#include "base/ray.h"
#include "base/units.h"
#include "engine/sprite/sprite.h"
#include "engine/world/internal/structures.h"

/// One search: what it asks for, and the best answer so far.
struct Pick {
    Line line;
    double ceiling;  ///< Nothing higher counts.
    bool persistent;
    size_t max_faces_tested;

    Vec3 point;  ///< Only something higher replaces it.
    std::optional<Vec3> normal;
    Inst* inst = nullptr;
    size_t faces_tested = 0;

    bool Offer(const Vec3& crossing) {
        if (!(crossing.z > point.z && crossing.z <= ceiling)) return false;
        point = crossing;
        return true;
    }
};

size_t pick_faces_tested = 0;

namespace {

/// Height units by which a hit on a sprite is lifted off its position.
constexpr float kSpriteLift = 4;

/// A line whose squared speed over the ground is below this is vertical, and sees every sprite edge-on.
constexpr double kVerticalBelow = 0.001;

/// The cell of a `frame` standing at height `z` that lies `across` world units right of its middle and at height
/// `at_z`; null outside the frame.
const AnsiCell* FindCell(const Sprite::Frame& frame, float z, double across, double at_z) {
    const double half_width = static_cast<float>(frame.width) * kSpriteCellWidth * 0.5f;
    const double column = std::floor((across + half_width) / (2 * half_width) * frame.width);

    const auto rows_to_height = [](float rows) {
        return rows * kSpriteCellWidth / static_cast<float>(kCosTilt) * HEIGHT_SCALE;
    };
    const float rows_below = static_cast<float>(frame.ref[1]) * 0.5f;
    const double bottom = z - rows_to_height(rows_below);
    const double top = z + rows_to_height(static_cast<float>(frame.height) - rows_below);
    const double row = std::floor((at_z - bottom) / (top - bottom) * frame.height);

    if (!(column >= 0 && column < frame.width && row >= 0 && row < frame.height)) return nullptr;
    return &frame.cells[static_cast<size_t>(row * frame.width + column)];
}

/// A sprite is met as it is drawn: as an upright card through `pos` that faces the line.
bool HitSprite(const Sprite& sprite, int anim, int frame, const std::array<float, 3>& pos, float yaw, Pick& pick) {
    const Vec3 ahead = {pick.line.dir.x, pick.line.dir.y, 0};
    const double speed_squared = Dot(ahead, ahead);
    if (speed_squared < kVerticalBelow) return false;
    const Vec3 foot = LoadVec3(pos.data());
    const double t = (Dot(ahead, foot) - Dot(ahead, pick.line.pos)) / speed_squared;
    const Vec3 crossing = pick.line.pos + pick.line.dir * t;

    const double view_yaw = std::atan2(ahead.y, ahead.x) / kRadiansPerDegree - 90;
    const Sprite::Frame* shown = GetSpriteFrame(&sprite, anim, frame, GetSpriteAngle(&sprite, yaw - view_yaw));
    if (!shown) return false;

    const Vec3 right = Vec3{ahead.y, -ahead.x, 0} / std::sqrt(speed_squared);
    const AnsiCell* cell = FindCell(*shown, pos[2], Dot(crossing - foot, right), crossing.z);
    if (!cell || ShownQuarters(*cell) == 0) return false;

    const int half_cells = 2 * cell->spare + shown->ref[2];
    const auto z = static_cast<float>(half_cells * 0.5 * kSpriteCellHeight + (pos[2] + kSpriteLift));
    return pick.Offer({crossing.x, crossing.y, z});
}

void HitInst(Inst* inst, Pick& pick) {
    const bool persistent = !(inst->flags & INST_VOLATILE);
    if (persistent != pick.persistent) return;

    bool taken = false;
    if (const auto* placed = As<MeshInst>(inst))
        taken = placed->HitFace(pick);
    else if (const auto* standing = As<SpriteInst>(inst))
        taken = HitSprite(*standing->sprite, standing->anim, standing->frame, standing->pos, standing->yaw, pick);
    else if (const auto* lying = As<ItemInst>(inst))
        taken = HitSprite(*lying->item->proto->sprite_3d, 0, 0, lying->pos, lying->yaw, pick);
    if (taken) pick.inst = inst;
}

void HitElement(BSP* element, Pick& pick) {
    if (!RayIntersectsBox(pick.line, ToBox(element->bbox))) return;
    if (element->type == BSP::BSP_TYPE_INST) return HitInst(static_cast<Inst*>(element), pick);

    const auto* group = static_cast<const BSPGroup*>(element);
    for (BSP* child : group->child)
        if (child) HitElement(child, pick);
    for (Inst* inst = group->head; inst; inst = inst->next) HitInst(inst, pick);
}

}  // namespace

bool MeshInst::HitFace(Pick& pick) const {
    if (pick.faces_tested >= pick.max_faces_tested) return false;
    pick.faces_tested += mesh->faces.size();
    bool taken = false;
    for (const MeshFace& face : mesh->faces) {
        const Vec3 p = Place(mesh->verts[face.v[0]]);
        const Vec3 q = Place(mesh->verts[face.v[1]]);
        const Vec3 r = Place(mesh->verts[face.v[2]]);
        const auto crossing = RayIntersectsTriangle(pick.line, p, q, r);
        if (!crossing || !pick.Offer(*crossing)) continue;
        pick.normal = CrossProduct(q - p, r - p);
        taken = true;
    }
    return taken;
}

Inst* HitWorld(const World* world, const double pos[3], const double dir[3], double hit[3], double nrm[3], bool segment,
               bool persistent) {
    if (!world || !world->root) return nullptr;
    const Vec3 start = LoadVec3(pos), direction = LoadVec3(dir);
    RequireDownward(direction);

    Pick pick = {
        .line = {segment ? start + direction : start, direction},
        .ceiling = segment ? start.z : DBL_MAX,
        .persistent = persistent,
        .max_faces_tested = world->max_pick_faces,
        .point = {.z = hit[2]},
    };
    HitElement(world->root, pick);
    pick_faces_tested = pick.faces_tested;

    if (pick.inst) StoreVec3(pick.point, hit);
    if (pick.normal && nrm) StoreVec3(*pick.normal, nrm);
    return pick.inst;
}
