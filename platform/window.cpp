// Opening and closing windows.
#include "platform/window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/list.h"
#include "platform/internal/x11.h"

Display* dpy;
VYK_WND* wnd_head;
VYK_WND* wnd_tail;

namespace {

using Rect = std::array<int, 4>;

constexpr int kInitialWidth = 800;
constexpr int kInitialHeight = 600;
constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                            LeaveWindowMask | PointerMotionMask | ExposureMask | VisibilityChangeMask |
                            StructureNotifyMask | FocusChangeMask | PropertyChangeMask;

Rect RequestedPlace(const GraphicsDesc& request) {
    Rect place = {0, 0, kInitialWidth, kInitialHeight};
    if (request.wnd_xywh) std::copy_n(request.wnd_xywh, place.size(), place.begin());
    return place;
}

/// A window of the initial size, centred in `place`.
Window CreateXWindow(GLXFBConfig config, const Rect& place) {
    const auto [x, y, w, h] = place;
    const Window root = DefaultRootWindow(dpy);
    XVisualInfo* visual = glXGetVisualFromFBConfig(dpy, config);
    // A window whose depth is not the root's cannot inherit its border, and has to name a pixel for it.
    XSetWindowAttributes attributes = {
        .border_pixel = 0, .event_mask = kEventMask, .colormap = XCreateColormap(dpy, root, visual->visual, AllocNone)};
    const Window window = XCreateWindow(dpy, root, x + w / 2 - kInitialWidth / 2, y + h / 2 - kInitialHeight / 2,
                                        kInitialWidth, kInitialHeight, 0, visual->depth, InputOutput, visual->visual,
                                        CWBorderPixel | CWColormap | CWEventMask, &attributes);
    XFreeColormap(dpy, attributes.colormap);
    XFree(visual);
    return window;
}

void IntroduceToWindowManager(Window window) {
    Atom delete_window = AtomNamed("WM_DELETE_WINDOW");
    XSetWMProtocols(dpy, window, &delete_window, 1);
    char name[] = "mapsmith";
    char class_name[] = "VYK";
    XStoreName(dpy, window, name);
    XClassHint hint = {name, class_name};
    XSetClassHint(dpy, window, &hint);
    // Tools that list the windows name each one's machine, and some of them crash on a window that does not say.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    XTextProperty machine = {.value = reinterpret_cast<unsigned char*>(host),
                             .encoding = XA_STRING,
                             .format = 8,
                             .nitems = std::strlen(host)};
    XSetWMClientMachine(dpy, window, &machine);
}

/// A new window at the end of the list, with its context current, or null.
VYK_WND* CreateWindow(const PlatformInterface& callbacks, const GraphicsDesc& request, const VYK_WND* share) {
    static uint64_t last_serial = 0;

    const GLXFBConfig config = ChooseConfig(request);
    if (!config) return nullptr;
    const Rect place = RequestedPlace(request);
    const Window window = CreateXWindow(config, place);
    IntroduceToWindowManager(window);
    const GLXContext context = CreateCurrentContext(window, config, request, share ? share->context : nullptr);
    if (!context) {
        XDestroyWindow(dpy, window);
        return nullptr;
    }

    const auto [x, y, w, h] = place;
    auto* wnd = new VYK_WND{.window = window,
                            .context = context,
                            .mode = request.wnd_mode == VYK_WND_CURRENT ? VYK_WND_WINDOWED : request.wnd_mode,
                            .place_x = x,
                            .place_y = y,
                            .place_w = w,
                            .place_h = h,
                            .placement_pending = true,
                            .callbacks = callbacks,
                            .serial = ++last_serial};
    LinkLast(wnd_head, wnd_tail, wnd);
    OpenInputMethod(*wnd);
    return wnd;
}

/// Runs the first two callbacks. Returns the window, or null if one of them closed it.
VYK_WND* StartWindow(VYK_WND* wnd) {
    const uint64_t serial = wnd->serial;
    if (wnd->callbacks.init) wnd->callbacks.init(wnd);
    if (!WindowBySerial(serial)) return nullptr;

    int size[2];
    vykGetRect(wnd, nullptr, size);
    wnd->client_w = size[0];
    wnd->client_h = size[1];
    if (wnd->callbacks.resize) wnd->callbacks.resize(wnd, wnd->client_w, wnd->client_h);
    return WindowBySerial(serial);
}

}  // namespace

VYK_WND* vykOpen(const PlatformInterface* callbacks, const GraphicsDesc* request, VYK_WND* share) {
    if (!callbacks || !request) return nullptr;
    const bool had_display = dpy != nullptr;
    if (!had_display) dpy = XOpenDisplay(nullptr);
    if (!dpy) return nullptr;
    RequestDetectableAutoRepeat();

    VYK_PUSH_CONTEXT previous;
    vykPushContext(&previous);
    VYK_WND* wnd = CreateWindow(*callbacks, *request, share);
    if (wnd) wnd = StartWindow(wnd);

    if (had_display)
        vykPopContext(&previous);
    else if (!wnd_head)
        CloseDisplay();
    return wnd;
}

bool vykHasDisplay() {
    if (dpy) return true;
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    return true;
}

void vykClose(VYK_WND* wnd) {
    CloseInputMethod(*wnd);
    DestroyContext(wnd->context);
    XDestroyWindow(dpy, wnd->window);
    Unlink(wnd_head, wnd_tail, wnd);
    delete wnd;
}

void CloseDisplay() {
    XCloseDisplay(dpy);
    dpy = nullptr;
}

void vykSetCookie(VYK_WND* wnd, void* cookie) { wnd->cookie = cookie; }
void* vykGetCookie(VYK_WND* wnd) { return wnd->cookie; }
