// What the window layer's source files share: the display, the window record and the list of windows.
#pragma once

#include <cstdint>

#include "platform/window.h"

#include "platform/gl/glx.h"

struct VYK_WND {
    VYK_WND* prev;
    VYK_WND* next;
    XIM input_method;
    XIC input_context;  ///< Null when there is no input method; text is then looked up as Latin-1.
    Window window;
    GLXContext context;
    void* cookie;
    bool visible;
    WndMode mode;
    int place_x, place_y, place_w, place_h;  ///< The outer rectangle to apply when the window is shown.
    bool placement_pending;
    PlatformInterface callbacks;
    KeyInfo key_in_delivery;  ///< The key whose press callback is running.
    int client_w, client_h;   ///< As last passed to `resize`.
    /// Rises along the list and is never used again. A callback may close any window, so code that goes on after one
    /// holds the serial, not the pointer.
    uint64_t serial;
};

/// Open from the first vykOpen to the end of vykLoop.
extern Display* dpy;
/// The open windows, oldest first.
extern VYK_WND* wnd_head;
extern VYK_WND* wnd_tail;

/// The oldest window for which `matches` holds, or null.
template <typename Predicate>
VYK_WND* FindWindow(Predicate matches) {
    VYK_WND* wnd = wnd_head;
    while (wnd && !matches(*wnd)) wnd = wnd->next;
    return wnd;
}

/// Null if the window has been closed.
inline VYK_WND* WindowBySerial(uint64_t serial) {
    return FindWindow([serial](const VYK_WND& wnd) { return wnd.serial == serial; });
}

/// Xlib remembers the answers, so only the first use of a name goes to the server.
inline Atom AtomNamed(const char* name) { return XInternAtom(dpy, name, False); }

/// Runs a `call` that the server may refuse. Xlib's own error handler would end the process.
template <typename Call>
auto IgnoringXErrors(Call call) {
    XSync(dpy, False);
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const auto result = call();
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return result;
}

void CloseDisplay();

// context.cpp

/// The frame buffer configuration closest to the request, or null if none has a visual or the display has no GLX.
GLXFBConfig ChooseConfig(const GraphicsDesc& request);
/// Creates a context and makes it current on `window`. On failure it prints why and returns null.
GLXContext CreateCurrentContext(Window window, GLXFBConfig config, const GraphicsDesc& request, GLXContext share);
/// Releases the context first if it is current.
void DestroyContext(GLXContext context);

// input.cpp

/// Gives the window an input method and context if the locale allows it.
void OpenInputMethod(VYK_WND& wnd);
void CloseInputMethod(VYK_WND& wnd);
/// Asks the server not to send a release before each repeated press. False if it will anyway.
bool RequestDetectableAutoRepeat();

// Each of these runs the window's callbacks, after which `wnd` may be gone.

/// `composing` says that the input method took the press, whose text then comes with a later event.
void DeliverKeyPress(VYK_WND& wnd, XKeyEvent& event, bool composing);
void DeliverKeyRelease(VYK_WND& wnd, const XKeyEvent& event, bool detectable_auto_repeat);
void DeliverFocus(VYK_WND& wnd, bool has_focus);
/// For button, motion, enter and leave events.
void DeliverPointerEvent(VYK_WND& wnd, const XEvent& event);
