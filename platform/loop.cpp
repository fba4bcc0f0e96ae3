// The loop: each pass delivers every waiting event, then renders every visible window.
#include <cstdio>
#include <cstring>

#include "platform/internal/x11.h"

namespace {

// The values are passed to GLX as they are: the number of vertical blanks to wait for.
enum SwapInterval : int { kSwapAtOnce = 0, kSwapAtVerticalBlank = 1 };

/// What the display can do, asked once before the first pass.
struct Abilities {
    bool detectable_auto_repeat;
    PFNGLXSWAPINTERVALEXTPROC set_swap_interval;  ///< Null without the extension.
};

Abilities QueryAbilities() {
    const char* extensions = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    // The extension string decides, since GLX may return an address even for a function that the
    // display does not support.
    const bool has_swap_control = extensions && std::strstr(extensions, "GLX_EXT_swap_control");
    return {RequestDetectableAutoRepeat(),
            has_swap_control ? FindGLXFunction<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT") : nullptr};
}

/// Visits the windows oldest first. One that a visit opens gets its turn too, and one that it closes does not.
template <typename Visit>
void ForEachWindow(Visit visit) {
    // Searches from the head each time instead of following next, which a visit may have freed.
    // With serials 1, 2 and 3, if the visit to 1 closes 2 and opens 4, then 3 and 4 follow.
    // Serials must be above zero to be found.
    uint64_t visited = 0;
    while (VYK_WND* wnd = FindWindow([&visited](const VYK_WND& candidate) { return candidate.serial > visited; })) {
        visited = wnd->serial;
        visit(*wnd);
    }
}

void DeliverSize(VYK_WND& wnd) {
    if (wnd.callbacks.resize) wnd.callbacks.resize(&wnd, wnd.client_w, wnd.client_h);
}

void DeliverConfigure(VYK_WND& wnd, const XConfigureEvent& event) {
    // The server also sends this event when a window merely moves.
    if (event.width == wnd.client_w && event.height == wnd.client_h) return;
    wnd.client_w = event.width;
    wnd.client_h = event.height;
    DeliverSize(wnd);
}

void DeliverClientMessage(VYK_WND& wnd, const XClientMessageEvent& event) {
    // Other client messages are ignored. With a close callback, the window stays open unless the
    // callback closes it.
    if (static_cast<Atom>(event.data.l[0]) != AtomNamed("WM_DELETE_WINDOW")) return;
    if (wnd.callbacks.close)
        wnd.callbacks.close(&wnd);
    else
        vykClose(&wnd);
}

void Dispatch(XEvent& event, const Abilities& abilities) {
    // The input method must see every event first. A consumed key press is still dispatched, so
    // that keyb_key hears of it.
    const bool consumed = XFilterEvent(&event, None);
    if (consumed) std::puts("XFilter CONSUMED!");
    // Handled before the window lookup because it concerns the whole keyboard, whose mapping Xlib
    // caches.
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }

    VYK_WND* wnd = FindWindow([&event](const VYK_WND& candidate) { return candidate.window == event.xany.window; });
    // Events of a closed window may still be in the queue.
    if (!wnd) return;
    vykSwitchContext(wnd);
    switch (event.type) {
        case KeyPress: return DeliverKeyPress(*wnd, event.xkey, consumed);
        case KeyRelease: return DeliverKeyRelease(*wnd, event.xkey, abilities.detectable_auto_repeat);
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        case EnterNotify:
        case LeaveNotify: return DeliverPointerEvent(*wnd, event);
        case FocusIn: return DeliverFocus(*wnd, true);
        case FocusOut: return DeliverFocus(*wnd, false);
        case ConfigureNotify: return DeliverConfigure(*wnd, event.xconfigure);
        case ClientMessage: return DeliverClientMessage(*wnd, event.xclient);
    }
}

void DeliverEvents(const Abilities& abilities) {
    // XPending also flushes pending requests, and since it found an event, XNextEvent does not
    // block.
    while (XPending(dpy)) {
        XEvent event;
        XNextEvent(dpy, &event);
        Dispatch(event, abilities);
    }
}

void SwapBuffers(uint64_t serial, SwapInterval interval, const Abilities& abilities) {
    // Null for serial 0, which stands for no window yet, and for a window closed since it was
    // rendered.
    const VYK_WND* wnd = WindowBySerial(serial);
    if (!wnd) return;
    if (abilities.set_swap_interval) abilities.set_swap_interval(dpy, wnd->window, interval);
    glXSwapBuffers(dpy, wnd->window);
}

/// A window is swapped only once it is known whether another follows, since only the last may wait.
void RenderWindows(const Abilities& abilities) {
    uint64_t rendered = 0;
    ForEachWindow([&](VYK_WND& wnd) {
        if (!wnd.callbacks.render || !wnd.visible) return;
        // Swaps the window before this one. With three windows, the first two swap at once and the
        // third after the loop, so a pass waits for one vertical blank, not three.
        SwapBuffers(rendered, kSwapAtOnce, abilities);
        rendered = wnd.serial;
        vykSwitchContext(&wnd);
        wnd.callbacks.render(&wnd);
    });
    SwapBuffers(rendered, kSwapAtVerticalBlank, abilities);
}

}  // namespace

void vykLoop() {
    if (!dpy) return;
    XSync(dpy, False);
    // Tells each window its size before any event or rendering.
    ForEachWindow(DeliverSize);
    const Abilities abilities = QueryAbilities();
    // A callback may close the last window during event delivery; RenderWindows then finds nothing
    // to do and the loop ends.
    while (wnd_head) {
        DeliverEvents(abilities);
        RenderWindows(abilities);
    }
    CloseDisplay();
}
