// From the bytes that a terminal sends to key and mouse events.
//
// Each Parse function looks at the head of `bytes`. It delivers what it recognises there and returns its length, or
// returns 0 for what is not its form or has not arrived whole.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/keys.h"
#include "client/terminal/terminal.h"

namespace {

/// How a terminal tells the modifiers that are held.
enum HeldBits { kHeldShift = 1, kHeldAlt = 2, kHeldControl = 4 };

size_t ParseSingleByte(std::string_view bytes, const TerminalEvents& events) {
    const char byte = bytes[0];
    if ((byte >= ' ' && byte <= '~') || byte == '\b' || byte == '\n' || byte == '\r')
        events.key(TerminalKey::kChar, byte, events.cookie);
    else if (byte == kCharDelete)  // What most terminals send for the Backspace key.
        events.key(TerminalKey::kChar, kCharBackspace, events.cookie);
    else if (byte == '\t')
        events.key(TerminalKey::kPress, VYK_TAB, events.cookie);
    else
        return 0;
    if (byte == ' ') events.key(TerminalKey::kPress, VYK_SPACE, events.cookie);
    return 1;
}

size_t ParseSpecialKey(std::string_view bytes, const TerminalEvents& events) {
    static constexpr struct {
        std::string_view sequence;
        int code;
        TerminalKey kind = TerminalKey::kPress;
    } kKeys[] = {
        {"\033OP", VYK_F1},      {"\033OQ", VYK_F2},        {"\033[2~", VYK_INSERT},
        {"\033[5~", VYK_PAGEUP}, {"\033[6~", VYK_PAGEDOWN}, {"\033[3~", kCharDelete, TerminalKey::kChar},
        {"\033[A", VYK_UP},      {"\033[B", VYK_DOWN},      {"\033[C", VYK_RIGHT},
        {"\033[D", VYK_LEFT},    {"\033[H", VYK_HOME},      {"\033[F", VYK_END},
    };
    for (const auto& key : kKeys) {
        if (!bytes.starts_with(key.sequence)) continue;
        events.key(key.kind, key.code, events.cookie);
        return key.sequence.size();
    }
    return 0;
}

KeyInfo ModifiableKey(char name) {
    switch (name) {
        case 'A': return VYK_UP;
        case 'B': return VYK_DOWN;
        case 'C': return VYK_RIGHT;
        case 'D': return VYK_LEFT;
        case 'P': return VYK_F1;
        case 'Q': return VYK_F2;
        case '2': return VYK_INSERT;
        case '3': return VYK_DELETE;
        case '5': return VYK_PAGEUP;
        case '6': return VYK_PAGEDOWN;
        default: return VYK_NONE;
    }
}

/// ESC [ 1 ; modifiers key
size_t ParseModifiedKey(std::string_view bytes, const TerminalEvents& events) {
    constexpr size_t kLength = 6;
    if (!bytes.starts_with("\033[1;") || bytes.size() < kLength) return 0;
    const int held = bytes[4] - '1';
    const int modifiers = (held & kHeldShift ? kKeyWithShift : 0) | (held & kHeldAlt ? kKeyWithAlt : 0) |
                          (held & kHeldControl ? kKeyWithControl : 0);
    if (const KeyInfo key = ModifiableKey(bytes[5])) events.key(TerminalKey::kPress, key | modifiers, events.cookie);
    return kLength;
}

void DeliverMouse(int button, int x, int y, bool pressed, const TerminalEvents& events) {
    constexpr int kWhichBits = 3, kMotion = 32, kWheel = 64;
    constexpr int kLeft = 0, kRight = 2;
    constexpr int kUp = 0, kDown = 1;
    const int which = button & kWhichBits;
    TerminalMouse kind = TerminalMouse::kMove;
    if (button >= kWheel) {
        if (which > kDown) return;  // Sideways.
        kind = which == kUp ? TerminalMouse::kWheelUp : TerminalMouse::kWheelDown;
    } else if (button < kMotion && which == kLeft) {
        kind = pressed ? TerminalMouse::kLeftDown : TerminalMouse::kLeftUp;
    } else if (button < kMotion && which == kRight) {
        kind = pressed ? TerminalMouse::kRightDown : TerminalMouse::kRightUp;
    }
    events.mouse(kind, x - 1, y - 1, events.cookie);
}

/// ESC [ < button ; x ; y, then M for a press or a motion and m for a release
size_t ParseMouseReport(std::string_view bytes, const TerminalEvents& events) {
    constexpr std::string_view kStart = "\033[<";
    constexpr int kFieldLimit = 1 << 20;  // Beyond the size of any terminal, and far from overflowing.
    if (!bytes.starts_with(kStart)) return 0;

    int fields[3] = {};
    int field = 0;
    for (size_t i = kStart.size(); i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte >= '0' && byte <= '9') {
            fields[field] = std::min(fields[field] * 10 + (byte - '0'), kFieldLimit);
        } else if (byte == ';' && field < 2) {
            ++field;
        } else {
            if (field == 2 && (byte == 'M' || byte == 'm'))
                DeliverMouse(fields[0], fields[1], fields[2], byte == 'M', events);
            return i + 1;
        }
    }
    return 0;
}

bool IsReportedKey(std::string_view key) {
    if (key.size() == 1) return key[0] >= '!' && key[0] <= '}' && !std::strchr("\"',;\\_`|", key[0]);
    return key[0] == 'B' && ((key[1] >= 'A' && key[1] <= 'Z') || (key[1] >= 'a' && key[1] <= 'h'));
}

/// ESC _ K action modifiers key ESC \, with a key of one or two bytes. Only Control+U has an effect.
size_t ParseKeyReport(std::string_view bytes, const TerminalEvents&) {
    constexpr std::string_view kEnd = "\033\\";
    constexpr size_t kModifiersAt = 4, kKeyAt = 5;
    if (!bytes.starts_with("\033_K")) return 0;
    const size_t end = bytes.find(kEnd, kKeyAt + 1);
    if (end > kKeyAt + 2) return 0;

    const std::string_view key = bytes.substr(kKeyAt, end - kKeyAt);
    const char modifiers = bytes[kModifiersAt];
    if (key == "U" && modifiers >= 'A' && modifiers <= 'P' && (modifiers - 'A') & kHeldControl) {
        running = false;
        return 0;
    }
    return IsReportedKey(key) ? end + kEnd.size() : 0;
}

size_t ParseOne(std::string_view bytes, const TerminalEvents& events) {
    for (const auto parse : {ParseSingleByte, ParseSpecialKey, ParseModifiedKey, ParseMouseReport, ParseKeyReport})
        if (const size_t length = parse(bytes, events)) return length;
    return 0;
}

}  // namespace

size_t ParseEvents(std::string_view bytes, const TerminalEvents& events) {
    size_t used = 0;
    while (used < bytes.size()) {
        const size_t length = ParseOne(bytes.substr(used), events);
        if (length == 0) break;
        used += length;
    }
    return used;
}

void ParseInput(Terminal& terminal, const TerminalEvents& events) {
    pollfd input = {.fd = STDIN_FILENO, .events = POLLIN};
    if (poll(&input, 1, 0) <= 0 || !(input.revents & POLLIN)) return;
    char* const stream = terminal.stream;
    size_t& stream_bytes = terminal.stream_bytes;
    const size_t room = sizeof terminal.stream - stream_bytes;
    stream_bytes += std::max<ssize_t>(read(STDIN_FILENO, stream + stream_bytes, room), 0);

    // A tail may be a sequence that the next read completes. If nothing at all made sense, waiting will not help.
    const size_t used = ParseEvents({stream, stream_bytes}, events);
    stream_bytes = used > 0 ? stream_bytes - used : 0;
    std::memmove(stream, stream + used, stream_bytes);
}
