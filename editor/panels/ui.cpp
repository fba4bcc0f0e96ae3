#include "editor/panels/ui.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bitset>
#include <optional>
#include <utility>

#include "editor/panels/internal/panels.h"
#include "editor/panels/internal/ui_font.h"
#include "platform/gl/gl.h"

/// The loader inside the UI library's GL back-end, whose header cannot be included beside ours.
extern "C" int imgl3wInit2(GLProc (*find)(const char* name));

struct Ui {
    VYK_WND* wnd;
    Editor& editor;
    std::string ini_path;
    uint64_t g_Time;  ///< Of the last frame, in microseconds.

    std::bitset<kKeyCount> held;
    /// Pressed since the last frame, or held at such a press. The library looks at the keys once in a frame, and would
    /// miss a shorter stroke, or the Ctrl of a quick Ctrl+A.
    std::bitset<kKeyCount> pressed;

    SpriteWidget sw;
    MeshWidget mw;
    std::string material_file_error;
};

namespace {

constexpr std::pair<ImGuiKey, KeyInfo> kKeyMap[] = {
    {ImGuiKey_Tab, VYK_TAB},
    {ImGuiKey_LeftArrow, VYK_LEFT},
    {ImGuiKey_RightArrow, VYK_RIGHT},
    {ImGuiKey_UpArrow, VYK_UP},
    {ImGuiKey_DownArrow, VYK_DOWN},
    {ImGuiKey_PageUp, VYK_PAGEUP},
    {ImGuiKey_PageDown, VYK_PAGEDOWN},
    {ImGuiKey_Home, VYK_HOME},
    {ImGuiKey_End, VYK_END},
    {ImGuiKey_Insert, VYK_INSERT},
    {ImGuiKey_Delete, VYK_DELETE},
    {ImGuiKey_Backspace, VYK_BACKSPACE},
    {ImGuiKey_Space, VYK_SPACE},
    {ImGuiKey_Enter, VYK_ENTER},
    {ImGuiKey_Escape, VYK_ESCAPE},
    {ImGuiKey_A, VYK_A},
    {ImGuiKey_C, VYK_C},
    {ImGuiKey_V, VYK_V},
    {ImGuiKey_X, VYK_X},
    {ImGuiKey_Y, VYK_Y},
    {ImGuiKey_Z, VYK_Z},
};

/// Tighter than the library's own, so that every panel fits into the window's first 600 rows of pixels.
void SetStyle() {
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.FramePadding = {4, 2};
    style.ItemSpacing = {6, 3};
    style.DisabledAlpha = 0.5f;
    style.Colors[ImGuiCol_TitleBgCollapsed] = style.Colors[ImGuiCol_TitleBg];  // Legible over any ground.
}

/// Asks the display, since a modifier may have changed while another window had the keyboard.
void ReadModifiers(Ui& ui) {
    for (const KeyInfo key : {VYK_ENTER, VYK_NUMPAD_ENTER, VYK_LCTRL, VYK_RCTRL, VYK_LSHIFT, VYK_RSHIFT, VYK_LALT})
        ui.held[key] = vykGetKeyb(ui.wnd, key);
}

/// A colour's popups show in the frame after their click. The library crashes if Escape closes one before that.
bool IsPopupPending() {
    const ImVector<ImGuiPopupData>& popups = ImGui::GetCurrentContext()->OpenPopupStack;
    return !popups.empty() && !popups.back().Window;
}

Modifiers FeedKeys(Ui& ui, ImGuiIO& io) {
    const std::bitset<kKeyCount> down = ui.held | std::exchange(ui.pressed, {});
    for (int key = 0; key < kKeyCount; ++key) io.KeysDown[key] = down[key];
    io.KeysDown[VYK_ENTER] |= down[VYK_NUMPAD_ENTER];
    io.KeysDown[VYK_ESCAPE] &= !IsPopupPending();
    io.KeyCtrl = down[VYK_LCTRL] || down[VYK_RCTRL];
    io.KeyShift = down[VYK_LSHIFT] || down[VYK_RSHIFT];
    io.KeyAlt = down[VYK_LALT];  // The right one types characters on many keyboards.
    return {.ctrl = io.KeyCtrl, .shift = io.KeyShift, .left_shift = down[VYK_LSHIFT], .alt = io.KeyAlt};
}

void FeedMouse(Mouse& mouse, ImGuiIO& io) {
#if IMGUI_VERSION_NUM >= 18900
    // From 1.89 on, the library lets a tab, or any item that others may overlap, take a press only once the pointer
    // has been over it for a frame. A press away from the pointer waits a frame, in which the pointer gets there.
    if (const std::optional<Pixel> place = PressAwayFromPointer(mouse)) {
        mouse.pointer.at = *place;
        io.MousePos = ImVec2(place->x, place->y);
        return;
    }
#endif
    io.MouseWheel += DrainMouseQueue(mouse);
    io.MousePos = ImVec2(mouse.pointer.at.x, mouse.pointer.at.y);
    io.MouseDown[ImGuiMouseButton_Left] = mouse.pointer.left;
    io.MouseDown[ImGuiMouseButton_Right] = mouse.pointer.right;
    io.MouseDown[ImGuiMouseButton_Middle] = mouse.pointer.middle;
}

void FeedTime(Ui& ui, ImGuiIO& io) {
    constexpr float kMicrosecondsPerSecond = 1e6f;
    const uint64_t now = vykGetTime();
    io.DeltaTime = std::max((now - std::exchange(ui.g_Time, now)) / kMicrosecondsPerSecond, FLT_MIN);
}

void ShowPanels(Ui& ui, Modifiers keys) {
    ShowSpritePanel(ui.editor, ui.sw);
    ShowMeshPanel(ui.editor, ui.mw);
    ShowViewPanel(ui.editor, ui.wnd, keys);
    ShowFileDialog(ui.editor);
    ShowEditPanel(ui.editor, keys);
    ShowFontPanel(ui.editor);
    ShowSkinPanel(ui.editor, ui.material_file_error);
}

}  // namespace

Ui* CreateUi(VYK_WND* wnd, Editor& editor) {
    auto* ui = new Ui{.wnd = wnd, .editor = editor, .ini_path = editor.root_path + "imgui.ini", .g_Time = vykGetTime()};
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = ui->ini_path.c_str();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.BackendPlatformName = "imgui_impl_vyk";
    for (const auto& [theirs, ours] : kKeyMap) io.KeyMap[theirs] = ours;
    SetStyle();

    ImGui_ImplOpenGL3_Init();
    imgl3wInit2(FindGLCommand);  // So that its GL objects are counted with ours.
    LoadUiFont();
    return ui;
}

void DeleteUi(Ui* ui) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    delete ui;
}

void ResizeUi(int width, int height) { ImGui::GetIO().DisplaySize = ImVec2(width, height); }

void SendKeyToUi(Ui& ui, KeyInfo key, bool down) {
    const int code = key & kKeyCodeMask;
    if (code < kKeyCount) {
        ui.held[code] = down;
        if (down) ui.pressed |= ui.held;
    }
    ReadModifiers(ui);
}

void SendCharacterToUi(wchar_t character) { ImGui::GetIO().AddInputCharacter(static_cast<uint16_t>(character)); }

void SendFocusToUi(Ui& ui, bool has_focus) {
    if (has_focus) return ReadModifiers(ui);
    ui.held.reset();
    ui.pressed.reset();
}

ViewInput BuildUi(Ui& ui) {
    ImGuiIO& io = ImGui::GetIO();
    FeedMouse(ui.editor.mouse, io);
    const Modifiers keys = FeedKeys(ui, io);
    ImGui_ImplOpenGL3_NewFrame();
    FeedTime(ui, io);

    ImGui::NewFrame();
    ShowPanels(ui, keys);
    ImGui::Render();
    return {.pointer = ui.editor.mouse.pointer,
            .keys = keys,
            .ui_wants_mouse = io.WantCaptureMouse,
            .width = static_cast<int>(io.DisplaySize.x),
            .height = static_cast<int>(io.DisplaySize.y)};
}

void DrawUi() { ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData()); }
