// The window layer: X11 windows with an OpenGL context each, and the one loop that drives them all.
//
// A program describes a window by a table of callbacks and a request, opens it, and hands over to vykLoop:
//
//     const PlatformInterface callbacks = {.init = Init, .render = Render};  // Init calls vykSetVisible.
//     const GraphicsDesc request = {.version_major = 3, .version_minor = 0, .color_bits = 32};
//     if (vykOpen(&callbacks, &request, nullptr)) vykLoop();
//
// Everything here belongs to the main thread. Any callback may open and close windows, its own included.
//
// An outer rectangle is four ints {x, y, width, height} in screen pixels, with the window manager's frame if there is
// one. A client size is two ints {width, height}, without the frame.
#pragma once

#include "base/keys.h"
#include "platform/image/image.h"

struct VYK_WND;

/// What the pointer did, in the low four bits, and which buttons are held afterwards, in the three above.
/// The word is 0 for a button that has no name here, and for the release that follows a wheel step.
enum MouseInfo : int {
    MOVE = 1,
    LEFT_DN = 2,
    LEFT_UP = 3,
    RIGHT_DN = 4,
    RIGHT_UP = 5,
    MIDDLE_DN = 6,
    MIDDLE_UP = 7,
    WHEEL_UP = 8,
    WHEEL_DN = 9,
    ENTER = 10,
    LEAVE = 11,

    LEFT = 0x10,
    RIGHT = 0x20,
    MIDDLE = 0x40,
};

/// `info` without the held buttons.
constexpr MouseInfo MouseEventOf(MouseInfo info) { return static_cast<MouseInfo>(info & ~(LEFT | RIGHT | MIDDLE)); }

enum WndMode : int {
    VYK_WND_CURRENT = 0,  ///< Keep the mode that the window has.
    VYK_WND_WINDOWED = 1,
    VYK_WND_BORDERLESS = 2,
    VYK_WND_FULLSCREEN = 3,
};

/// A window's callbacks; any may be null. Each runs with the window's GL context current, except the `resize` that
/// vykLoop makes before its first pass.
struct PlatformInterface {
    /// Once, from vykOpen, as soon as the window and its context exist.
    void (*init)(VYK_WND* wnd);
    /// Once per pass of the loop while the window is visible.
    void (*render)(VYK_WND* wnd);
    /// After `init`, before the first pass, and whenever the client size changes.
    void (*resize)(VYK_WND* wnd, int w, int h);
    /// The user asked to close the window: call vykClose to agree. Without this callback the window just closes.
    void (*close)(VYK_WND* wnd);
    /// A physical key, VYK_NONE for one that has no code. A held key repeats its press and is released once.
    void (*keyb_key)(VYK_WND* wnd, KeyInfo key, bool down);
    /// One typed character, as a Unicode code point.
    void (*keyb_char)(VYK_WND* wnd, wchar_t character);
    void (*keyb_focus)(VYK_WND* wnd, bool has_focus);
    /// The position counts pixels from the top left corner of the client area.
    void (*mouse)(VYK_WND* wnd, int x, int y, MouseInfo info);
};

/// Bits of GraphicsDesc::flags.
constexpr int kGraphicsDebugContext = 1;
constexpr int kGraphicsDoubleBuffer = 2;  ///< Every window has two buffers, whether it asks or not.

/// What a window needs of its context and frame buffer. The first request of a process sets the least that every later
/// window gets, so that their contexts can share objects.
struct GraphicsDesc {
    int flags;
    int version_major;
    int version_minor;
    int color_bits;  ///< All channels together.
    int alpha_bits;
    int depth_bits;
    int stencil_bits;
    const int* wnd_xywh;  ///< The outer rectangle, or null for 800 x 600 in the corner of the screen.
    WndMode wnd_mode;     ///< Applied when the window is first shown.
};

// Opening, closing and the loop

/// Opens a hidden window whose context shares objects with that of `share`, which may be null, and calls `init` and
/// `resize`. The first window's context stays current; a later call puts back the context that it found.
/// Returns null when there is no display, when OpenGL falls short (it prints why), or when `init` closes the window.
/// Ends the process with status 1 when OpenGL offers no frame buffer like the one requested.
VYK_WND* vykOpen(const PlatformInterface* callbacks, const GraphicsDesc* request, VYK_WND* share);

/// Whether a display can be reached at all, which tells apart the reasons for a failed vykOpen.
bool vykHasDisplay();

/// Delivers events and renders the visible windows, oldest first, until no window is left. Only the last buffer swap of
/// a pass waits for the vertical blank, so more windows do not divide the frame rate.
void vykLoop();

/// Destroys the window. The current context stays current unless it is this window's.
void vykClose(VYK_WND* wnd);

// The current GL context

struct VYK_PUSH_CONTEXT {
    void* display;
    unsigned long drawable;
    void* context;
};

void vykPushContext(VYK_PUSH_CONTEXT* saved);
/// Makes the saved context current again, or none if its window has been closed since.
void vykPopContext(const VYK_PUSH_CONTEXT* saved);
void vykSwitchContext(const VYK_WND* wnd);

// Input state

/// Whether the key is held. Costs a round trip to the display.
bool vykGetKeyb(VYK_WND* wnd, KeyInfo key);
/// MOVE with the held buttons, and the position where `x` and `y` are not null; 0 if the pointer is on another screen.
MouseInfo vykGetMouse(VYK_WND* wnd, int* x, int* y);
void vykSetFocus(VYK_WND* wnd);
bool vykGetFocus(VYK_WND* wnd);
/// Drops a character that is half composed.
void vykCharSync(VYK_WND* wnd);

// Place and look

/// Returns the mode, and stores the outer rectangle and the client size where the pointers are not null.
WndMode vykGetRect(VYK_WND* wnd, int* xywh, int* wh);
/// Changes the mode and, unless `xywh` is null, the outer rectangle; a hidden window keeps both for when it is shown.
/// Full screen covers every monitor that the rectangle touches, and fails if that is none.
bool vykSetRect(VYK_WND* wnd, const int* xywh, WndMode mode);
void vykSetVisible(VYK_WND* wnd, bool show);
bool vykGetVisible(VYK_WND* wnd);
/// Always false: the layer does not follow this state.
bool vykIsMaximized(VYK_WND* wnd);

void vykSetTitle(VYK_WND* wnd, const char* utf8);
/// Copies at most `size` - 1 bytes of the title and a terminating zero. Returns the length copied.
int vykGetTitle(VYK_WND* wnd, char* buf, int size);

/// Makes a PNG file the window's icon. False when it cannot be read or decoded.
bool vykSetIcon(VYK_WND* wnd, const char* path);
/// The same from decoded pixels. False, with the icon as it was, for an image too large to send to the display.
bool vykSetIconData(VYK_WND* wnd, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                    const void* palette);
/// vykSetIconData as a callback for vykLoadImage, with the window as the cookie.
void _vykSetIconData(void* wnd, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                     const void* palette);

/// The owner's pointer; null in a new window.
void vykSetCookie(VYK_WND* wnd, void* cookie);
void* vykGetCookie(VYK_WND* wnd);
