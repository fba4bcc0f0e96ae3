/*
 * Each frame runs in a fixed order: StepView bounds the brush settings, moves the camera, builds
 * the view matrix, and lets the pointer act through that matrix. ApplyPointer either carries on a
 * running stroke or lets UseTool choose a tool from the edit mode, the keys and the ground under
 * the pointer. The tools write their previews into the same ViewFrame that StepView returns. The
 * clip planes come last, since they depend on the brush preview that the tools leave behind.
 */
#include "editor/tools/view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/matrix.h"
#include "base/numeric.h"
#include "editor/tools/internal/tool_step.h"
#include "editor/tools/urdo.h"

namespace {

/// The planes lie this far from the middle of the view, whose edges are at 1.
constexpr double kClipExtent = 0.9;
/// The strength of the probe's overlay while the pointer is choosing a height for it.
constexpr float kProbingStrength = 0.5f;

// On a miss the patch is null and the point is merely the ray's origin, so callers must test the
// patch before they use the point.
Aim TakeAim(const ToolStep& step) {
    const PickRay ray = RayThroughPointer(step.frame.tm, step.input);
    double hit[3], normal[3];
    Patch* patch = HitTerrain(terrain, ray.origin, ray.dir, hit, normal);
    if (!patch) return {ray, nullptr, LoadVec3(ray.origin)};
    // Dividing x and y gives the same direction as multiplying z by HEIGHT_SCALE: the normal of
    // the surface with its heights divided by that scale.
    const Vec3 upward = {normal[0] / HEIGHT_SCALE, normal[1] / HEIGHT_SCALE, normal[2]};
    return {ray, patch, LoadVec3(hit), upward / Length(upward)};
}

/// Highlights the square of the grid with sides of `size` that holds `point`.
void HighlightSquare(const ToolStep& step, Vec3 point, int size, float kind) {
    // Rounding down keeps the grid even below zero: with a size of 4, -1 gives -4, where
    // truncation would give 0.
    const auto corner = [&](double at) { return static_cast<float>(size * std::floor(at / size)); };
    step.frame.qd = {corner(point.x), corner(point.y), kind};
}

/// The index, row by row, of the aimed patch's cell with sides of `size` that holds the aimed point.
int CellIndex(const Aim& aim, int size) {
    int x, y;
    GetTerrainPatch(terrain, aim.patch, &x, &y);
    const int cells = VISUAL_CELLS / size;
    // A hit may lie on the patch's far border.
    const auto cell = [&](double within) { return std::clamp(FloorToInt(within / size), 0, cells - 1); };
    // Row times row length, plus column: with 4 cells to a side, row 2 and column 1 give 9. A hit
    // on the far border would give column 4, which the clamp makes 3.
    return cell(aim.point.y - y * VISUAL_CELLS) * cells + cell(aim.point.x - x * VISUAL_CELLS);
}

void ProbeHeight(const ToolStep& step, const Aim& aim) {
    const int height = Saturate<uint16_t>(std::round(aim.point.z));
    step.frame.pr.height = static_cast<float>(height);
    step.frame.pr.strength = kProbingStrength;
    // The probe follows the pointer for as long as the button is held.
    if (step.input.pointer.left) probe_z = height;
}

void FlipDiagonal(const ToolStep& step, const Aim& aim) {
    if (!step.input.pointer.left) return HighlightSquare(step, aim.point, kHeightCellSize, kHighlightHeightCell);
    // One press flips one diagonal. Without this latch a held button would flip it back and forth
    // every frame; ApplyPointer clears it on release.
    if (std::exchange(step.editor.diag_flipped, true)) return;
    URDO_Diag(aim.patch);
    // The shift binds tighter than the XOR, so cell 5 toggles bit 5 alone. The journal has to read
    // the old bits before this line.
    SetTerrainDiag(aim.patch, GetTerrainDiag(aim.patch) ^ 1 << CellIndex(aim, kHeightCellSize));
}

// Only the editor's settings change here, not the map, so nothing is recorded.
void ProbeMaterial(const ToolStep& step, const Aim& aim) {
    if (!step.input.pointer.left) return HighlightSquare(step, aim.point, 1, kHighlightVisualCell);
    const uint16_t cell = GetTerrainVisualMap(aim.patch)[CellIndex(aim, 1)];
    if (step.editor.edit_mode == EditMode::kMaterialId)
        step.editor.active_material = cell & kVisualMaterialMask;
    else
        step.editor.active_elev = (cell & kVisualElevatedBit) != 0;
}

void UseTerrainTool(const ToolStep& step, const Aim& aim) {
    const Modifiers& keys = step.input.keys;
    const bool sculpts = step.editor.edit_mode == EditMode::kSculpt;
    // Both keys must be tested before ctrl alone, which would otherwise catch this case too.
    if (keys.ctrl && keys.shift)
        ProbeHeight(step, aim);
    else if (keys.ctrl)
        (sculpts ? FlipDiagonal : ProbeMaterial)(step, aim);
    else
        (sculpts ? UseSculptBrush : UsePaintBrush)(step, {aim.point.x, aim.point.y});
}

void RemovePatches(const ToolStep& step, const Aim& aim) {
    if (step.input.pointer.left)
        BeginPatchDrag(step, Creating::kRemove, {aim.point.x, aim.point.y});
    else
        HighlightSquare(step, aim.point, VISUAL_CELLS, kHighlightPatch);
}

/// New patches lie at the probe's height.
void AddPatches(const ToolStep& step, const PickRay& ray) {
    // Solves origin.z + along * dir.z = probe_z. From height 100 with a dir.z of -2, a probe at 20
    // gives 40.
    const double along = (probe_z - ray.origin[2]) / ray.dir[2];
    const GroundPoint point = {ray.origin[0] + along * ray.dir[0], ray.origin[1] + along * ray.dir[1]};
    if (step.input.pointer.left)
        BeginPatchDrag(step, Creating::kAdd, point);
    else
        step.frame.patch_ghost = PlaceOf(point);
}

void UseTool(const ToolStep& step) {
    const Modifiers& keys = step.input.keys;
    const EditMode tool = step.editor.edit_mode;
    const Aim aim = TakeAim(step);
    // An instance can be picked where no ground lies behind it.
    const bool picks_inst = tool == EditMode::kMesh && (keys.ctrl || keys.shift);

    // With alt, the ground under the pointer decides: a patch there is removed, and empty space is
    // filled.
    if (!aim.patch && !picks_inst) {
        if (keys.alt) AddPatches(step, aim.ray);
    } else if (keys.alt) {
        RemovePatches(step, aim);
    } else if (tool == EditMode::kMesh) {
        // The aim may have no patch here, when ctrl or shift is held.
        UseMeshTool(step, aim);
    } else if (tool == EditMode::kSprite || tool == EditMode::kItem) {
        UseSpriteOrItemTool(step, aim);
    } else {
        // The aim always has a patch here, which CellIndex relies on.
        UseTerrainTool(step, aim);
    }
}

void ApplyPointer(const ToolStep& step) {
    Editor& editor = step.editor;
    const Pointer& pointer = step.input.pointer;
    const bool in_view = editor.mouse.mouse_in && !step.input.ui_wants_mouse;
    // Done even outside the view, so that a release there also readies the next press.
    if (!pointer.left) editor.diag_flipped = editor.inst_added = false;

    if (!editor.stroke.IsRunning()) {
        if (in_view) UseTool(step);
    } else if (in_view) {
        ContinueStroke(step, pointer.at);
    } else if (!pointer.left) {
        ContinueStroke(step, editor.stroke.pixel);  // It paused where it left the view, and there it ends.
    }
}

void AdjustBrushPreview(const ToolStep& step) {
    const Editor& editor = step.editor;
    BrushPreview& brush = step.frame.br;
    if (editor.camera_drag.spinning || editor.camera_drag.panning) brush.mode = kBrushHidden;
    // The negative radius marks the blurring brush, and makes SetClipPlanes count no lift for it.
    if (editor.edit_mode == EditMode::kSculpt && step.input.keys.left_shift) brush.radius = -brush.radius;
}

/// The brush's preview may lift ground into the view from below it, or lower it from above: the planes make room.
void SetClipPlanes(ViewFrame& frame) {
    constexpr int kScreenYPerHeight = 9;  // An index into the view matrix.
    // A lift of 0.3 moves the lower plane from 0.9 to 1.2 and leaves the upper one alone; -0.3
    // does the reverse. A hidden brush has mode 0 and so no lift.
    const double lift = std::max(frame.br.radius, 0.0f) * frame.br.mode * HEIGHT_SCALE * frame.tm[kScreenYPerHeight];
    const double planes[kViewPlanes][4] = {
        {1, 0, 0, kClipExtent},
        {-1, 0, 0, kClipExtent},
        {0, 1, 0, kClipExtent + std::max(lift, 0.0)},
        {0, -1, 0, kClipExtent - std::min(lift, 0.0)},
    };
    // The transposed matrix carries a plane from view space to world space, so world points can be
    // tested without being transformed.
    for (int i = 0; i < kViewPlanes; ++i) TransposeProduct(frame.tm.data(), planes[i], frame.planes[i]);
}

const char* DescribeTerrainClick(const Editor& editor, EditMode tool, Modifiers keys) {
    // A paint stroke that is under way goes on when ctrl is pressed, so its label stays.
    if (keys.ctrl && editor.stroke.painting == Painting::kNone) {
        if (keys.shift) return "HEIGHT PROBE";
        if (tool == EditMode::kSculpt) return "DIAGONAL FLIP";
        return tool == EditMode::kMaterialId ? "MAT-id PROBE" : "MAT-elev PROBE";
    }
    if (tool != EditMode::kSculpt) return !editor.br_limit ? "PAINT" : keys.shift ? "PAINT BELOW" : "PAINT ABOVE";
    if (keys.shift) return editor.br_alpha < 0 ? "SHARPENING" : "BLURRING";
    return editor.br_alpha < 0 ? "DESCENT" : "ASCENT";
}

}  // namespace

std::optional<PatchPlace> PlaceOf(GroundPoint point) {
    const double x = std::floor(point.x / VISUAL_CELLS), y = std::floor(point.y / VISUAL_CELLS);
    // Tested before the conversion to int, since a nearly level ray can meet the probe's height
    // very far away.
    if (std::max(std::abs(x), std::abs(y)) > kMaxPatchCoordinate) return std::nullopt;
    return PatchPlace{Saturate(x), Saturate(y)};
}

ViewFrame StepView(Editor& editor, const ViewInput& input) {
    // The panels may have set any value, and the frame copies the radius below.
    editor.br_radius = std::clamp(editor.br_radius, kMinBrushRadius, kMaxBrushRadius);
    editor.br_alpha = std::clamp(editor.br_alpha, -kMaxBrushAlpha, kMaxBrushAlpha);
    MoveCamera(editor, input);
    FollowTarget(editor.merge);

    ViewFrame frame = {
        .tm = ViewMatrix(editor, input.width, input.height),
        .br = {.radius = editor.br_radius, .mode = kBrushHidden},
        .qd = {.kind = kHighlightNone},
        .pr = {.height = static_cast<float>(probe_z), .strength = 1, .limit = editor.br_limit ? editor.br_alpha : 0},
    };
    const ToolStep step = {editor, input, frame};
    ApplyPointer(step);
    AdjustBrushPreview(step);
    SetClipPlanes(frame);
    // The matrix is already built, so what this changes in the editor shows from the next frame
    // on.
    SpinCamera(editor);
    return frame;
}

const char* DescribeClick(const Editor& editor, EditMode tool, Modifiers keys) {
    const bool places = tool == EditMode::kMesh || tool == EditMode::kSprite || tool == EditMode::kItem;
    if (!places) return DescribeTerrainClick(editor, tool, keys);
    // Alt is tested before ctrl, as in UseTool.
    if (keys.alt) return "ADD/REMOVE TILES";
    if (tool == EditMode::kMesh) return keys.ctrl ? "DELETE MESH" : "INSERT MESH";
    return keys.ctrl ? "DELETE SPRITE" : "INSERT SPRITE";
}
