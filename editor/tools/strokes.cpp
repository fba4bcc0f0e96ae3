/*
 * Turns motion of the pointer with the left button held into changes of the terrain. A press opens
 * a URDO group and fills the editor's Stroke; ContinueStroke then carries the ground point along,
 * hands each step to sculpting, painting or patch dragging, and stores where it got to; the
 * release ends in EndStroke, which closes the group. Without a press the brushes only fill in the
 * frame's preview.
 */
#include "editor/tools/strokes.h"

#include <algorithm>
#include <cmath>

#include "editor/tools/internal/tool_step.h"
#include "editor/tools/urdo.h"

namespace {

/// Zoomed far out, one jump of the mouse can span millions of stamps. The way beyond this many is left as it is.
constexpr int kMaxStampsPerFrame = 10'000;

// One of `painting` and `creating` must differ from kNone. Otherwise the stroke would not count as
// running, and EndStroke would leave the group open.
void BeginStroke(const ToolStep& step, Painting painting, Creating creating, GroundPoint point) {
    URDO_Open();
    step.editor.stroke = {painting, creating, step.input.pointer.at, point};
}

void ShowBrush(const ToolStep& step, GroundPoint point, double radius, double mode) {
    step.frame.br = {static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(radius),
                     static_cast<float>(mode)};
}

void Stamp(const ToolStep& step, GroundPoint point, double alpha) {
    Editor& editor = step.editor;
    // The probe height limits the brush only while `br_limit` is on.
    const HeightBrush brush = {point, editor.br_radius, alpha, editor.br_limit ? std::optional(probe_z) : std::nullopt};
    if (step.input.keys.left_shift)
        BlurStamp(terrain, brush, editor.gather);
    else
        SculptStamp(terrain, brush);
}

/// Stamps at every half radius of the way, so that a fast stroke moves as much ground as a slow one. What is left over
/// makes a weaker stamp: a preview while the button is down, and a real one at the release.
void SculptAlong(const ToolStep& step, GroundPoint from, GroundPoint to) {
    const Editor& editor = step.editor;
    // Kept in the stroke, so the spacing carries over from one frame to the next.
    double& since_stamp = step.editor.stroke.paint_dist;
    const double spacing = editor.br_radius / 2.0;
    const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);

    // The radius may have shrunk since the last frame.
    double along = std::max(spacing - since_stamp, 0.0);
    // Example: radius 8 gives a spacing of 4. With 3 units gone since the last stamp and 10 to go,
    // stamps fall at 1, 5 and 9. A pointer at rest has length 0, so the loop does not run and
    // nothing is divided by it.
    for (int stamps = 0; along < length && stamps < kMaxStampsPerFrame; ++stamps, along += spacing)
        Stamp(step, {from.x + along / length * dx, from.y + along / length * dy}, editor.br_alpha);
    // In that example `along` ends at 13, which leaves 10 - 13 + 4 = 1 unit since the last stamp.
    // The minimum matters when the cap on stamps ended the loop early, as the rest of the way
    // would otherwise count.
    since_stamp = std::min(length - along + spacing, spacing);

    const double share = since_stamp / spacing;
    // The share is squared, so a short remainder counts for little: 1 unit of a spacing of 4 gives
    // a sixteenth of `br_alpha`.
    const double alpha = editor.br_alpha * share * share;
    if (step.input.pointer.left)
        ShowBrush(step, to, editor.br_radius, alpha);
    else
        Stamp(step, to, alpha);
}

PaintSide SideToPaint(const ToolStep& step) {
    if (!step.editor.br_limit) return PaintSide::kBoth;
    return step.input.keys.shift ? PaintSide::kBelow : PaintSide::kAbove;
}

void Paint(const ToolStep& step, GroundPoint point) {
    const Editor& editor = step.editor;
    const bool paints_id = editor.stroke.painting == Painting::kMaterialId;
    // Only the bits under `mask` are meant to change, so painting an id leaves the elevation alone
    // and the other way round. An `active_elev` of 0 clears the elevation bit.
    const int bits = paints_id ? editor.active_material : editor.active_elev * kVisualElevatedBit;
    MaterialStamp(terrain, {.mode = SideToPaint(step),
                            .probe = static_cast<double>(probe_z),
                            .radius = editor.br_radius / 2.0,
                            .centre = point,
                            .mask = paints_id ? kVisualMaterialMask : kVisualElevatedBit,
                            .bits = static_cast<uint16_t>(bits)});
}

void DragOverPatch(Creating creating, GroundPoint point) {
    const auto place = PlaceOf(point);
    if (!place) return;
    Patch* patch = GetTerrainPatch(terrain, place->x, place->y);
    // Acts only where there is something to remove or room to add, so a drag can pass over the
    // same place in many frames.
    if (creating == Creating::kRemove && patch) URDO_Delete(terrain, patch);
    if (creating == Creating::kAdd && !patch) URDO_Create(terrain, place->x, place->y, probe_z);
}

}  // namespace

void UseSculptBrush(const ToolStep& step, GroundPoint point) {
    if (!step.input.pointer.left) return ShowBrush(step, point, step.editor.br_radius, step.editor.br_alpha);
    // The stroke has to begin before the first stamp, so that the stamp falls into its group.
    BeginStroke(step, Painting::kSculpt, Creating::kNone, point);
    Stamp(step, point, step.editor.br_alpha);
}

void UsePaintBrush(const ToolStep& step, GroundPoint point) {
    const bool paints_id = step.editor.edit_mode == EditMode::kMaterialId;
    if (step.input.pointer.left) {
        BeginStroke(step, paints_id ? Painting::kMaterialId : Painting::kMaterialElev, Creating::kNone, point);
        Paint(step, point);
    } else {
        // The radius is halved to match the one that Paint hands to MaterialStamp.
        ShowBrush(step, point, step.editor.br_radius / 2.0, paints_id ? kBrushMaterialId : kBrushMaterialElev);
        step.frame.pr.limit = static_cast<float>(SideToPaint(step));
    }
}

void BeginPatchDrag(const ToolStep& step, Creating creating, GroundPoint point) {
    BeginStroke(step, Painting::kNone, creating, point);
    DragOverPatch(creating, point);  // By the next frame the pointer may have left this place.
}

void ContinueStroke(const ToolStep& step, Pixel to) {
    Stroke& stroke = step.editor.stroke;
    // The point is carried on from the last step by the motion in pixels, not aimed at the ground
    // anew.
    const GroundPoint motion = GroundMotion(step.editor, stroke.pixel, to);
    const GroundPoint point = {stroke.point.x + motion.x, stroke.point.y + motion.y};

    // Sculpting runs even when the pointer rests, because it refreshes the preview and makes the
    // final stamp at the release. Painting the same place again would add nothing, so it waits for
    // a move.
    if (stroke.creating != Creating::kNone)
        DragOverPatch(stroke.creating, point);
    else if (stroke.painting == Painting::kSculpt)
        SculptAlong(step, stroke.point, point);
    else if (to != stroke.pixel)
        Paint(step, point);

    stroke.pixel = to;
    stroke.point = point;
    // The release is handled after the step, so the last piece of the way still belongs to the
    // group.
    if (!step.input.pointer.left) EndStroke(stroke);
}

void EndStroke(Stroke& stroke) {
    // The check lets callers such as MergeCommit end a stroke without knowing whether one is
    // running, and keeps URDO_Close paired with the URDO_Open of BeginStroke.
    if (stroke.IsRunning()) URDO_Close();
    stroke = {};
}
