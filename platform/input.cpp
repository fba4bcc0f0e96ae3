// Keys, typed text, the focus and the pointer.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <string>
#include <string_view>

#include "platform/internal/key_table.h"
#include "platform/internal/x11.h"

#include <X11/XKBlib.h>

namespace {

/// Enough for any single key. A longer composition is fetched again with the size that it asks for.
constexpr size_t kKeyTextBytes = 32;

// Ties each X button to its state bit and to the flags for held, pressed and released. Buttons 4
// and 5 are absent because X uses them for the wheel.
constexpr struct {
    unsigned button;
    unsigned state_mask;
    MouseInfo held, down, up;
} kButtons[] = {
    {Button1, Button1Mask, LEFT, LEFT_DN, LEFT_UP},
    {Button2, Button2Mask, MIDDLE, MIDDLE_DN, MIDDLE_UP},
    {Button3, Button3Mask, RIGHT, RIGHT_DN, RIGHT_UP},
};

int HeldButtons(unsigned state) {
    int held = 0;
    for (const auto& entry : kButtons)
        if (state & entry.state_mask) held |= entry.held;
    return held;
}

/// An event's state tells the buttons as they were before it.
int ButtonInfo(const XButtonEvent& event) {
    const bool pressed = event.type == ButtonPress;
    const int held = HeldButtons(event.state);
    // A press therefore adds its own button and a release removes it. Pressing Button1 while
    // Button3 is held gives LEFT_DN | LEFT | RIGHT, and releasing it again gives LEFT_UP | RIGHT.
    for (const auto& entry : kButtons)
        if (event.button == entry.button)
            return pressed ? entry.down | held | entry.held : entry.up | (held & ~entry.held);
    // X reports a wheel notch as a press and a release. Only the press counts, and the release
    // falls through to 0.
    if (pressed && event.button == Button4) return WHEEL_UP | held;
    if (pressed && event.button == Button5) return WHEEL_DN | held;
    return 0;
}

/// Stops at a zero byte. Bytes that begin no whole sequence are left out.
std::wstring DecodeUtf8(std::string_view bytes) {
    constexpr size_t kLongestSequence = 4;
    constexpr int kContinuationBits = 6;
    constexpr int kContinuationMask = (1 << kContinuationBits) - 1;
    std::wstring text;
    while (!bytes.empty() && bytes[0] != '\0') {
        // Made unsigned because countl_one accepts no signed type and plain char may be one.
        const uint8_t lead = bytes[0];
        const size_t leading_ones = std::countl_one(lead);
        const size_t length = std::max<size_t>(leading_ones, 1);
        // No leading ones means a single ASCII byte, and two to four give the length of the
        // sequence. Exactly one marks a stray continuation byte. That, a longer count or a
        // sequence cut off by the end costs one byte, and decoding resumes at the next.
        if (leading_ones == 1 || length > std::min(kLongestSequence, bytes.size())) {
            bytes.remove_prefix(1);
            continue;
        }
        // Keeps the payload bits of the lead byte, to which each further byte adds six. For 0xC3
        // 0xA9 the lead leaves 3, and 3 << 6 | 0x29 is 0xE9.
        wchar_t character = lead & (UINT8_MAX >> leading_ones);
        for (const char byte : bytes.substr(1, length - 1))
            character = character << kContinuationBits | (byte & kContinuationMask);
        text += character;
        bytes.remove_prefix(length);
    }
    return text;
}

std::wstring LookUpComposedText(XIC input_context, XKeyEvent& event) {
    std::string bytes(kKeyTextBytes, '\0');
    Status status;
    int count = Xutf8LookupString(input_context, &event, bytes.data(), bytes.size(), nullptr, &status);
    // The count is now the size needed, so the second lookup of the same event fits.
    if (status == XBufferOverflow) {
        bytes.resize(count);
        count = Xutf8LookupString(input_context, &event, bytes.data(), bytes.size(), nullptr, &status);
    }
    return DecodeUtf8(std::string_view(bytes).substr(0, count));
}

std::wstring LookUpLatin1Text(XKeyEvent& event) {
    // Latin-1 values equal their Unicode code points, so widening each byte is enough. The bytes
    // must be unsigned, or 0xE9 could widen to a negative number.
    std::array<uint8_t, kKeyTextBytes> bytes;
    const int count = XLookupString(&event, reinterpret_cast<char*>(bytes.data()), bytes.size(), nullptr, nullptr);
    return {bytes.begin(), bytes.begin() + count};
}

/// A server without detectable auto-repeat sends each repeat as a release and a press with the same time stamp.
bool IsFollowedByRepeat(const XKeyEvent& release) {
    // XPeekEvent blocks on an empty queue, so this check has to come first.
    if (XEventsQueued(dpy, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(dpy, &next);
    return next.type == KeyPress && next.xkey.time == release.time && next.xkey.keycode == release.keycode;
}

bool AnswersStyleQuery(XIM input_method) {
    XIMStyles* styles = nullptr;
    // XGetIMValues returns null on success and otherwise the name of the argument that failed. The
    // styles themselves are not examined, only freed.
    const char* failed_argument = XGetIMValues(input_method, XNQueryInputStyle, &styles, nullptr);
    if (styles) XFree(styles);
    return failed_argument == nullptr;
}

}  // namespace

// Both fields must be null on entry, since input_context is tested below even when XCreateIC was
// not reached. Method and context stand or fall together: without a context the method is closed
// too, so other code need only test input_context.
void OpenInputMethod(VYK_WND& wnd) {
    // The modifier selects Xlib's built-in input method instead of an external server.
    if (!XSupportsLocale() || !XSetLocaleModifiers("@im=none")) return;
    wnd.input_method = XOpenIM(dpy, nullptr, nullptr, nullptr);
    if (wnd.input_method && AnswersStyleQuery(wnd.input_method)) {
        wnd.input_context = XCreateIC(wnd.input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                      XNClientWindow, wnd.window, nullptr);
    }
    if (wnd.input_context)
        XSetICFocus(wnd.input_context);
    else
        CloseInputMethod(wnd);
}

void CloseInputMethod(VYK_WND& wnd) {
    // The context goes first because it belongs to the method. Clearing both fields lets this be
    // called again without effect.
    if (wnd.input_context) XDestroyIC(wnd.input_context);
    if (wnd.input_method) XCloseIM(wnd.input_method);
    wnd.input_context = nullptr;
    wnd.input_method = nullptr;
}

bool RequestDetectableAutoRepeat() {
    Bool supported = False;
    return XkbSetDetectableAutoRepeat(dpy, True, &supported) && supported;
}

void DeliverKeyPress(VYK_WND& wnd, XKeyEvent& event, bool composing) {
    // Copied now, because a callback may close the window and wnd must not be touched after that.
    // Every callback here is followed by a lookup of this serial.
    const uint64_t serial = wnd.serial;
    if (wnd.callbacks.keyb_key && event.keycode < kc_to_ki.size()) {
        // While the callback runs, vykGetKeyb reports this key as held, even if the server has
        // already seen it released.
        wnd.key_in_delivery = static_cast<KeyInfo>(kc_to_ki[event.keycode]);
        wnd.callbacks.keyb_key(&wnd, wnd.key_in_delivery, true);
        if (!WindowBySerial(serial)) return;
        wnd.key_in_delivery = VYK_NONE;
    }
    // A composing press still reaches keyb_key above; only its text is held back.
    if (!wnd.callbacks.keyb_char || composing) return;
    const std::wstring text =
        wnd.input_context ? LookUpComposedText(wnd.input_context, event) : LookUpLatin1Text(event);
    for (const wchar_t character : text) {
        wnd.callbacks.keyb_char(&wnd, character);
        if (!WindowBySerial(serial)) return;
    }
}

void DeliverKeyRelease(VYK_WND& wnd, const XKeyEvent& event, bool detectable_auto_repeat) {
    // Swallows the release half of a repeat, so a held key yields many presses but one release.
    if (!detectable_auto_repeat && IsFollowedByRepeat(event)) return;
    if (wnd.callbacks.keyb_key && event.keycode < kc_to_ki.size())
        wnd.callbacks.keyb_key(&wnd, static_cast<KeyInfo>(kc_to_ki[event.keycode]), false);
}

void DeliverFocus(VYK_WND& wnd, bool has_focus) {
    const uint64_t serial = wnd.serial;
    if (wnd.callbacks.keyb_focus) wnd.callbacks.keyb_focus(&wnd, has_focus);
    // The callback may have closed the window and its input context, so the serial is checked
    // before the context is read.
    if (!WindowBySerial(serial) || !wnd.input_context) return;
    (has_focus ? XSetICFocus : XUnsetICFocus)(wnd.input_context);
}

void DeliverPointerEvent(VYK_WND& wnd, const XEvent& event) {
    if (!wnd.callbacks.mouse) return;
    // Generic because the motion, crossing and button events are different types that all have x
    // and y.
    const auto deliver = [&wnd](const auto& at, int info) {
        wnd.callbacks.mouse(&wnd, at.x, at.y, static_cast<MouseInfo>(info));
    };
    switch (event.type) {
        case MotionNotify: return deliver(event.xmotion, MOVE | HeldButtons(event.xmotion.state));
        case EnterNotify: return deliver(event.xcrossing, ENTER | HeldButtons(event.xcrossing.state));
        case LeaveNotify: return deliver(event.xcrossing, LEAVE | HeldButtons(event.xcrossing.state));
        default: return deliver(event.xbutton, ButtonInfo(event.xbutton));
    }
}

bool vykGetKeyb(VYK_WND* wnd, KeyInfo key) {
    // The range is checked before the key is used as an index. A code of 0 marks a key that has no
    // X key code.
    if (key <= VYK_NONE || key >= kKeyCount || ki_to_kc[key] == 0) return false;
    if (key == wnd->key_in_delivery) return true;
    constexpr int kXKeyCodes = 256;
    char held[kXKeyCodes / CHAR_BIT];
    XQueryKeymap(dpy, held);
    const int code = ki_to_kc[key];
    // The keymap holds one bit per key code, lowest bit first. Code 38 is bit 6 of byte 4.
    return (held[code / CHAR_BIT] >> (code % CHAR_BIT)) & 1;
}

MouseInfo vykGetMouse(VYK_WND* wnd, int* x, int* y) {
    Window root, child;
    int root_x, root_y, window_x, window_y;
    unsigned state;
    // Fails when the pointer is on another screen; x and y are then left as they were.
    if (!XQueryPointer(dpy, wnd->window, &root, &child, &root_x, &root_y, &window_x, &window_y, &state)) return {};
    if (x) *x = window_x;
    if (y) *y = window_y;
    return static_cast<MouseInfo>(MOVE | HeldButtons(state));
}

void vykSetFocus(VYK_WND* wnd) {
    // The server answers with a fatal error if the window is not on the screen, and only it knows for certain.
    IgnoringXErrors([wnd] { return XSetInputFocus(dpy, wnd->window, RevertToNone, CurrentTime); });
}

bool vykGetFocus(VYK_WND* wnd) {
    Window focus;
    int revert_to;
    XGetInputFocus(dpy, &focus, &revert_to);
    return focus == wnd->window;
}

void vykCharSync(VYK_WND* wnd) {
    if (!wnd->input_context) return;
    // The text of an unfinished composition is thrown away, not delivered, but Xlib hands over its
    // memory to be freed.
    if (char* unfinished = Xutf8ResetIC(wnd->input_context)) XFree(unfinished);
}
