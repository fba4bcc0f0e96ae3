// mapsmith, the world editor: one window with the map in a 3D view and the panels over it, and any number of game
// windows that play on the same map.
#include <cstdio>
#include <cstdlib>

#include "client/term/term.h"
#include "editor/panels/ui.h"
#include "editor/render/render.h"
#include "editor/tools/editor.h"
#include "engine/game/server.h"
#include "engine/game/sprites.h"

namespace {

// Both exist while the window is open.
Editor* editor = nullptr;
Ui* ui = nullptr;

// Needs a current GL context, without which glGetString has no strings to return. The cast is
// there because GL hands out unsigned characters.
void PrintGLStrings() {
    const auto text = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
    std::printf("RENDERER: %s\n", text(GL_RENDERER));
    std::printf("VENDOR:   %s\n", text(GL_VENDOR));
    std::printf("VERSION:  %s\n", text(GL_VERSION));
    std::printf("SHADERS:  %s\n", text(GL_SHADING_LANGUAGE_VERSION));
}

// Runs with the new window's GL context, which the atlases need for their textures. The editor
// must exist before the UI, which is built on it, and it gets TermCloseAll as a hook so that it
// can close the game windows itself. The window is shown last, once everything it draws with is
// there.
void my_init(VYK_WND* wnd) {
    PrintGLStrings();
    render_context.Create();
    LoadFonts();
    editor = CreateEditor();
    editor->close_games = TermCloseAll;
    ui = CreateUi(wnd, *editor);

    vykSetTitle(wnd, "MAPSMITH Edit");
    vykSetIcon(wnd, "./icons/app.png");
    vykSetVisible(wnd, true);
}

// Building the panels comes first because it yields the input that moves the view and is drawn
// with it. The panels are drawn last, so they lie over the map.
void my_render(VYK_WND*) {
    const ViewInput input = BuildUi(*ui);
    DrawView(*editor, input, StepView(*editor, input));
    DrawUi();
}

void my_close(VYK_WND* wnd) {
    // The game windows go first: their hooks GetMaterialArr and GetGLFont read the editor, which
    // is deleted below. The atlases and the render context go before vykClose, while there is
    // still a GL context to delete their objects in.
    TermCloseAll();
    DeleteUi(ui);
    DeleteEditor(editor);
    MyFont::Free();
    render_context.Delete();
    vykClose(wnd);
}

// These callbacks use the editor and the UI without a check, so they rely on my_init having run
// and my_close not yet.
void my_resize(VYK_WND*, int w, int h) { ResizeUi(w, h); }
void my_keyb_key(VYK_WND*, KeyInfo key, bool down) { SendKeyToUi(*ui, key, down); }
void my_keyb_char(VYK_WND*, wchar_t character) { SendCharacterToUi(character); }
void my_keyb_focus(VYK_WND*, bool has_focus) { SendFocusToUi(*ui, has_focus); }
void my_mouse(VYK_WND*, int x, int y, MouseInfo info) { QueueMouseEvent(editor->mouse, x, y, info); }

int RunEditor() {
    constexpr PlatformInterface kCallbacks = {.init = my_init,
                                              .render = my_render,
                                              .resize = my_resize,
                                              .close = my_close,
                                              .keyb_key = my_keyb_key,
                                              .keyb_char = my_keyb_char,
                                              .keyb_focus = my_keyb_focus,
                                              .mouse = my_mouse};
    constexpr GraphicsDesc kRequest = {.flags = kGraphicsDebugContext | kGraphicsDoubleBuffer,
                                       .version_major = 4,
                                       .version_minor = 5,
                                       .color_bits = 32,
                                       .alpha_bits = 8,
                                       .depth_bits = 24,
                                       .stencil_bits = 8,
                                       .wnd_mode = VYK_WND_WINDOWED};
    if (!vykOpen(&kCallbacks, &kRequest, nullptr)) {
        std::fprintf(stderr, "The editor's window cannot be opened: %s.\n",
                     vykHasDisplay() ? "it takes OpenGL 4.5" : "there is no X display");
        return EXIT_FAILURE;
    }
    vykLoop();
    return EXIT_SUCCESS;
}

// Stops at either end of the table instead of wrapping: with three atlases, a step up from index 2
// is refused. With none loaded every step is.
bool StepFont(int step) {
    const int chosen = editor->active_font + step;
    if (chosen < 0 || chosen >= fonts_loaded) return false;
    editor->active_font = chosen;
    TermResizeAll();
    return true;
}

}  // namespace

// The engine's host. The editor's games are always alone: the connection's hooks come from the `offline` library.

MyMaterial* GetMaterialArr() { return editor->mat.data(); }

// The window's size is ignored: all game windows share the one atlas chosen in the editor.
// `font_wh` may be null when only the texture is wanted.
GLuint GetGLFont(int* font_wh, const int*) {
    const MyFont& atlas = font[editor->active_font];
    if (font_wh) {
        font_wh[0] = atlas.width;
        font_wh[1] = atlas.height;
    }
    return atlas.texture;
}

bool PrevGLFont() { return StepFont(-1); }
bool NextGLFont() { return StepFont(+1); }

int main() {
    // The buffering of a stream has to be set before anything is written to it, so this precedes
    // all else.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // Messages appear at once, also in a file.
    LoadSprites();
    // A window that fails to open also returns here, so the sprites are freed either way.
    const int status = RunEditor();
    FreeSpriteCookies();
    FreeSprites();
    DumpLeakCounter();
    return status;
}
