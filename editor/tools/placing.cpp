// The tools that place, pick and delete meshes, sprites and items. Each acts once in a press.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/transform.h"
#include "editor/tools/internal/tool_step.h"
#include "editor/tools/urdo.h"
#include "engine/sprite/sprite.h"

namespace {

constexpr int kHalfTurn = kFullTurnDegrees / 2;

// Where a mesh goes

/// The random numbers of one placing, each -1..1.
struct Spread {
    double scale[3] = {};
    double turn = 0;
    double tilt[2] = {};
};

// Braced lists are evaluated from left to right, which fixes the order of the six draws. All six
// are made even where the cookie allows no randomness.
Spread DrawSpread(Random& random) {
    const auto draw = [&] { return random.NextSigned(); };
    return {{draw(), draw(), draw()}, draw(), {draw(), draw()}};
}

Matrix Scaling(const MeshCookie& cookie, const Spread& spread) {
    // The cookie holds exponents of two, so 0 keeps the size, 1 doubles it and -1 halves it. With
    // ScaleValue 0 and ScaleRand 1, a draw of 0.5 gives 2^0.5, about 1.41.
    const auto along = [&](int i) { return std::exp2(cookie.ScaleValue[i] + spread.scale[i] * cookie.ScaleRand[i]); };
    return Scaled({along(0), along(1), along(2)});
}

Matrix Orientation(const MeshCookie& cookie, const Spread& spread) {
    // A random share of 1 reaches half a turn either way. With the value 30, the share 0.5 and a
    // draw of -1, the turn is 30 - 90 = -60 degrees.
    const double turn = cookie.RotateLocZValue + spread.turn * kHalfTurn * cookie.RotateLocZRand;
    const auto about = [&](int i) {
        return cookie.RotateXYValue[i] + spread.tilt[i] * kHalfTurn * cookie.RotateXYRand[i];
    };
    const Vec3 tilt = {about(0), about(1), 0};
    // The two tilts form one horizontal axis whose length is the angle: 30 and 40 lean the mesh by
    // 50 degrees, and no more than half a turn is used. The turn about the vertical stands on the
    // right, so it applies to the mesh first.
    return Turned(tilt, std::min<double>(Length(tilt), kHalfTurn)) * Turned(kUp, turn);
}

/// Leans the vertical axis of `orientation` towards `normal` by `share` of the way.
Matrix Alignment(const Matrix& orientation, Vec3 normal, double share) {
    // For unit vectors the length of the cross product is the sine of the angle between them. A
    // sine of 0.5 means 30 degrees, of which a share of 0.5 turns 15. Rounding can push the length
    // just over 1, where asin would give NaN, hence the minimum.
    const Vec3 axis = CrossProduct(LoadVec3(&orientation[kZAxisElement]), normal);
    return TurnedByRadians(axis, std::asin(std::min(Length(axis), 1.0)) * share);
}

Matrix Placement(const MeshCookie& cookie, const Spread& spread, Vec3 point, Vec3 normal) {
    const Matrix orientation = Orientation(cookie, spread);
    const Matrix aligned = Alignment(orientation, normal, cookie.RotateAlign) * orientation;
    // Read from the right: the mesh is sized along its own axes, turned, stretched by HEIGHT_SCALE
    // along the world's vertical, and moved last. Stretching before the turn would act on the
    // mesh's own axis, and moving earlier would scale the height of `point` as well.
    return Moved(point) * Scaled({1, 1, HEIGHT_SCALE}) * (aligned * Scaling(cookie, spread));
}

// What the tools share

/// The placed instance that covers `point`, which then moves up onto it; or null.
Inst* PickAbove(const PickRay& ray, Vec3& point) {
    double hit[3];
    // `hit` goes in as the given point and is read back whether or not an instance was found.
    StoreVec3(point, hit);
    Inst* inst = HitWorld(world, ray.origin, ray.dir, hit, nullptr, false, true);
    point = LoadVec3(hit);
    return inst;
}

void ReportPick(bool hit) { std::puts(hit ? "HIT !!!" : "miss"); }

// `inst_added` is set once a press has acted, so that holding the button down does not act again
// in each frame.
bool IsFreshPress(const ToolStep& step) { return step.input.pointer.left && !step.editor.inst_added; }

void FinishPlacing(const ToolStep& step) {
    RebuildWorld(world, false);
    step.editor.inst_added = true;
    step.frame.hover = nullptr;
}

void DeleteHovered(const ToolStep& step) {
    URDO_Delete(step.frame.hover);
    step.editor.inst_added = true;
    // The instance has just been deleted, so the frame must not go on pointing to it.
    step.frame.hover = nullptr;
}

// Meshes

void PickOrDeleteInst(const ToolStep& step, Aim aim) {
    step.frame.hover = PickAbove(aim.ray, aim.point);
    ReportPick(step.frame.hover);
    if (!step.frame.hover || !IsFreshPress(step)) return;
    // Shift picks and ctrl alone deletes; with both held, shift wins.
    if (!step.input.keys.shift) return DeleteHovered(step);
    // An instance without a mesh leaves the active mesh as it was, but the press still counts as
    // used.
    if (Mesh* mesh = GetInstMesh(step.frame.hover)) step.editor.active_mesh = mesh;
    step.editor.inst_added = true;
}

void PlaceMesh(const ToolStep& step, Aim aim) {
    Mesh* mesh = step.editor.active_mesh;
    const MeshCookie* cookie = CookieOf(mesh);
    if (!cookie) return;
    // Only the raised point matters here, so that a mesh can stand on another one. The instance
    // itself is ignored.
    PickAbove(aim.ray, aim.point);
    // The probe height is a floor: with `probe_z` at 160, ground at 100 places the mesh at 160,
    // and ground at 200 at 200.
    aim.point.z = std::max<double>(aim.point.z, probe_z);
    const Matrix tm = Placement(*cookie, DrawSpread(step.editor.random), aim.point, aim.normal);
    if (IsFreshPress(step)) {
        URDO_Create(mesh, kPlacedInstFlags, tm.data(), kNoStoryId);
        FinishPlacing(step);
    } else {
        step.frame.mesh_ghost = {mesh, tm};
    }
}

// Sprites and items

using Position = std::array<float, 3>;

void PlaceSprite(const ToolStep& step, const Position& pos) {
    Sprite* sprite = step.editor.active_sprite;
    const SpriteCookie* cookie = CookieOf(sprite);
    if (!cookie) return;
    Random& random = step.editor.random;
    // An animation past the end is held at the last one: 7 of 4 becomes 3. The sprite must have at
    // least one.
    const int anim = cookie->rand_anim ? random.Next() % sprite->anims : std::clamp(cookie->anim, 0, sprite->anims - 1);
    // Unlike the animation, a frame past the end wraps round: 7 in a length of 5 becomes 2. A
    // negative one counts as 0.
    const int frame = (cookie->rand_frame ? random.Next() : std::max(cookie->frame, 0)) % sprite->anim[anim].length;
    const float yaw = cookie->rand_yaw ? static_cast<float>(random.Next() % kFullTurnDegrees) : cookie->yaw;
    if (IsFreshPress(step)) {
        URDO_Create(world, sprite, kPlacedInstFlags, pos.data(), yaw, anim, frame, cookie->reps.data(), kNoStoryId);
        FinishPlacing(step);
    } else {
        step.frame.sprite_ghost = {sprite, pos, yaw, anim, frame};
    }
}

void PlaceActiveItem(const ToolStep& step, const Position& pos) {
    if (IsFreshPress(step)) {
        PlaceItem(GetActiveItemProto(step.editor), 1, pos.data(), 0);
        FinishPlacing(step);
    } else if (step.editor.item_preview_sprite) {
        step.frame.sprite_ghost = {step.editor.item_preview_sprite, pos, 0, 0, 0};
    }
}

bool IsOfKind(const Inst* inst, EditMode tool) {
    if (tool == EditMode::kItem) return GetInstItem(inst, nullptr, nullptr);
    return GetInstSprite(inst, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// An empty Spread is all zeros, so the random parts drop out and only the fixed angles of the
// cookie remain.
Matrix MeshOrientation(const MeshCookie& cookie) { return Orientation(cookie, {}); }

void UseMeshTool(const ToolStep& step, const Aim& aim) {
    if (step.input.keys.ctrl || step.input.keys.shift)
        PickOrDeleteInst(step, aim);
    else
        PlaceMesh(step, aim);
}

void UseSpriteOrItemTool(const ToolStep& step, const Aim& aim) {
    // Once the press has acted, there is neither a ghost nor a hovered instance while `inst_added`
    // stays set.
    if (step.editor.inst_added) return;
    const EditMode tool = step.editor.edit_mode;
    Vec3 point = aim.point;
    step.frame.hover = PickAbove(aim.ray, point);
    Position pos;
    StoreVec3(point, pos.data());

    if (step.input.keys.ctrl) {
        // An instance of another kind counts as a miss, so the sprite tool cannot delete an item,
        // nor the item tool a plain mesh.
        const bool hit = IsOfKind(step.frame.hover, tool);
        ReportPick(hit);
        if (hit && IsFreshPress(step)) DeleteHovered(step);
    } else if (tool == EditMode::kSprite) {
        PlaceSprite(step, pos);
    } else {
        PlaceActiveItem(step, pos);
    }
}

void PlaceItem(const ItemProto* proto, int count, const float pos[3], float yaw) {
    // No map is loaded with an item that cannot be shown, so none is made with one.
    if (!proto || !proto->sprite_3d || !proto->sprite_2d) return;
    const auto make = [&](Item::Purpose purpose) {
        Item* item = CreateItem();
        *item = {.proto = proto, .count = count, .purpose = purpose};
        return item;
    };
    // An item exists twice, each with an Item and an instance of its own: the original for
    // editing, which goes through the journal, and a live copy.
    Item* original = make(Item::EDIT);
    original->inst = URDO_Create(world, original, kPlacedInstFlags, pos, yaw, kNoStoryId);
    Item* copy = make(Item::WORLD);
    // Made with CreateInst and not URDO_Create, so the live copy adds no step of its own to the
    // journal.
    copy->inst = CreateInst(world, copy, kLiveInstFlags, pos, yaw, kNoStoryId);
}
