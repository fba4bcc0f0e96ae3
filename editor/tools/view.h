// One frame of the 3D view: StepView moves the camera, applies the active tool to the map through the journal, and
// returns what there is to draw.
//
//     DrainMouseQueue(editor.mouse);
//     ...                                    // The panels, which may undo, load or change any setting.
//     const ViewFrame frame = StepView(editor, {editor.mouse.pointer, keys, ui_wants_mouse, width, height});
//     ...                                    // Draw `frame`. Its pointers last until the map is changed again.
#pragma once

#include <array>
#include <optional>

#include "editor/tools/editor.h"
#include "editor/tools/input.h"

constexpr int kViewPlanes = 4;

/// The modes of a brush preview. Any other is a sculpting brush, and its strength.
constexpr float kBrushHidden = 0;
constexpr float kBrushMaterialId = 2;
constexpr float kBrushMaterialElev = 4;

/// The kinds of highlight.
constexpr float kHighlightPatch = -1;
constexpr float kHighlightNone = 0;
constexpr float kHighlightHeightCell = 1;
constexpr float kHighlightVisualCell = 2;

struct BrushPreview {
    float x, y;
    float radius;  ///< Negative for the blurring brush.
    float mode;
};

struct Highlight {
    float x, y;  ///< The low corner of the cell or patch, in world units.
    float kind;
};

struct ProbePreview {
    float height;
    float strength;  ///< Of its tint and its contour line.
    float limit;     ///< 0 when the brush ignores the probe. Otherwise the sign says which way the brush works.
};

struct PatchPlace {
    int x, y;  ///< In patches, within kMaxPatchCoordinate.
};

struct MeshGhost {
    Mesh* mesh;
    Matrix tm;
};

/// A sprite or an item. `anim` and `frame` exist in `sprite`.
struct SpriteGhost {
    Sprite* sprite;
    std::array<float, 3> pos;
    float yaw;
    int anim, frame;
};

struct ViewFrame {
    Matrix tm;                      ///< The view matrix.
    double planes[kViewPlanes][4];  ///< In world space, for QueryTerrain and QueryWorld.
    BrushPreview br;
    Highlight qd;
    ProbePreview pr;
    Inst* hover = nullptr;  ///< The instance under the pointer, for the tools that look for one.

    // What a click would add
    std::optional<PatchPlace> patch_ghost;
    std::optional<MeshGhost> mesh_ghost;
    std::optional<SpriteGhost> sprite_ghost;
};

/// Also brings the camera's and the brush's settings into their ranges, and moves the merge preview to the target.
ViewFrame StepView(Editor& editor, const ViewInput& input);

/// What a click with `tool` would do now, as its tab shows it: "ASCENT", "DELETE MESH" and so on.
const char* DescribeClick(const Editor& editor, EditMode tool, Modifiers keys);

/// The turn and the tilt that placing gives a mesh, without their random spreads.
Matrix MeshOrientation(const MeshCookie& cookie);
