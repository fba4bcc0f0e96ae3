// The passes of the 3D view. Its depth is the height, so the greater one wins.
#include <cmath>

#include "base/matrix.h"
#include "editor/render/internal/passes.h"
#include "platform/gl/texture.h"

namespace {

void UploadChangedMaterials(const RenderContext& context, Editor& editor) {
    for (int i = 0; i < kMaterialCount; ++i) {
        if (!editor.changed_materials[i]) continue;
        // Material i is row i of the texture, so one edited material costs the upload of one row.
        UploadTexels(context.mat_tex, 0, i, kMaterialTexels, 1, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, &editor.mat[i]);
    }
    editor.changed_materials.reset();
}

/// In a day the sun goes once round a great circle, whose top is its place at noon.
std::array<float, 4> Light(const Editor& editor) {
    constexpr double kNoon = 12, kDegreesPerHour = 15;
    const double yaw = editor.lit_yaw * kRadiansPerDegree, pitch = editor.lit_pitch * kRadiansPerDegree;
    // The axis is at right angles to the noon direction and has length 1. At a time of 18 the turn
    // is (18 - 12) * 15 = 90 degrees and the sun stands on the horizon; at 0 it is opposite its
    // place at noon.
    const double noon[] = {std::sin(yaw) * std::cos(pitch), -std::cos(yaw) * std::cos(pitch), std::sin(pitch), 0};
    const double axis[] = {std::sin(yaw) * std::sin(pitch), -std::cos(yaw) * std::sin(pitch), -std::cos(pitch)};
    Matrix turn;
    Rotation(axis, (editor.lit_time - kNoon) * kDegreesPerHour * kRadiansPerDegree, turn.data());

    std::array<float, 4> light;
    Product(turn.data(), noon, light.data());
    // Product writes all four elements, so the ambience goes in after it.
    light.back() = editor.ambience;
    return light;
}

void ClearView(int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(0.45f, 0.55f, 0.6f, 1);
    // With GL_GEQUAL 0 is the depth that everything beats. The previews leave 1 behind, which
    // would hide the whole view.
    glClearDepth(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void DrawInstances(RenderContext& context, const Editor& editor, const ViewFrame& frame) {
    constexpr QueryWorldCB kCallbacks = {RenderContext::RenderMesh, RenderContext::RenderSprite};
    BeginMeshes(context, editor, frame.tm, kOwnColors);
    QueryWorld(world, kViewPlanes, frame.planes, &kCallbacks, &context);

    if (const Merge& merge = editor.merge; merge._world) {
        // The merge's offset counts patches, and the shift is in world units.
        context.shift = {static_cast<double>(merge.dx) * VISUAL_CELLS, static_cast<double>(merge.dy) * VISUAL_CELLS};
        // No planes are passed: the query sees the instances at their unshifted places, where the
        // planes of the view would cull the wrong ones.
        QueryWorld(merge._world.get(), 0, nullptr, &kCallbacks, &context);
        // The shift must not carry over to the ghosts below or to the next frame's instances.
        context.shift = {};
    }
    if (const auto& ghost = frame.mesh_ghost) RenderContext::RenderMesh(ghost->mesh, ghost->tm.data(), &context);
    if (const auto& ghost = frame.sprite_ghost)
        DrawBillboard(context, ghost->sprite, ghost->pos.data(), ghost->yaw, ghost->anim, ghost->frame);
    EndMeshes(context);
}

/// The edges of the mesh under the pointer, bolder when a click would delete it.
void DrawHoverOutline(RenderContext& context, const Editor& editor, const ViewFrame& frame, bool bold) {
    constexpr MeshColors kRed = {.diffuse = {0, 0, 0, 1}, .ambient = {1, 0, 0, 1}};
    Matrix tm;
    // Leaving here, before any state is changed, means there is nothing to restore.
    if (!GetInstTM(frame.hover, tm.data())) return;

    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_POLYGON_OFFSET_LINE);
    // The factor adds the depth slope of a face to its edges. As the greater depth wins, the edges
    // of tilted faces come out in front of the same faces drawn filled.
    glPolygonOffset(1, -1);
    glLineWidth(bold ? 3 : 1);

    BeginMeshes(context, editor, frame.tm, kRed);
    RenderContext::RenderMesh(GetInstMesh(frame.hover), tm.data(), &context);
    EndMeshes(context);

    // This state outlives the call, and the passes after it expect filled polygons and thin lines.
    glLineWidth(1);
    glPolygonOffset(0, 0);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

}  // namespace

void DrawView(Editor& editor, const ViewInput& input, const ViewFrame& frame) {
    RenderContext& context = render_context;
    // The materials go up before any pass, so that an edit shows in the same frame.
    UploadChangedMaterials(context, editor);
    context.global_lt = Light(editor);
    // The instance pass has nothing but the context to learn the hovered instance from, so this is
    // set before it.
    context.hover = frame.hover;
    ClearView(input.width, input.height);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    DrawTerrain(context, editor, frame);

    glEnable(GL_DEPTH_CLAMP);  // A mesh may reach below the lowest ground, and above the highest.
    DrawInstances(context, editor, frame);
    DrawHoverOutline(context, editor, frame, input.keys.ctrl);
    glDisable(GL_DEPTH_CLAMP);
    // The patch ghost comes after this, so that its lines are not tested against the terrain's
    // depth.
    glDisable(GL_DEPTH_TEST);

    if (frame.patch_ghost) DrawPatchGhost(context.line, frame.tm, *frame.patch_ghost);
}
