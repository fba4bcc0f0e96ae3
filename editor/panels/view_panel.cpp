// VIEW: the map's files, game windows, the window's mode, the camera and the light.
#include <cstdint>
#include <cstdio>

#include "base/numeric.h"
#include "editor/panels/internal/panels.h"
#include "editor/panels/internal/widgets.h"
#include "editor/render/atlas.h"
#include "editor/render/render.h"
#include "editor/tools/coverage.h"
#include "editor/tools/map_files.h"

namespace {

/// A button behind the item before it.
bool NextButton(const char* label) {
    ImGui::SameLine();
    return ImGui::Button(label);
}

void ShowWindowRect(VYK_WND* wnd) {
    int outer[4], client[2];
    vykGetRect(wnd, outer, client);
    ImGui::Text("%d,%d,%d,%d %d,%d %s", outer[0], outer[1], outer[2], outer[3], client[0], client[1],
                vykIsMaximized(wnd) ? "MAXIMIZED" : "normal");
}

void ShowPalettizeButton(const Editor& editor, Modifiers keys) {
    // ImGui takes the button's ID from the part after ### alone, so pressing or releasing shift
    // changes the caption without making it another button in the middle of a click.
    if (ImGui::Button(keys.shift ? "DEPALETTIZE###palettize" : "PALETTIZE###palettize"))
        Palettize(keys.shift ? nullptr : editor.pal[editor.active_palette].rgb.data());
}

void OpenGameWindow(VYK_WND* wnd) {
    // The game starts where the editor looks from, with the same yaw. A failure is only reported
    // on stderr, and the editor carries on.
    float start[] = {pos_x, pos_y, pos_z};
    if (!TermOpen(wnd, rot_yaw, start, nullptr)) std::fputs("The game window could not be opened.\n", stderr);
}

void ShowMapButtons(Editor& editor, VYK_WND* wnd) {
    // Until the dialog is closed, Cancel stands in for the whole row, so no second dialog or new
    // map can be started from here.
    if (editor.dialog.save != DialogMode::kClosed) {
        if (ImGui::Button("Cancel")) CloseDialog(editor);
        return;
    }
    if (ImGui::Button("SAVE AS")) OpenDialog(editor, DialogMode::kSave);
    if (NextButton("LOAD")) OpenDialog(editor, DialogMode::kLoad);
    if (NextButton("MERGE")) OpenDialog(editor, DialogMode::kMerge);
    if (NextButton("NEW")) New(editor);
    if (NextButton("TERM++")) OpenGameWindow(wnd);
}

void ShowWindowButtons(VYK_WND* wnd) {
    if (ImGui::Button("FULL")) vykSetRect(wnd, nullptr, VYK_WND_FULLSCREEN);
    if (NextButton("NORM")) vykSetRect(wnd, nullptr, VYK_WND_WINDOWED);
    if (NextButton("PURE")) vykSetRect(wnd, nullptr, VYK_WND_BORDERLESS);
    // Hands the window's present outer rectangle and mode straight back to it, where the other
    // three buttons pass no rectangle at all.
    if (NextButton("KEEP")) {
        int outer[4];
        const WndMode mode = vykGetRect(wnd, outer, nullptr);
        vykSetRect(wnd, outer, mode);
    }
}

void PrintCoverage(const MyFont& atlas) {
    // Each press reads the whole atlas back from the GPU, and the tables go to stdout, not to the
    // panel.
    std::fputs(CoverageTables(ReadAtlasInk(atlas), atlas.width, atlas.height).c_str(), stdout);
}

void ShowCamera(Editor& editor) {
    Slider("VIEW PITCH", editor.rot_pitch, kMinPitch, kMaxPitch);
    // Unlike the pitch, the yaw is a global, which the mesh program's billboards also read in
    // order to face the camera.
    Slider("VIEW YAW", rot_yaw, -180, 180);
    ImGui::SameLine();
    ImGui::Checkbox("Spin", &editor.spin_anim);
    Slider("ZOOM", editor.font_size, 1, 32);
    ImGui::SameLine();
    // The view's size in character cells, with font_size as the pixels to a cell: 1280x720 at 16
    // shows 80x45.
    const ImVec2 pixels = ImGui::GetIO().DisplaySize;
    ImGui::Text("%dx%d", RoundToInt(pixels.x / editor.font_size), RoundToInt(pixels.y / editor.font_size));
}

void ShowStats(const RenderContext& context) {
    ImGui::Text("PATCHES: %d, DRAWS: %d, CHANGES: %d", context.patches, context.draws, context.changes);
    // %jd expects an intmax_t, and the braces refuse to compile if the conversion could lose
    // anything.
    ImGui::Text("RENDER TIME: %6jd [µs]", intmax_t{context.render_time});
    ImGui::Text("%zu BYTES", GetTerrainBytes(terrain));
}

void ShowLight(Editor& editor) {
    Slider("NOON PITCH", editor.lit_pitch, 0, 90);
    Slider("NOON YAW", editor.lit_yaw, -180, 180);
    Slider("LIGHT TIME", editor.lit_time, 0, 24);
    Slider("AMBIENCE", editor.ambience, 0, 1);
}

}  // namespace

void ShowViewPanel(Editor& editor, VYK_WND* wnd, Modifiers keys) {
    if (BeginPanel("VIEW", PanelPlace::kViewBar)) {
        ShowWindowRect(wnd);
        ShowPalettizeButton(editor, keys);
        ShowMapButtons(editor, wnd);
        ShowWindowButtons(wnd);
        // Continues the row that ShowWindowButtons leaves off with, so it has to follow that call
        // directly.
        if (NextButton("COVERAGE")) PrintCoverage(font[editor.active_font]);
        if (Section("View Control")) ShowCamera(editor);
        if (Section("Stats")) ShowStats(render_context);
        if (Section("Light Control")) ShowLight(editor);
    }
    // Stands outside the condition because ImGui wants an End for each window begun, even when its
    // contents are hidden and skipped.
    ImGui::End();
}
