/*
 * Places the panels' windows and gives the renderer's previews room inside them. BeginPanel sets
 * position, folding and least width before it opens a window, since the library applies such
 * settings to the next one begun. A preview works in two stages: Show reserves a square and queues
 * a callback while the UI is built, and Aim points GL at that square when the callback runs during
 * drawing. The widget carries the square's corners from one stage to the other, so it must outlive
 * the frame's draw data.
 */
#include "editor/panels/internal/panels.h"

#include <imgui_internal.h>

#include <algorithm>

#include "platform/gl/gl.h"

namespace {

// In pixels.
constexpr float kMargin = 4;
constexpr float kBarGap = 2;
constexpr float kBarColumn = 392;  ///< Just beyond the widest tab of EDIT.
constexpr float kPreviewSize = 320;
constexpr float kControlWidth = 190;

void PlaceNextWindow(PanelPlace place) {
    if (place == PanelPlace::kCorner) return ImGui::SetNextWindowPos({kMargin, kMargin}, ImGuiCond_FirstUseEver);
    // Each bar is one title bar high: with a frame height of 17, the sprite panel, third in line,
    // starts at 4 + 2 * 19 = 42.
    const float top = kMargin + static_cast<int>(place) * (ImGui::GetFrameHeight() + kBarGap);
    ImGui::SetNextWindowPos({kBarColumn, top}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
}

}  // namespace

bool BeginPanel(const char* title, PanelPlace place) {
    PlaceNextWindow(place);
    const float min_width = kPreviewSize + 2 * ImGui::GetStyle().WindowPadding.x;
    ImGui::SetNextWindowSizeConstraints({min_width, 0}, {FLT_MAX, FLT_MAX});
    const bool open = ImGui::Begin(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PushItemWidth(kControlWidth);  // It ends with the window.
    return open;
}

void PreviewWidget::Show(const char* id, const Editor& shown, ImDrawCallback draw) {
    editor = &shown;
    min = ImGui::GetCursorScreenPos();
    max = {min.x + kPreviewSize, min.y + kPreviewSize};
    // Takes up the room even when the item is clipped away below, so that the layout does not jump
    // while scrolling.
    ImGui::ItemSize(ImRect(min, max));
    if (!ImGui::ItemAdd(ImRect(min, max), ImGui::GetID(id))) return;
    ImDrawList& commands = *ImGui::GetWindowDrawList();
    commands.AddCallback(draw, this);
    commands.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    // Not only for looks: the library aborts when Ctrl+Tab comes to a window whose last command is a callback.
    commands.AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border));
}

bool PreviewWidget::Aim(const ImDrawCmd& command) const {
    const int left = std::max(min.x, command.ClipRect.x), right = std::min(max.x, command.ClipRect.z);
    const int top = std::max(min.y, command.ClipRect.y), bottom = std::min(max.y, command.ClipRect.w);
    if (left >= right || top >= bottom) return false;

    // GL counts from the bottom of the window.
    const int height = ImGui::GetIO().DisplaySize.y;
    // The viewport covers the whole item and only the scissor box is cut, so a half hidden picture
    // is cropped, not squeezed. In a window 600 high, a lower edge at 330 becomes 270.
    glViewport(min.x, height - max.y, max.x - min.x, max.y - min.y);
    glScissor(left, height - bottom, right - left, bottom - top);
    return true;
}
