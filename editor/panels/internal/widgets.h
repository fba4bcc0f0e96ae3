// Controls that several panels have in common.
#pragma once

#include <imgui.h>

#include <span>
#include <string>

#include "client/term/term.h"

/// A collapsing header that starts open.
bool Section(const char* label);

// What is typed into a slider is brought into its range. A value that is outside for another reason stays.

/// One slider for each of `values`, side by side.
void Sliders(const char* label, std::span<float> values, float min, float max);
void Slider(const char* label, float& value, float min, float max);
void Slider(const char* label, int& value, int min, int max);

/// A left and a right arrow that repeat while they are held. Returns -1, 0 or +1, and leaves the line open.
int Arrows(const char* left_id, const char* right_id);
/// Arrows that step `value` within 0..`max`. True when it changed.
bool Stepper(const char* left_id, const char* right_id, int& value, int max);

/// A number of 0..255 in both notations.
void ByteText(int value);
/// Wraps at the window's edge, and never widens it. Nothing for an empty text.
void ErrorText(const std::string& text);

/// Glyph buttons are the size of the atlas's cells, but at least 16 pixels wide.
ImVec2 GlyphButtonSize(const MyFont& atlas);
/// The frame around the picture of a button, in pixels.
constexpr int kPictureFrame = 1;
/// A button with the part of the atlas between `from` and `to`, both in fractions of it.
bool AtlasButton(const MyFont& atlas, ImVec2 from, ImVec2 to, ImVec2 size, ImVec4 background, ImVec4 ink);
bool GlyphButton(const MyFont& atlas, int glyph, ImVec4 background, ImVec4 ink);

/// Calls `show(column, row)` for items that are to lie edge to edge, each under an ID of its own.
template <typename Show>
void Tiles(const char* id, int columns, int rows, Show show) {
    ImGui::PushID(id);
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    for (int i = 0; i < columns * rows; ++i) {
        if (i % columns != 0) ImGui::SameLine();
        ImGui::PushID(i);
        show(i % columns, i / columns);
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    ImGui::PopID();
}
