// The panels, each built anew in every frame, and what they keep in between.
#pragma once

#include <imgui.h>

#include <string>

#include "editor/tools/editor.h"
#include "platform/window.h"

/// Where a panel is on a first start. In the window's first 800 x 600 pixels EDIT is open in the top left corner, and
/// the title bars of the others stand beside it, the tallest panel first so that each has room to unfold.
enum class PanelPlace { kCorner = -1, kSkinBar, kFontBar, kSpriteBar, kMeshBar, kViewBar };

/// Like ImGui::Begin, for a window that takes the size of its content: call ImGui::End whatever it returns.
bool BeginPanel(const char* title, PanelPlace place);

/// An item whose picture the renderer draws when the UI's draw data comes to it.
struct PreviewWidget {
    const Editor* editor = nullptr;
    ImVec2 min, max;  ///< On the screen.

    /// Adds the item to the current window. `draw` finds this widget in its command's user data.
    void Show(const char* id, const Editor& shown, ImDrawCallback draw);
    /// Sets the viewport to the item, and the scissor box to what its window shows of it. False if that is nothing.
    bool Aim(const ImDrawCmd& command) const;
};

struct SpriteWidget : PreviewWidget {
    int time = 0;  ///< Frames into the animation.

    static void draw_cb(const ImDrawList* list, const ImDrawCmd* command);
};

struct MeshWidget : PreviewWidget {
    static void draw_cb(const ImDrawList* list, const ImDrawCmd* command);
};

void ShowSpritePanel(Editor& editor, SpriteWidget& sw);
void ShowMeshPanel(Editor& editor, MeshWidget& mw);
void ShowViewPanel(Editor& editor, VYK_WND* wnd, Modifiers keys);
/// Nothing while it is closed.
void ShowFileDialog(Editor& editor);
void ShowEditPanel(Editor& editor, Modifiers keys);
void ShowFontPanel(Editor& editor);
/// `file_error` says why the last export or import failed, until the next one.
void ShowSkinPanel(Editor& editor, std::string& file_error);
