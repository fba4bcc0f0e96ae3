// The codes of physical keys, shared by the window layer, the terminal front end, the game and the editor.
#pragma once

#include <iterator>

// Every key in the order of its code, so that the enumeration and the names below cannot drift apart.
// clang-format off
#define GLYPHWALK_KEYS(_) \
    _(NONE) _(BACKSPACE) _(TAB) _(ENTER) _(PAUSE) _(ESCAPE) _(SPACE) \
    _(PAGEUP) _(PAGEDOWN) _(END) _(HOME) _(LEFT) _(UP) _(RIGHT) _(DOWN) \
    _(PRINT) _(INSERT) _(DELETE) \
    _(0) _(1) _(2) _(3) _(4) _(5) _(6) _(7) _(8) _(9) \
    _(A) _(B) _(C) _(D) _(E) _(F) _(G) _(H) _(I) _(J) _(K) _(L) _(M) \
    _(N) _(O) _(P) _(Q) _(R) _(S) _(T) _(U) _(V) _(W) _(X) _(Y) _(Z) \
    _(LWIN) _(RWIN) _(APPS) \
    _(NUMPAD_0) _(NUMPAD_1) _(NUMPAD_2) _(NUMPAD_3) _(NUMPAD_4) \
    _(NUMPAD_5) _(NUMPAD_6) _(NUMPAD_7) _(NUMPAD_8) _(NUMPAD_9) \
    _(NUMPAD_MULTIPLY) _(NUMPAD_DIVIDE) _(NUMPAD_ADD) \
    _(NUMPAD_SUBTRACT) _(NUMPAD_DECIMAL) _(NUMPAD_ENTER) \
    _(F1) _(F2) _(F3) _(F4) _(F5) _(F6) _(F7) _(F8) \
    _(F9) _(F10) _(F11) _(F12) _(F13) _(F14) _(F15) _(F16) \
    _(F17) _(F18) _(F19) _(F20) _(F21) _(F22) _(F23) _(F24) \
    _(CAPSLOCK) _(NUMLOCK) _(SCROLLLOCK) \
    _(LSHIFT) _(RSHIFT) _(LCTRL) _(RCTRL) _(LALT) _(RALT) \
    _(OEM_COLON) _(OEM_PLUS) _(OEM_COMMA) _(OEM_MINUS) _(OEM_PERIOD) \
    _(OEM_SLASH) _(OEM_TILDE) _(OEM_OPEN) _(OEM_CLOSE) \
    _(OEM_BACKSLASH) _(OEM_QUOTATION)
// clang-format on

/// VYK_NONE is 0. Digits, letters, number pad digits and function keys each have consecutive codes.
enum KeyInfo : int {
#define GLYPHWALK_KEY_CODE(name) VYK_##name,
    GLYPHWALK_KEYS(GLYPHWALK_KEY_CODE)
#undef GLYPHWALK_KEY_CODE
};

/// The name of each code, such as "VYK_ENTER".
inline constexpr const char* caps[] = {
#define GLYPHWALK_KEY_NAME(name) "VYK_" #name,
    GLYPHWALK_KEYS(GLYPHWALK_KEY_NAME)
#undef GLYPHWALK_KEY_NAME
};

constexpr int kKeyCount = std::size(caps);
static_assert(kKeyCount == 117);

// A terminal reports modifiers together with the key. They are added above the code, which stays in the low byte.
constexpr int kKeyCodeMask = 0xFF;
constexpr int kKeyWithShift = 0x100;
constexpr int kKeyWithAlt = 0x200;
constexpr int kKeyWithControl = 0x400;

/// The characters that edit a text instead of becoming part of it.
constexpr int kCharBackspace = 8;
constexpr int kCharDelete = 127;
