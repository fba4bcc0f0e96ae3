// A window's place, mode, title and icon, by the conventions that window managers share (EWMH and the Motif hints).
#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "platform/internal/monitors.h"
#include "platform/internal/x11.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xinerama.h>

namespace {

/// Marks a request as coming from an ordinary application, not from a pager.
constexpr long kSourceApplication = 1;
/// The most that is read of a property, in units of four bytes.
constexpr long kMaxPropertyUnits = 0x10000;

/// A property's format: Xlib holds 8-bit items as chars and 32-bit items as longs.
template <typename Item>
constexpr int kFormatOf = sizeof(Item) == 1 ? 8 : 32;

template <typename Items>
void WriteProperty(const VYK_WND& wnd, const char* name, Atom type, const Items& items) {
    XChangeProperty(dpy, wnd.window, AtomNamed(name), type, kFormatOf<typename Items::value_type>, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), items.size());
}

/// Empty when the property is missing or has another type.
template <typename Item>
std::vector<Item> ReadProperty(const VYK_WND& wnd, const char* name, Atom type) {
    Atom actual_type;
    int format;
    unsigned long count, bytes_left;
    unsigned char* data = nullptr;
    const int result = XGetWindowProperty(dpy, wnd.window, AtomNamed(name), 0, kMaxPropertyUnits, False, type,
                                          &actual_type, &format, &count, &bytes_left, &data);
    if (result != Success || !data) return {};
    const auto* first = reinterpret_cast<const Item*>(data);
    std::vector<Item> items(first, first + (format == kFormatOf<Item> ? count : 0));
    XFree(data);
    return items;
}

void AskWindowManager(const VYK_WND& wnd, const char* request, const std::array<long, 5>& arguments) {
    XEvent event = {};
    event.xclient = {
        .type = ClientMessage, .window = wnd.window, .message_type = AtomNamed(request), .format = kFormatOf<long>};
    std::copy(arguments.begin(), arguments.end(), event.xclient.data.l);
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

void AskForFullScreen(const VYK_WND& wnd, bool full_screen) {
    const long state = AtomNamed("_NET_WM_STATE_FULLSCREEN");
    AskWindowManager(wnd, "_NET_WM_STATE", {full_screen, state, 0, kSourceApplication, 0});
}

void SetDecorated(const VYK_WND& wnd, bool decorated) {
    constexpr long kDecorationsAreValid = 2;
    const std::array<long, 5> hints = {kDecorationsAreValid, 0, decorated, 0, 0};
    WriteProperty(wnd, "_MOTIF_WM_HINTS", AtomNamed("_MOTIF_WM_HINTS"), hints);
}

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

FrameExtents FrameOf(const VYK_WND& wnd) {
    if (wnd.mode != VYK_WND_WINDOWED) return {};
    const auto values = ReadProperty<long>(wnd, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (values.size() != 4) return {};
    const auto side = [&values](int i) -> int { return std::clamp<long>(values[i], 0, INT16_MAX); };
    return {side(0), side(1), side(2), side(3)};
}

ScreenRect ClientRect(const VYK_WND& wnd) {
    XWindowAttributes attributes;
    XGetWindowAttributes(dpy, wnd.window, &attributes);
    ScreenRect rect = {.width = attributes.width, .height = attributes.height};
    Window child;
    XTranslateCoordinates(dpy, wnd.window, attributes.root, 0, 0, &rect.x, &rect.y, &child);
    return rect;
}

ScreenRect WithFrame(const ScreenRect& client, const FrameExtents& frame) {
    return {client.x - frame.left, client.y - frame.top, frame.left + client.width + frame.right,
            frame.top + client.height + frame.bottom};
}

ScreenRect GivenOrCurrentRect(const VYK_WND& wnd, const int* xywh) {
    return xywh ? ScreenRect{xywh[0], xywh[1], xywh[2], xywh[3]} : WithFrame(ClientRect(wnd), FrameOf(wnd));
}

std::vector<ScreenRect> Monitors() {
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(dpy, &count);
    if (!screens) return {};
    std::vector<ScreenRect> monitors;
    for (const XineramaScreenInfo& screen : std::span(screens, count))
        monitors.push_back({screen.x_org, screen.y_org, screen.width, screen.height});
    XFree(screens);
    return monitors;
}

void StorePlacement(VYK_WND& wnd, const ScreenRect& rect, WndMode mode) {
    wnd.mode = mode;
    wnd.placement_pending = true;
    wnd.place_x = rect.x;
    wnd.place_y = rect.y;
    wnd.place_w = rect.width;
    wnd.place_h = rect.height;
}

bool EnterFullScreen(VYK_WND& wnd, const ScreenRect& rect) {
    const auto edges = SpanMonitors(Monitors(), rect);
    if (!edges) return false;
    AskWindowManager(wnd, "_NET_WM_FULLSCREEN_MONITORS",
                     {edges->top, edges->bottom, edges->left, edges->right, kSourceApplication});
    wnd.mode = VYK_WND_FULLSCREEN;
    AskForFullScreen(wnd, true);
    return true;
}

void EnterPlainMode(VYK_WND& wnd, const int* xywh, WndMode mode) {
    SetDecorated(wnd, mode == VYK_WND_WINDOWED);
    wnd.mode = mode;
    AskForFullScreen(wnd, false);
    if (!xywh) return;
    const FrameExtents frame = FrameOf(wnd);
    // A side of no length would be a fatal X error.
    XMoveResizeWindow(dpy, wnd.window, xywh[0], xywh[1], std::max(xywh[2] - frame.left - frame.right, 1),
                      std::max(xywh[3] - frame.top - frame.bottom, 1));
}

/// The most 32-bit items that one request can store in a property.
int64_t MaxPropertyItems() {
    constexpr int kRequestHeaderUnits = 8;
    return std::max(XMaxRequestSize(dpy), XExtendedMaxRequestSize(dpy)) - kRequestHeaderUnits;
}

}  // namespace

WndMode vykGetRect(VYK_WND* wnd, int* xywh, int* wh) {
    XSync(dpy, False);
    if (!xywh && !wh) return wnd->mode;
    const ScreenRect client = ClientRect(*wnd);
    if (wh) {
        wh[0] = client.width;
        wh[1] = client.height;
    }
    if (xywh) {
        const ScreenRect outer = WithFrame(client, FrameOf(*wnd));
        xywh[0] = outer.x;
        xywh[1] = outer.y;
        xywh[2] = outer.width;
        xywh[3] = outer.height;
    }
    return wnd->mode;
}

bool vykSetRect(VYK_WND* wnd, const int* xywh, WndMode mode) {
    if (mode == VYK_WND_CURRENT) mode = wnd->mode;
    if (!wnd->visible) {
        StorePlacement(*wnd, GivenOrCurrentRect(*wnd, xywh), mode);
        return true;
    }
    if (mode != VYK_WND_FULLSCREEN)
        EnterPlainMode(*wnd, xywh, mode);
    else if (!EnterFullScreen(*wnd, GivenOrCurrentRect(*wnd, xywh)))
        return false;
    XSync(dpy, False);
    return true;
}

void vykSetVisible(VYK_WND* wnd, bool show) {
    wnd->visible = show;
    (show ? XMapWindow : XUnmapWindow)(dpy, wnd->window);
    if (show && wnd->placement_pending) {
        const int place[] = {wnd->place_x, wnd->place_y, wnd->place_w, wnd->place_h};
        vykSetRect(wnd, place, wnd->mode);
    }
    XSync(dpy, False);
}

bool vykGetVisible(VYK_WND* wnd) { return wnd->visible; }
bool vykIsMaximized(VYK_WND*) { return false; }

void vykSetTitle(VYK_WND* wnd, const char* utf8) {
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        WriteProperty(*wnd, name, AtomNamed("UTF8_STRING"), std::string_view(utf8));
    XSync(dpy, False);
}

int vykGetTitle(VYK_WND* wnd, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    const auto title = ReadProperty<char>(*wnd, "_NET_WM_NAME", AtomNamed("UTF8_STRING"));
    const int length = std::min<int>(title.size(), size - 1);
    *std::copy_n(title.begin(), length, buf) = '\0';
    return length;
}

bool vykSetIcon(VYK_WND* wnd, const char* path) { return vykLoadImage(path, wnd, _vykSetIconData); }

bool vykSetIconData(VYK_WND* wnd, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                    const void* palette) {
    constexpr int kSizeItems = 2;
    const int64_t items = kSizeItems + int64_t{w} * h;
    if (w <= 0 || h <= 0 || items > MaxPropertyItems()) return false;
    std::vector<unsigned long> icon(items);
    icon[0] = w;
    icon[1] = h;
    Convert_UL_AARRGGBB(&icon[kSizeItems], format, w, h, pixels, pal_size, palette);
    WriteProperty(*wnd, "_NET_WM_ICON", XA_CARDINAL, icon);
    XSync(dpy, False);
    return true;
}

void _vykSetIconData(void* wnd, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                     const void* palette) {
    vykSetIconData(static_cast<VYK_WND*>(wnd), format, w, h, pixels, pal_size, palette);
}
