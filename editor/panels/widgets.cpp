/*
 * Wraps ImGui's controls so that the panels get values kept within range and pieces of a font
 * atlas as clickable pictures. The float sliders all pass through Sliders, which also repairs
 * typed input; Stepper applies the result of Arrows to an index; GlyphButton works out a glyph's
 * corner and size and leaves the drawing to AtlasButton. These functions keep no state of their
 * own, and have to be called within an ImGui frame.
 */
#include "editor/panels/internal/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kMinGlyphButtonWidth = 16;
const ImVec4 kErrorColor = {1, 0.45f, 0.4f, 1};

}  // namespace

bool Section(const char* label) { return ImGui::CollapsingHeader(label, ImGuiTreeNodeFlags_DefaultOpen); }

void Sliders(const char* label, std::span<float> values, float min, float max) {
    if (!ImGui::SliderScalarN(label, ImGuiDataType_Float, values.data(), values.size(), &min, &max, "%.3f")) return;
    // The text field does arithmetic, and can be brought to give what is not a number.
    for (float& value : values) value = std::isnan(value) ? min : std::clamp(value, min, max);
}

void Slider(const char* label, float& value, float min, float max) { Sliders(label, {&value, 1}, min, max); }

void Slider(const char* label, int& value, int min, int max) {
    ImGui::SliderInt(label, &value, min, max, "%d", ImGuiSliderFlags_AlwaysClamp);
}

int Arrows(const char* left_id, const char* right_id) {
    ImGui::PushButtonRepeat(true);
    const bool left = ImGui::ArrowButton(left_id, ImGuiDir_Left);
    ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
    const bool right = ImGui::ArrowButton(right_id, ImGuiDir_Right);
    ImGui::PopButtonRepeat();
    ImGui::SameLine();
    // Gives -1, 0 or 1. The SameLine before it puts whatever the caller shows next on the arrows'
    // row.
    return right - left;
}

bool Stepper(const char* left_id, const char* right_id, int& value, int max) {
    const int before = value;
    // A step past either end leaves the value alone and reports no change, while a value that
    // comes in out of range is pulled back and does count as one. `max` must not be negative.
    value = std::clamp(value + Arrows(left_id, right_id), 0, max);
    return value != before;
}

void ByteText(int value) { ImGui::Text("0x%02X (%d)", value, value); }

void ErrorText(const std::string& text) {
    if (text.empty()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, kErrorColor);
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}

ImVec2 GlyphButtonSize(const MyFont& atlas) {
    if (!atlas.texture) return {kMinGlyphButtonWidth, kMinGlyphButtonWidth};
    const int width = atlas.width / kAtlasGlyphsPerSide, height = atlas.height / kAtlasGlyphsPerSide;
    if (width >= kMinGlyphButtonWidth) return ImVec2(width, height);
    // Glyphs that are too narrow to click are widened in the atlas's own proportions: if it is 128
    // by 256, the button becomes 16 by 32.
    return {kMinGlyphButtonWidth, kMinGlyphButtonWidth * atlas.height / atlas.width};
}

bool AtlasButton(const MyFont& atlas, ImVec2 from, ImVec2 to, ImVec2 size, ImVec4 background, ImVec4 ink) {
    const auto texture = reinterpret_cast<ImTextureID>(uintptr_t{atlas.texture});
    return ImGui::ImageButton(texture, size, from, to, kPictureFrame, background, ink);
}

bool GlyphButton(const MyFont& atlas, int glyph, ImVec4 background, ImVec4 ink) {
    constexpr float kCell = 1.0f / kAtlasGlyphsPerSide;
    // Glyphs are numbered along a row first, so number kAtlasGlyphsPerSide is the first of the
    // second row.
    const int column = glyph % kAtlasGlyphsPerSide, row = glyph / kAtlasGlyphsPerSide;
    const ImVec2 from = {column * kCell, row * kCell};
    return AtlasButton(atlas, from, {from.x + kCell, from.y + kCell}, GlyphButtonSize(atlas), background, ink);
}
