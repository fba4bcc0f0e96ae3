// EDIT: undo and redo, and a tab for each tool.
#include <cstdint>

#include "editor/panels/internal/panels.h"
#include "editor/panels/internal/widgets.h"
#include "editor/tools/urdo.h"
#include "editor/tools/view.h"
#include "engine/sprite/sprite.h"

namespace {

constexpr float kMinSculptRadius = 5;  ///< World units.
constexpr int kMaxRepetitions = 50;

/// True on a click, and in every frame once the button has been held for a moment. Leaves the line open.
bool JournalButton(const char* label, bool enabled) {
    // Seconds, the unit in which the library counts MouseDownDuration. A press shorter than this
    // acts once, on its release; a longer one acts again in every frame.
    constexpr float kHoldSeconds = 0.25f;
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button(label, {1.5f * ImGui::GetFrameHeight(), 0});
    // IsItemActive speaks of the item submitted last, so this has to follow the button directly.
    // The duration is negative while the mouse button is up, which keeps the comparison false.
    const bool held = ImGui::IsItemActive() && ImGui::GetIO().MouseDownDuration[ImGuiMouseButton_Left] > kHoldSeconds;
    ImGui::EndDisabled();
    ImGui::SameLine();
    // A button held until its history runs out may still count as active. Testing `enabled` as
    // well keeps the caller from asking for a step that does not exist.
    return enabled && (clicked || held);
}

void ShowJournal(Editor& editor) {
    // Each button asks the journal again just before it is drawn, so an undo made by one is
    // already reflected in whether the next ones are enabled.
    if (JournalButton("<<", URDO_CanUndo())) URDO_Undo(kUndoAction);
    if (JournalButton("<", URDO_CanUndo())) URDO_Undo(kUndoStep);
    if (JournalButton(">", URDO_CanRedo())) URDO_Redo(kUndoStep);
    if (JournalButton(">>", URDO_CanRedo())) URDO_Redo(kUndoAction);

    ImGui::BeginDisabled(!URDO_CanUndo() && !URDO_CanRedo());
    if (ImGui::Button("PURGE")) PurgeHistory(editor);
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::Text("%zu BYTES", static_cast<size_t>(URDO_Bytes()));
}

// Continues the line of the item before it, so it must be called right after the control it
// explains. The text goes through "%s", so a percent sign in it is harmless.
void Hint(const char* text) {
    ImGui::SameLine();
    ImGui::TextDisabled("%s", text);
}

void ShowHeightLimit(Editor& editor) {
    ImGui::Checkbox("BRUSH HEIGHT LIMIT", &editor.br_limit);
    // `probe_z` is a global, not a field of the editor: the sculpting and both material tabs show
    // and step the same limit, within 0..65535.
    Stepper("##probe_left", "##probe_right", probe_z, UINT16_MAX);
    ImGui::Text("%d", probe_z);
    Hint("ctrl+shift to probe");
}

void ShowPaintLimit(Editor& editor) {
    // Lands beside whatever the calling tab drew last: the MAT-id number or the ELEVATED box.
    Hint("ctrl to probe");
    ShowHeightLimit(editor);
    ImGui::TextDisabled("press shift to paint below limit");
}

void ShowSculptTab(Editor& editor) {
    // The material tabs set the same `br_radius` within limits of their own, so a size chosen in
    // one tab carries over to the others. A slider does not pull in a value that was already
    // outside its range.
    Slider("BRUSH RADIUS", editor.br_radius, kMinSculptRadius, kMaxBrushRadius);
    Slider("BRUSH ALPHA", editor.br_alpha, -kMaxBrushAlpha, kMaxBrushAlpha);
    ShowHeightLimit(editor);
}

void ShowMaterialIdTab(Editor& editor) {
    Slider("BRUSH DIAMETER", editor.br_radius, kMinBrushRadius, kMaxBrushRadius);
    Stepper("##matid_left", "##matid_right", editor.active_material, kMaterialCount - 1);
    ImGui::Text("MAT-id 0x%02X (%d)", editor.active_material, editor.active_material);
    ShowPaintLimit(editor);
}

void ShowMaterialElevTab(Editor& editor) {
    Slider("BRUSH DIAMETER", editor.br_radius, kMinBrushRadius, kMaxBrushRadius);
    // The checkbox writes through a bool pointer, so the setting passes through a local and is
    // stored only on a click. Until then any nonzero value shows as ticked and stays as it is.
    bool elevated = editor.active_elev;
    if (ImGui::Checkbox("ELEVATED", &elevated)) editor.active_elev = elevated;
    ShowPaintLimit(editor);
}

void ShowMeshTab(Editor& editor) {
    // The sliders write straight into the cookie of the active mesh, so another mesh brings its
    // own settings. Without a cookie the tab stays empty.
    MeshCookie* cookie = CookieOf(editor.active_mesh);
    if (!cookie) return;
    Sliders("ScaleValue", cookie->ScaleValue, -5, 5);
    Sliders("ScaleRand", cookie->ScaleRand, 0, 1);
    ImGui::Separator();
    Slider("RotateLocZValue", cookie->RotateLocZValue, -180, 180);
    Slider("RotateLocZRand", cookie->RotateLocZRand, 0, 1);
    ImGui::Separator();
    Sliders("RotateXYValue", cookie->RotateXYValue, -180, 180);
    Sliders("RotateXYRand", cookie->RotateXYRand, 0, 1);
    ImGui::Separator();
    ImGui::Separator();
    Slider("RotateAlign", cookie->RotateAlign, 0, 1);
}

void ShowSpriteTab(Editor& editor) {
    const Sprite* sprite = editor.active_sprite;
    SpriteCookie* cookie = CookieOf(sprite);
    // Must come before the sliders, which read `sprite` and `cookie` without further checks.
    if (!cookie) return;
    Slider("Animation", cookie->anim, 0, sprite->anims - 1);
    Slider("Rotate", cookie->yaw, 0, 360);
    // Placed after the Animation slider because its range depends on that choice: an animation of
    // 8 frames allows 0..7, already in the frame in which it is picked.
    Slider("Still Frame", cookie->frame, 0, sprite->anim[cookie->anim].length - 1);
    ImGui::Separator();
    // `reps` is walked in step with the labels below, so it needs at least four entries, in
    // exactly that order.
    int* rep = cookie->reps.data();
    for (const char* label : {"RepFirst", "RepForward", "RepLast", "RepBackward"})
        Slider(label, *rep++, 0, kMaxRepetitions);
    ImGui::Separator();
    ImGui::Checkbox("Rand Animation", &cookie->rand_anim);
    ImGui::SameLine();
    ImGui::Checkbox("Rand Frame", &cookie->rand_frame);
    ImGui::SameLine();
    ImGui::Checkbox("Rand Rotate", &cookie->rand_yaw);
}

void ShowItemTab(Editor& editor) {
    // Filled once, when the tab is first shown, which IsOffered puts off until `item_proto_lib` is
    // set. Only pointers are kept, so the names must live as long as the program shows them, and
    // items added later do not appear.
    static const std::vector<const char*> names = ListItemNames();
    if (ImGui::Button("RESET items")) ResetItemInsts(world);
    ImGui::ListBox("Item", &editor.active_item, names.data(), names.size());
    ShowActiveItem(editor);
}

// One row per tab. ShowTools walks the rows and calls `show_settings` for the selected one only.
struct Tool {
    const char* title;
    EditMode mode;
    const char* purpose;  ///< Null for the tools that place instances, which show the last query's counters instead.
    void (*show_settings)(Editor& editor);
};

// Tabs appear in this order. A new tool needs a row here, and a case in IsOffered if it cannot
// work without something being loaded or chosen.
constexpr Tool kTools[] = {
    {"SCULPT", EditMode::kSculpt, "Sculpting modifies terrain height map \n ", ShowSculptTab},
    {"MAT-id", EditMode::kMaterialId, "Material channel selects which material \ndefinition should be used (0-255)",
     ShowMaterialIdTab},
    {"MAT-elev", EditMode::kMaterialElev,
     "Material elevation selects which ramp to use (1 of 4)\ndepending on vertical elevation change:\n"
     "(0/1:top,1/1:upper,1/0:lower,0/0:bottom)",
     ShowMaterialElevTab},
    {"MESH", EditMode::kMesh, nullptr, ShowMeshTab},
    {"SPRITE", EditMode::kSprite, nullptr, ShowSpriteTab},
    {"ITEM", EditMode::kItem, nullptr, ShowItemTab},
};

// The pointers are returned as bool: a placing tool has no tab while there is nothing for it to
// place. The terrain tools fall to the default and are always there.
bool IsOffered(const Editor& editor, EditMode mode) {
    switch (mode) {
        case EditMode::kMesh: return editor.active_mesh;
        case EditMode::kSprite: return editor.active_sprite;
        case EditMode::kItem: return item_proto_lib;
        default: return true;
    }
}

bool BeginToolTab(const Tool& tool, bool current) {
    // Dims the tabs that are not in use to half the style's opacity. It is popped right after the
    // tab itself, so that the contents keep their full opacity.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * (current ? 1 : 0.5f));
    const bool selected = ImGui::BeginTabItem(tool.title);
    ImGui::PopStyleVar();
    return selected;
}

void ShowToolHeading(const Editor& editor, const Tool& tool, Modifiers keys) {
    const char* click = DescribeClick(editor, tool.mode, keys);
    if (tool.purpose) {
        ImGui::TextUnformatted(tool.purpose);
        ImGui::Text("MODE (shift/ctrl): %s", click);
    } else {
        ImGui::Text("INSTS:%d, NODES:%d, TESTS:%d \n ", bsp_insts, bsp_nodes, bsp_tests);
        ImGui::Text("MODE (ctrl): %s", click);
    }
}

void ShowTools(Editor& editor, Modifiers keys) {
    if (!ImGui::BeginTabBar("MyTabBar")) return;
    // Cleared before the tabs run, so that a preview set in an earlier frame does not linger once
    // another tab is open.
    editor.item_preview_sprite = nullptr;
    for (const Tool& tool : kTools) {
        // The order matters: a tool that is not offered must not reach BeginTabItem, which would
        // add its tab. EndTabItem is due only where BeginTabItem returned true, hence the
        // `continue`.
        if (!IsOffered(editor, tool.mode) || !BeginToolTab(tool, tool.mode == editor.edit_mode)) continue;
        // The selected tab decides the mode, so a mode set elsewhere lasts only until this loop
        // runs again. Tabs earlier in the row were still dimmed by the old mode, and catch up in
        // the next frame.
        editor.edit_mode = tool.mode;
        ShowToolHeading(editor, tool, keys);
        tool.show_settings(editor);
        ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
}

}  // namespace

void ShowEditPanel(Editor& editor, Modifiers keys) {
    if (BeginPanel("EDIT", PanelPlace::kCorner)) {
        if (Section("Undo / Redo")) ShowJournal(editor);
        // While this section is folded ShowTools does not run, and the edit mode stays as it was.
        if (Section("Brush")) ShowTools(editor, keys);
    }
    ImGui::End();
}
