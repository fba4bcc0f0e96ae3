/*
 * Drives real windows on an X server that every fixture test starts for itself. A test opens a
 * window with a set of callbacks, lets tools such as xdotool act on it from outside, and runs
 * vykLoop, which returns once no window is left. Many callbacks append to the shared log `seen`,
 * which the test then compares with the expected sequence. The last test needs no display and
 * checks monitor geometry on plain rectangles.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gl/gl.h"
#include "platform/internal/monitors.h"
#include "tests/platform/virtual_display.h"
#include "tests/support/eventually.h"

namespace {

using Rect = std::array<int, 4>;
using Size = std::array<int, 2>;
using Log = std::vector<std::string>;

constexpr GraphicsDesc kRequest = {.version_major = 3, .version_minor = 0, .color_bits = 32};

/// What the callbacks of the running test saw.
Log seen;

// The log is emptied and the server is new for each test, so no keyboard layout, pointer position
// or held key carries over.
struct Windows : testing::Test {
    Windows() { seen.clear(); }

    static VYK_WND* OpenVisible(const PlatformInterface& callbacks, const char* name = "subject") {
        VYK_WND* wnd = vykOpen(&callbacks, &kRequest, nullptr);
        if (!wnd) std::abort();
        // The cookie keeps only the pointer that NameOf reads back, so `name` must outlive the
        // window; the callers pass literals.
        vykSetCookie(wnd, const_cast<char*>(name));
        vykSetTitle(wnd, name);
        vykSetVisible(wnd, true);
        return wnd;
    }

    /// Plays xdotool's commands into a new window, and runs the loop until it has delivered all that they caused.
    static void Play(PlatformInterface callbacks, const std::string& commands) {
        // The window closes itself when it is first rendered, which comes after the waiting input
        // has been delivered. The commands must therefore have finished before the loop starts.
        callbacks.render = vykClose;
        VYK_WND* wnd = OpenVisible(callbacks);
        // Keys go to the focused window, and without a window manager nothing else would give it
        // the focus.
        vykSetFocus(wnd);
        EXPECT_TRUE(vykGetFocus(wnd));
        Shell("xdotool " + commands);
        vykLoop();
    }

    VirtualDisplay display;
};

std::string NameOf(VYK_WND* wnd) { return static_cast<const char*>(vykGetCookie(wnd)); }

// In the order x, y, width, height, frame included.
Rect OuterRect(VYK_WND* wnd) {
    Rect rect;
    vykGetRect(wnd, rect.data(), nullptr);
    return rect;
}

Size ClientSize(VYK_WND* wnd) {
    Size size;
    vykGetRect(wnd, nullptr, size.data());
    return size;
}

// Also checks that vykGetKeyb agrees with the event being delivered and not with the keyboard's
// present state, since xdotool has finished by then. VYK_NONE must never read as held.
void NoteKey(VYK_WND* wnd, KeyInfo key, bool down) {
    seen.push_back(std::string(down ? "+" : "-") + caps[key]);
    if (down) {
        EXPECT_EQ(vykGetKeyb(wnd, key), key != VYK_NONE) << "held during its press, though released long since";
    }
}

void NoteChar(VYK_WND*, wchar_t character) { seen.push_back(std::to_string(character)); }

TEST_F(Windows, KeysArePhysicalWhateverTheLayout) {
    Shell("setxkbmap fr");
    // X key codes: the key right of Tab, which types an 'a' in France; Print; and one beyond the table.
    Play({.keyb_key = NoteKey, .keyb_char = NoteChar}, "key 24 107 133 127 96 86 108");
    // Seven keys make six pairs, since one of 107 and 133 goes unreported and the other comes as
    // VYK_NONE. Key 24 is reported by its position as VYK_Q but types 97, an 'a'; 43 is the '+' of
    // the number pad.
    EXPECT_EQ(seen, (Log{"+VYK_Q", "97", "-VYK_Q", "+VYK_NONE", "-VYK_NONE", "+VYK_PAUSE", "-VYK_PAUSE", "+VYK_F12",
                         "-VYK_F12", "+VYK_NUMPAD_ADD", "43", "-VYK_NUMPAD_ADD", "+VYK_RALT", "-VYK_RALT"}));
}

TEST_F(Windows, EachCharacterIsTypedOnce) {
    Shell("setxkbmap fr");
    // e acute; the euro sign with AltGr; then a dead circumflex and an e, which compose.
    Play({.keyb_char = NoteChar}, "key 11 keydown 108 key 26 keyup 108 key 34 26");
    // Key 26 types the euro sign while 108 is held, and completes the ê after 34. Neither 108 nor
    // 34 types anything alone.
    EXPECT_EQ(seen, (Log{std::to_string(L'é'), std::to_string(L'€'), std::to_string(L'ê')}));
}

TEST_F(Windows, TextFollowsAChangeOfTheKeyboardMapping) {
    const auto switch_layout = [](VYK_WND* wnd, wchar_t character) {
        NoteChar(wnd, character);
        // Only the first character switches the layout; otherwise the key pressed here would cause
        // another switch, and so on.
        if (seen.size() > 1) return;
        Shell("setxkbmap fr && xdotool key 24");
        ClientSize(wnd);  // A round trip, so that those events arrive before the window closes.
    };
    // With the keyboard extension, Xlib would keep up by itself.
    setenv("XKB_DISABLE", "1", true);
    // `init` runs inside vykOpen, so the variable is gone again before Play and the callback start
    // their tools, which inherit the environment.
    Play({.init = [](VYK_WND*) { unsetenv("XKB_DISABLE"); }, .keyb_char = switch_layout}, "key 24");
    EXPECT_EQ(seen, (Log{std::to_string('q'), std::to_string('a')}));
}

TEST_F(Windows, AHeldKeyRepeatsItsPressAndIsReleasedOnce) {
    // Without the keyboard extension the server sends a release before each repeat.
    for (const bool has_extension : {true, false}) {
        if (!has_extension) setenv("XKB_DISABLE", "1", true);
        seen.clear();
        // The key is held for 1.5 s to outlast the delay before the server starts repeating.
        Play({.init = [](VYK_WND*) { unsetenv("XKB_DISABLE"); }, .keyb_key = NoteKey}, "keydown 25 sleep 1.5 keyup 25");
        // The number of repeats depends on timing, so the length is taken from the log: 20 entries
        // must be 19 presses and one release. The minimum of 3 makes the test fail if nothing was
        // repeated.
        Log expected(std::max<size_t>(seen.size(), 3), "+VYK_W");
        expected.back() = "-VYK_W";
        EXPECT_EQ(seen, expected) << has_extension;
    }
}

TEST_F(Windows, MouseWordsCarryTheButtonsHeldAfterwards) {
    // Static, because the callbacks are plain function pointers and their lambdas cannot capture.
    static std::vector<std::tuple<int, int, int>> events;
    // The window is 800 wide, so the pointer starts outside it and the first move enters. The last
    // move, to 900, leaves it again.
    Shell("xdotool mousemove 1000 900");
    Play({.mouse = [](VYK_WND*, int x, int y, MouseInfo info) { events.emplace_back(x, y, info); }},
         "mousemove 10 20 mousedown 1 mousedown 3 mousemove 30 40 mouseup 1 click 4 mouseup 3 click 2 click 5 click 8 "
         "mousemove 900 40");
    // With both buttons down, releasing the left one gives LEFT_UP | RIGHT. The release of a wheel
    // button is a plain 0, even while the right button is held, and button 8 gives 0 for both
    // press and release.
    const decltype(events) expected = {
        {10, 20, ENTER},
        {10, 20, MOVE},
        {10, 20, LEFT_DN | LEFT},
        {10, 20, RIGHT_DN | LEFT | RIGHT},
        {30, 40, MOVE | LEFT | RIGHT},
        {30, 40, LEFT_UP | RIGHT},
        {30, 40, WHEEL_UP | RIGHT},
        {30, 40, 0},
        {30, 40, RIGHT_UP},
        {30, 40, MIDDLE_DN | MIDDLE},
        {30, 40, MIDDLE_UP},
        {30, 40, WHEEL_DN},
        {30, 40, 0},
        {30, 40, 0},
        {30, 40, 0},
        {900, 40, LEAVE},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(Windows, HeldKeysAndButtonsCanBeAskedFor) {
    VYK_WND* wnd = OpenVisible({.render = vykClose});
    Shell("xdotool keydown 62 mousemove 12 34 mousedown 2");
    // The range goes one past the table at both ends, where the answer must be "not held". The
    // loop has not run yet, so the state cannot come from events it delivered.
    for (int key = -1; key <= kKeyCount; ++key)
        EXPECT_EQ(vykGetKeyb(wnd, static_cast<KeyInfo>(key)), key == VYK_RSHIFT) << key;
    Size at;
    EXPECT_EQ(vykGetMouse(wnd, &at[0], &at[1]), MOVE | MIDDLE);
    EXPECT_EQ(at, (Size{12, 34}));
    vykLoop();
}

TEST_F(Windows, CallbacksMayOpenAndCloseAnyWindow) {
    static VYK_WND *first, *second;
    static constexpr PlatformInterface kCloseSelf = {.render = [](VYK_WND* wnd) {
        seen.push_back(NameOf(wnd));
        vykClose(wnd);
    }};
    const auto render_first = [](VYK_WND* wnd) {
        seen.push_back(NameOf(wnd));
        if (!second) return;
        // Cleared before anything else happens, so that a further render of the first window would
        // return early instead of closing the second one twice.
        vykClose(std::exchange(second, nullptr));
        OpenVisible({.render =
                         [](VYK_WND* self) {
                             vykClose(first);
                             kCloseSelf.render(self);
                         }},
                    "opened in the pass");
    };
    first = OpenVisible({.render = render_first}, "first");
    second = OpenVisible(kCloseSelf, "second");
    OpenVisible(kCloseSelf, "third");
    vykLoop();
    // The second window is closed before its turn and never appears. The one opened during the
    // pass still gets its render, in which it closes the first window and then itself, so the loop
    // can end.
    EXPECT_EQ(seen, (Log{"first", "third", "opened in the pass"}));

    // A window that closes itself in `init` makes vykOpen return null.
    const PlatformInterface refuse = {.init = vykClose};
    EXPECT_FALSE(vykOpen(&refuse, &kRequest, nullptr));
    Play({.keyb_key = [](VYK_WND* wnd, KeyInfo, bool) { vykClose(wnd); }, .keyb_char = NoteChar}, "key a");
    // The press closes the window, so the character that belongs to it is no longer delivered and
    // the log keeps its three entries.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Windows, AWindowSharesObjectsAndPutsTheContextBack) {
    static GLuint texture;
    // glCreateTextures makes the object at once, whereas a name from glGenTextures is no texture
    // until it is bound.
    const PlatformInterface creator = {.init = [](VYK_WND*) { glCreateTextures(GL_TEXTURE_2D, 1, &texture); }};
    const PlatformInterface looker = {.init = [](VYK_WND*) { seen.push_back(glIsTexture(texture) ? "yes" : "no"); }};
    VYK_WND* owner = vykOpen(&creator, &kRequest, nullptr);
    VYK_WND* stranger = vykOpen(&looker, &kRequest, nullptr);
    VYK_WND* sharer = vykOpen(&looker, &kRequest, owner);
    EXPECT_EQ(seen, (Log{"no", "yes"}));

    GraphicsDesc impossible = kRequest;
    impossible.version_major = 9;
    testing::internal::CaptureStdout();
    // The log is not checked again, but the context must survive this failure too: the lookups
    // below depend on it.
    EXPECT_FALSE(vykOpen(&looker, &impossible, owner));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CANNOT CREATE GL CONTEXT\n");

    VYK_PUSH_CONTEXT saved;
    vykPushContext(&saved);
    vykSwitchContext(stranger);
    EXPECT_FALSE(glIsTexture(texture));
    vykPopContext(&saved);
    vykClose(stranger);
    vykClose(sharer);
    // True only while a context that shares the owner's objects is current, so closing the other
    // two windows must not have taken it away.
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteTextures(1, &texture);
    vykClose(owner);
    // The windows are all closed by now, so this restores a context that no longer exists, and has
    // to be survived.
    vykPopContext(&saved);
    vykLoop();
}

TEST_F(Windows, TheLoopReturnsAtOnceWithoutAWindow) {
    unsetenv("DISPLAY");
    const PlatformInterface callbacks = {};
    EXPECT_FALSE(vykOpen(&callbacks, &kRequest, nullptr));
    EXPECT_FALSE(vykHasDisplay());
    vykLoop();
}

TEST_F(Windows, TitleAndIconReachTheServer) {
    VYK_WND* wnd = OpenVisible({.render = vykClose}, "Grüße");
    char title[8];
    // Seven bytes in UTF-8, as ü and ß take two each, which with the terminator just fill the
    // buffer. A size of 3 leaves room for "Gr".
    EXPECT_EQ(vykGetTitle(wnd, title, sizeof(title)), 7);
    EXPECT_STREQ(title, "Grüße");
    EXPECT_EQ(vykGetTitle(wnd, title, 3), 2);
    EXPECT_STREQ(title, "Gr");

    const uint8_t pixels[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_TRUE(vykSetIconData(wnd, VYK_RGBA8, 2, 1, pixels, 0, nullptr));
    // These sides would need 10,000,000,000 bytes, more than 32 bits can count, while `pixels` has
    // eight. The call must refuse without reading them.
    EXPECT_FALSE(vykSetIconData(wnd, VYK_RGBA8, 50'000, 50'000, pixels, 0, nullptr));
    EXPECT_FALSE(vykSetIcon(wnd, "missing.png"));
    // The property holds width and height, then each pixel with its alpha moved to the front: 11
    // 22 33 44 becomes 0x44112233.
    EXPECT_EQ(Shell("xprop -name mapsmith -notype 32x _NET_WM_ICON"),
              "_NET_WM_ICON = 0x2, 0x1, 0x44112233, 0x88556677\n");
    vykLoop();
}

TEST_F(Windows, ModesAndRectanglesUnderAWindowManager) {
    display.StartWindowManager();
    const Rect place = {100, 50, 400, 300};
    VYK_WND* wnd = OpenVisible({.resize = [](VYK_WND*, int w, int) { seen.push_back(std::to_string(w)); }});
    // The window manager carries out requests in its own time, so positions are polled.
    const auto reaches = [wnd](const Rect& rect) { return Eventually([&] { return OuterRect(wnd) == rect; }); };
    const auto has_frame = [wnd] { return ClientSize(wnd)[1] < OuterRect(wnd)[3]; };
    ASSERT_TRUE(Eventually(has_frame));

    EXPECT_TRUE(vykSetRect(wnd, place.data(), VYK_WND_CURRENT));
    ASSERT_TRUE(reaches(place));
    EXPECT_TRUE(has_frame());

    // Starts just past the right edge of the screen and so touches no monitor. The refusal must
    // leave the window in windowed mode.
    const Rect off_screen = {VirtualDisplay::kWidth, 0, 10, 10};
    EXPECT_FALSE(vykSetRect(wnd, off_screen.data(), VYK_WND_FULLSCREEN));
    EXPECT_EQ(vykGetRect(wnd, nullptr, nullptr), VYK_WND_WINDOWED);
    EXPECT_TRUE(vykSetRect(wnd, nullptr, VYK_WND_FULLSCREEN));
    ASSERT_TRUE(reaches({0, 0, VirtualDisplay::kWidth, VirtualDisplay::kHeight}));
    // Without a rectangle, the window returns to the place it had before it went full screen.
    EXPECT_TRUE(vykSetRect(wnd, nullptr, VYK_WND_WINDOWED));
    ASSERT_TRUE(reaches(place));

    const Rect elsewhere = {200, 100, 320, 240};
    // The listing empties once the window is hidden; one that was never full would show nothing.
    const auto listing = [] { return Shell("wmctrl -l || true"); };
    ASSERT_NE(listing(), "") << "the window manager lists no window";
    vykSetVisible(wnd, false);
    ASSERT_TRUE(Eventually([&] { return listing().empty(); }));
    // Accepted while the window is hidden, but applied only when it is shown again, as the next
    // checks require.
    EXPECT_TRUE(vykSetRect(wnd, elsewhere.data(), VYK_WND_BORDERLESS));
    EXPECT_NE(OuterRect(wnd), elsewhere);
    vykSetVisible(wnd, true);
    ASSERT_TRUE(reaches(elsewhere));

    // Asks the window to close by its title. No callback handles this, and the loop must end all
    // the same.
    Shell("wmctrl -c subject");
    vykLoop();
    // The first width is the one the window opened with, the last that of `elsewhere`, where no
    // border takes any of the 320.
    EXPECT_EQ(seen.front(), "800");
    EXPECT_EQ(seen.back(), "320");
}

TEST(Monitors, FullScreenSpansThoseThatTheWindowTouches) {
    // The first monitor is on the right, from y 0 to 900. The second is on the left, from 100 to
    // 900, with the third directly below it down to 1400. Nothing lies below the first.
    const ScreenRect monitors[] = {{1000, 0, 1000, 900}, {0, 100, 1000, 800}, {0, 900, 1000, 500}};
    const struct {
        const char* what;
        ScreenRect window;
        std::optional<MonitorEdges> edges;
    } cases[] = {
        {"touching an edge is no overlap", {500, 200, 500, 700}, {{1, 1, 1, 1}}},
        {"side by side, the first winning the equal bottom", {900, 200, 200, 100}, {{0, 0, 1, 0}}},
        {"all three", {900, 800, 200, 200}, {{0, 2, 1, 0}}},
        {"in the gap", {1200, 1000, 100, 100}, std::nullopt},
    };
    // The edges are monitor indices in the order top, bottom, left, right. For "all three", the
    // first monitor is highest, the third lowest, the second wins the shared left edge by coming
    // earlier, and the first is rightmost: 0, 2, 1, 0.
    for (const auto& c : cases) EXPECT_EQ(SpanMonitors(monitors, c.window), c.edges) << c.what;
}

}  // namespace
