// The editor's user interface: the UI library with its input, and the panels that it shows over the 3D view.
//
//     const ViewInput input = BuildUi(*ui);   // The panels act on the editor; nothing is drawn yet.
//     ...                                     // Step and draw the 3D view.
//     DrawUi();
//
// There is one interface at a time, and all of it needs the window's GL context to be current.
#pragma once

#include "editor/tools/editor.h"
#include "platform/window.h"

struct Ui;

/// The panels' places are kept in "imgui.ini" under the editor's `root_path`.
Ui* CreateUi(VYK_WND* wnd, Editor& editor);
void DeleteUi(Ui* ui);

// The window's events, but for those of the mouse, which go through the editor's queue

void ResizeUi(int width, int height);
void SendKeyToUi(Ui& ui, KeyInfo key, bool down);
void SendCharacterToUi(wchar_t character);
/// Without the focus no release would arrive, so losing it releases every key.
void SendFocusToUi(Ui& ui, bool has_focus);

/// Runs the panels for one frame, and returns what is left of the input for the 3D view.
ViewInput BuildUi(Ui& ui);
/// Draws what BuildUi made, over whatever the window holds.
void DrawUi();
