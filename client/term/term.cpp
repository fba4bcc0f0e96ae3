/*
 * Runs the game in windows of its own, each with its own Game, cell buffer and painter. TermOpen
 * registers the callbacks; term_init builds a TermWindow and stores it as the window's cookie,
 * through which the other callbacks find it. Each frame works out the grid from the window's size
 * and the atlas, handles the server's messages, lets the game fill the cells and paints them.
 * Input goes to the game, apart from a few keys and the middle button. All windows share the
 * global `server` and are linked in one list, which TermCloseAll and TermResizeAll walk.
 */
#include "client/term/term.h"

#include <algorithm>
#include <cstdio>

#include "base/list.h"
#include "client/term/internal/cell_painter.h"
#include "engine/game/game.h"
#include "engine/host/host.h"
#include "engine/render/render.h"

namespace {

// Lives from term_init to term_close, which frees it.
struct TermWindow {
    TermWindow* prev;
    TermWindow* next;
    VYK_WND* wnd;
    // Null until TermOpen sets it, and it may stay null.
    void (*on_close)();
    Game* game;
    // Sized for the largest grid, so a resize never reallocates. A smaller grid is packed at the
    // front, `columns` cells to a row.
    std::array<AnsiCell, kMaxColumns * kMaxRows> cells;
    CellPainter painter;
};

/// The open game windows, oldest first.
TermWindow* term_head = nullptr;
TermWindow* term_tail = nullptr;

// Valid only between term_init's vykSetCookie and the end of term_close, as the cookie is
// dereferenced unchecked.
TermWindow& TermOf(VYK_WND* wnd) { return *static_cast<TermWindow*>(vykGetCookie(wnd)); }

/// How the grid lies in a window. It has no cells when there is no atlas or the window is smaller than a cell.
struct Layout {
    int window_w, window_h;
    GLuint atlas;
    // Starts at 1, so that the game is never told of a cell size of 0, even without an atlas.
    int cell_w = 1, cell_h = 1;
    int columns = 0, rows = 0;
};

// Only whole cells count. With cells of 10 x 16 pixels, a window of 805 x 600 holds 80 columns and
// 37 rows, provided that the maxima allow as many.
Layout LayOut(int window_w, int window_h) {
    const int window_size[] = {window_w, window_h};
    int atlas_size[2] = {};
    Layout layout = {window_w, window_h, GetGLFont(atlas_size, window_size)};
    // A smaller atlas, or none, would give a cell size of 0 and a division by zero below.
    if (std::min(atlas_size[0], atlas_size[1]) < kAtlasGlyphsPerSide) return layout;
    layout.cell_w = atlas_size[0] / kAtlasGlyphsPerSide;
    layout.cell_h = atlas_size[1] / kAtlasGlyphsPerSide;
    layout.columns = std::min(window_w / layout.cell_w, kMaxColumns);
    layout.rows = std::min(window_h / layout.cell_h, kMaxRows);
    return layout;
}

// Worked out anew on each call, because the grid depends on the chosen atlas as well as on the
// window, and either can change without the other.
Layout CurrentLayout(VYK_WND* wnd) {
    int size[2];
    vykGetRect(wnd, nullptr, size);
    return LayOut(size[0], size[1]);
}

void TellSize(Game& game, const Layout& layout) {
    game.OnSize(layout.window_w, layout.window_h, layout.cell_w, layout.cell_h);
}

void ShowGridSizeInTitle(VYK_WND* wnd, const Layout& layout) {
    char title[64];
    std::snprintf(title, sizeof title, "MAPSMITH Term %d x %d", layout.columns, layout.rows);
    vykSetTitle(wnd, title);
}

// Splits what the grid leaves over between opposite sides. An 800 x 592 grid in a window of 805 x
// 600 starts 2 pixels from the left and 4 from the bottom.
void CentreViewport(const Layout& layout) {
    const int w = layout.columns * layout.cell_w;
    const int h = layout.rows * layout.cell_h;
    glViewport((layout.window_w - w) / 2, (layout.window_h - h) / 2, w, h);
}

void ToggleFullScreen(VYK_WND* wnd) {
    const bool is_full_screen = vykGetRect(wnd, nullptr, nullptr) == VYK_WND_FULLSCREEN;
    vykSetRect(wnd, nullptr, is_full_screen ? VYK_WND_WINDOWED : VYK_WND_FULLSCREEN);
}

// The break point is global, so a click in any window replaces the last one. It is stored in
// pixels first and then converted in place.
void SetRenderBreakPoint(const Game& game, int x, int y) {
    render_break_point[0] = x;
    render_break_point[1] = y;
    game.ScreenToCell(render_break_point);
}

void term_init(VYK_WND* wnd) {
    // Comes before anything is allocated or linked, so a window that cannot paint leaves nothing
    // to free.
    if (!CanPaintCells()) return vykClose(wnd);

    const float start[] = {pos_x, pos_y, pos_z};
    auto* term = new TermWindow{
        .wnd = wnd, .game = CreateGame(probe_z, start, rot_yaw, 0, vykGetTime()), .painter = CreateCellPainter()};
    LinkLast(term_head, term_tail, term);

    // Set before the window is shown, since every other callback reads it.
    vykSetCookie(wnd, term);
    vykSetIcon(wnd, "./icons/app.png");
    vykSetVisible(wnd, true);
}

void term_render(VYK_WND* wnd) {
    TermWindow& term = TermOf(wnd);
    const Layout layout = CurrentLayout(wnd);
    // Runs before the early return below, so that messages are still handled while the window is
    // too small for a single cell. It may also drop the connection and leave `server` null.
    if (server) server->Proc();

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ShowGridSizeInTitle(wnd, layout);
    // The window has been cleared already, so it stays black.
    if (layout.columns == 0 || layout.rows == 0) return;

    term.game->Render(vykGetTime(), term.cells.data(), layout.columns, layout.rows);
    CentreViewport(layout);
    PaintCells(term.painter, term.cells.data(), layout.columns, layout.rows, layout.atlas);
}

// Goes by the size that the event brings instead of asking the window for it.
void term_resize(VYK_WND* wnd, int w, int h) { TellSize(*TermOf(wnd).game, LayOut(w, h)); }

// The painter's GL objects have to go while the window and its context still exist, hence before
// vykClose. `term` is fetched at the start, so that unlinking and freeing it afterwards need no
// cookie. TermCloseAll calls this directly, too.
void term_close(VYK_WND* wnd) {
    TermWindow* term = &TermOf(wnd);
    DeleteGame(term->game);
    DeleteCellPainter(term->painter);
    if (term->on_close) term->on_close();
    vykClose(wnd);
    Unlink(term_head, term_tail, term);
    delete term;
}

void term_keyb_key(VYK_WND* wnd, KeyInfo key, bool down) {
    Game& game = *TermOf(wnd).game;
    if (!down) {
        // F11 belongs to the window alone: the game sees neither its press nor its release.
        if (key != VYK_F11) game.OnKeyb(Game::KEYB_UP, key);
        return;
    }
    switch (key) {
        case VYK_NUMPAD_ADD: NextGLFont(); break;
        case VYK_NUMPAD_SUBTRACT: PrevGLFont(); break;
        case VYK_F11: ToggleFullScreen(wnd); break;
        // The talk memory's keys act once and are never held.
        case VYK_F5:
        case VYK_F6:
        case VYK_F7:
        case VYK_F8: game.OnKeyb(Game::KEYB_PRESS, key); break;
        default: game.OnKeyb(Game::KEYB_DOWN, key);
    }
}

void term_keyb_char(VYK_WND* wnd, wchar_t character) { TermOf(wnd).game->OnKeyb(Game::KEYB_CHAR, character); }

void term_keyb_focus(VYK_WND* wnd, bool has_focus) { TermOf(wnd).game->OnFocus(has_focus); }

void term_mouse(VYK_WND* wnd, int x, int y, MouseInfo info) {
    Game& game = *TermOf(wnd).game;
    switch (MouseEventOf(info)) {
        case MOVE: return game.OnMouse(Game::MOUSE_MOVE, x, y);
        case LEFT_DN: return game.OnMouse(Game::MOUSE_LEFT_DOWN, x, y);
        case LEFT_UP: return game.OnMouse(Game::MOUSE_LEFT_UP, x, y);
        case RIGHT_DN: return game.OnMouse(Game::MOUSE_RIGHT_DOWN, x, y);
        case RIGHT_UP: return game.OnMouse(Game::MOUSE_RIGHT_UP, x, y);
        case WHEEL_UP: return game.OnMouse(Game::MOUSE_WHEEL_UP, x, y);
        case WHEEL_DN: return game.OnMouse(Game::MOUSE_WHEEL_DOWN, x, y);
        // The middle button sets the renderer's break point and never reaches the game as a mouse
        // event.
        case MIDDLE_DN: return SetRenderBreakPoint(game, x, y);
        default: return;
    }
}

}  // namespace

bool TermOpen(VYK_WND* share, float, float*, void (*on_close)()) {
    constexpr PlatformInterface kCallbacks = {.init = term_init,
                                              .render = term_render,
                                              .resize = term_resize,
                                              .close = term_close,
                                              .keyb_key = term_keyb_key,
                                              .keyb_char = term_keyb_char,
                                              .keyb_focus = term_keyb_focus,
                                              .mouse = term_mouse};
    // Asks for 3.0 only; whether the context that results can do what the painter needs is for
    // CanPaintCells to find out in term_init.
    constexpr GraphicsDesc kRequest = {.flags = kGraphicsDebugContext | kGraphicsDoubleBuffer,
                                       .version_major = 3,
                                       .version_minor = 0,
                                       .color_bits = 32,
                                       .wnd_mode = VYK_WND_WINDOWED};
    VYK_WND* wnd = vykOpen(&kCallbacks, &kRequest, share);
    if (!wnd) return false;
    // term_init receives nothing but the window, so the callback is filled in here. This relies on
    // vykOpen having run term_init before it returns.
    TermOf(wnd).on_close = on_close;
    return true;
}

void TermCloseAll() {
    // Each window's GL objects must be deleted in its own context, so the caller's is put aside
    // and restored at the end.
    VYK_PUSH_CONTEXT callers_context;
    vykPushContext(&callers_context);
    // Starts from the head each time, because term_close unlinks and frees the window it is given.
    while (term_head) {
        vykSwitchContext(term_head->wnd);
        term_close(term_head->wnd);
    }
    vykPopContext(&callers_context);
}

// For a change of cell size that comes without a resize event, such as a switch to another atlas:
// each game learns its new cell size while its window stays as it is.
void TermResizeAll() {
    for (TermWindow* term = term_head; term; term = term->next) TellSize(*term->game, CurrentLayout(term->wnd));
}
