// FONT: chooses the atlas and the glyph to paint with, and edits that glyph's pixels.
#include "editor/panels/internal/panels.h"
#include "editor/panels/internal/widgets.h"
#include "editor/render/atlas.h"

namespace {

constexpr int kSide = kAtlasGlyphsPerSide;

// Glyphs are numbered row by row: with 16 to a side, column 1 of row 4 is glyph 65. The active
// glyph is opaque, and the others in its row and column are brighter than the rest, which makes a
// cross that leads the eye to it.
void ShowGlyph(Editor& editor, const MyFont& atlas, int column, int row) {
    const int glyph = row * kSide + column;
    const bool active = glyph == editor.active_glyph;
    const bool in_line = column == editor.active_glyph % kSide || row == editor.active_glyph / kSide;
    const float opacity = active ? 1 : in_line ? 0.5f : 0.33f;

    ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(active ? ImGuiCol_ButtonActive : ImGuiCol_Button));
    if (GlyphButton(atlas, glyph, {}, {1, 1, 1, opacity})) editor.active_glyph = glyph;
    ImGui::PopStyleColor();
}

void ShowFonts(Editor& editor) {
    // Needs at least one loaded font, which ShowFontPanel checks. The atlas is looked up only
    // after the step, so the new font shows at once.
    if (Stepper("##fnt_left", "##fnt_right", editor.active_font, fonts_loaded - 1)) TermResizeAll();
    const MyFont& atlas = font[editor.active_font];
    ByteText(editor.active_font);
    ImGui::SameLine();
    ImGui::Text("CELL SIZE: %dx%d px", atlas.width / kSide, atlas.height / kSide);
    Tiles("glyphs", kSide, kSide, [&](int column, int row) { ShowGlyph(editor, atlas, column, row); });
}

/// The buttons shrink a little as the glyphs grow, and never below 13 pixels.
float PixelButtonSize(int cell_width) { return cell_width < 16 ? 16 : 48.0f / cell_width + 13; }

void ShowPixel(const MyFont& atlas, int x, int y) {
    const float size = PixelButtonSize(atlas.width / kSide);
    // Both corners are the centre of one pixel, so the whole button takes that pixel's value. The
    // half keeps the sample off the border between two: x = 3 in an atlas 256 wide gives 3.5 /
    // 256.
    const ImVec2 middle = {(x + 0.5f) / atlas.width, (y + 0.5f) / atlas.height};
    if (AtlasButton(atlas, middle, middle, {size, size}, {0, 0, 0, 0.5f}, {1, 1, 1, 0.5f}))
        ToggleAtlasPixel(atlas, x, y);
}

void ShowCharacter(Editor& editor) {
    Stepper("##chr_left", "##chr_right", editor.active_glyph, kSide * kSide - 1);
    ByteText(editor.active_glyph);
    const MyFont& atlas = font[editor.active_font];
    const int width = atlas.width / kSide, height = atlas.height / kSide;
    // The remainder and the quotient are taken before the multiplication. With 16 glyphs to a side
    // and cells of 8 x 12, glyph 65 starts at pixel 8, 48.
    const int left = editor.active_glyph % kSide * width, top = editor.active_glyph / kSide * height;
    Tiles("pixels", width, height, [&](int x, int y) { ShowPixel(atlas, left + x, top + y); });
}

}  // namespace

void ShowFontPanel(Editor& editor) {
    if (BeginPanel("FONT", PanelPlace::kFontBar) && fonts_loaded > 0) {
        if (Section("Fonts")) ShowFonts(editor);
        if (Section("Character")) ShowCharacter(editor);
    }
    ImGui::End();
}
