// SKIN: the palettes, and the ramps of the active material.
#include <algorithm>
#include <cstring>

#include "base/numeric.h"
#include "editor/panels/internal/panels.h"
#include "editor/panels/internal/widgets.h"
#include "editor/tools/materials.h"

namespace {

/// What is dragged from one entry of a material to another: its ramp x 16 + its shade.
constexpr char kRampingPayload[] = "DND_MAT_RAMPING";

// Takes bytes of 0..255 to floats of 0..1, with full opacity.
ImVec4 ToColor(std::span<const uint8_t, 3> rgb) { return ImColor(rgb[0], rgb[1], rgb[2]); }

/// The size of a glyph's button with its frame.
ImVec2 TileSize(const Editor& editor) {
    const ImVec2 glyph = GlyphButtonSize(font[editor.active_font]);
    return {glyph.x + 2 * kPictureFrame, glyph.y + 2 * kPictureFrame};
}

/// A click opens a picker, and a colour can be dragged from it and dropped on it.
void ShowSwatch(std::span<uint8_t, 3> rgb, ImVec2 size, ImVec2 popup_spacing) {
    // The colour makes a round trip in every frame: bytes to floats, which the picker or a drop
    // may change, and back to bytes at the end.
    const ImVec4 shown = ToColor(rgb);
    float color[] = {shown.x, shown.y, shown.z};
    // Tiles has set the spacing to zero for the swatches, and the popup would inherit that. The
    // caller passes in the spacing from before.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, popup_spacing);
    if (ImGui::BeginPopup("picker")) {
        ImGui::ColorPicker3("##colour", color);
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar();

    if (ImGui::ColorButton("##swatch", shown, ImGuiColorEditFlags_NoAlpha, size)) ImGui::OpenPopup("picker");
    if (ImGui::BeginDragDropTarget()) {
        // A payload of this type holds three floats, exactly what `color` has room for.
        if (const ImGuiPayload* dropped = ImGui::AcceptDragDropPayload(IMGUI_PAYLOAD_TYPE_COLOR_3F))
            std::memcpy(color, dropped->Data, sizeof(color));
        ImGui::EndDragDropTarget();
    }
    // Written back whether or not anything changed, so an untouched byte must come out as it went
    // in. The half sees to that: 100 becomes 100 / 255, then about 100.5, and ends as 100 again.
    std::transform(std::begin(color), std::end(color), rgb.begin(),
                   [](float channel) { return Saturate<uint8_t>(channel * UINT8_MAX + 0.5); });
}

void ShowPalette(Editor& editor) {
    Stepper("##pal_left", "##pal_right", editor.active_palette, kPaletteCount - 1);
    ByteText(editor.active_palette);
    const std::span rgb = editor.pal[editor.active_palette].rgb;
    // Read before Tiles sets it to zero.
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    Tiles("swatches", kPaletteSide, kPaletteSide, [&](int column, int row) {
        // Three bytes to a colour, row by row: entry 17 starts at byte 51.
        ShowSwatch(rgb.subspan(3 * (row * kPaletteSide + column)).first<3>(), TileSize(editor), spacing);
    });
}

// Both halves refer to the item submitted last, so it must be called right after the entry's
// button. The library keeps its own copy of the payload, so a local will do. With 16 shades, ramp
// 2 and shade 5 travel as 37, and come apart again as 37 / 16 = 2 and 37 % 16 = 5.
void DragGradient(Editor& editor, MatEntry entry) {
    if (ImGui::BeginDragDropSource()) {
        const int index = entry.ramp * kMaterialShades + entry.shade;
        ImGui::SetDragDropPayload(kRampingPayload, &index, sizeof(index));
        ImGui::TextUnformatted("RAMPING");
        ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* dropped = ImGui::AcceptDragDropPayload(kRampingPayload)) {
            int from;
            // Copied, not read through a cast pointer, since the payload is plain bytes with no
            // promise of alignment.
            std::memcpy(&from, dropped->Data, sizeof(from));
            FillMatGradient(editor, {from / kMaterialShades, from % kMaterialShades}, entry);
        }
        ImGui::EndDragDropTarget();
    }
}

void ShowEntry(Editor& editor, MatEntry entry) {
    const MatCell& cell = editor.mat[editor.active_material].shade[entry.ramp][entry.shade];
    if (GlyphButton(font[editor.active_font], cell.gl, ToColor(cell.bg), ToColor(cell.fg)))
        PaintMatEntry(editor, entry);
    // A right click picks the entry up, but not while the left button is down, when a paint click
    // or a drag may be under way.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right) && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
        PickMatEntry(editor, entry);
    DragGradient(editor, entry);
}

void ShowRampButtons(Editor& editor, int ramp) {
    const auto button = [&](const char* label) {
        // An offset of 0 means right after the previous item. The explicit gap replaces the usual
        // spacing, so the buttons continue the row of tiles.
        ImGui::SameLine(0, kPictureFrame);
        const std::string id = label + ("##" + std::to_string(ramp));
        return ImGui::Button(id.c_str(), {ImGui::GetFrameHeight(), TileSize(editor).y});
    };
    // The usual padding would leave too little room for the letters in buttons this small.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {kPictureFrame, kPictureFrame});
    if (button("C")) CopyRamp(editor, ramp);
    if (button("P")) PasteRamp(editor, ramp);
    if (button("<")) RotateRamp(editor, ramp, -1);
    if (button(">")) RotateRamp(editor, ramp, +1);
    ImGui::PopStyleVar();
}

void ShowPaintColor(const char* label, bool& enabled, const char* id, std::array<float, 3>& color) {
    constexpr float kEditorColumn = 116;  // Pixels: clear of the longer label.
    ImGui::Checkbox(label, &enabled);
    // A fixed column, so that the two colour editors stand one below the other whatever the length
    // of their labels.
    ImGui::SameLine(kEditorColumn);
    if (!ImGui::ColorEdit3(id, color.data())) return;
    // Brings each channel into 0..1. The comparison is written so that a NaN fails it and becomes
    // 0 too; 1.7 becomes 1.
    for (float& channel : color) channel = channel > 0 ? std::min(channel, 1.0f) : 0;
}

void ShowMaterial(Editor& editor, std::string& file_error) {
    Stepper("##mat_left", "##mat_right", editor.active_material, kMaterialCount - 1);
    if (ImGui::Button("Exp##mat")) file_error = ExportMaterials(editor);
    ImGui::SameLine();
    if (ImGui::Button("Imp##mat")) file_error = ImportMaterials(editor);
    ImGui::SameLine();
    ImGui::Text("0x%02X (%d) Elevation ramps", editor.active_material, editor.active_material);
    ErrorText(file_error);

    // Shades run across and ramps run down, so the callback gets the shade first, while a MatEntry
    // takes the ramp first.
    Tiles("ramps", kMaterialShades, kMaterialRamps, [&](int shade, int ramp) {
        ShowEntry(editor, {ramp, shade});
        // After the last shade, while the line can still be continued. The next tile is the first
        // of its row and starts a new line by itself.
        if (shade == kMaterialShades - 1) ShowRampButtons(editor, ramp);
    });

    ImGui::Checkbox("Glyph", &editor.paint_mat_glyph);
    ImGui::SameLine();
    ByteText(editor.active_glyph);
    ShowPaintColor("Foreground", editor.paint_mat_foreground, "###FG", editor.paint_mat_fg);
    ShowPaintColor("Background", editor.paint_mat_background, "###BG", editor.paint_mat_bg);
}

}  // namespace

void ShowSkinPanel(Editor& editor, std::string& file_error) {
    if (BeginPanel("SKIN", PanelPlace::kSkinBar)) {
        if (Section("Palettes")) ShowPalette(editor);
        // Entries are drawn with glyphs of the active font, so without one even the header is left
        // out.
        if (fonts_loaded > 0 && Section("Materials")) ShowMaterial(editor, file_error);
    }
    ImGui::End();
}
