// The X key code of each physical key. On Linux it is the kernel's code for the key plus 8, whatever the layout.
#pragma once

#include <linux/input-event-codes.h>

#include <array>
#include <cstdint>

#include "base/keys.h"

// One row of the list from which both lookup tables below are built, so a new key is added in one
// place. The code is the kernel's, without the X offset.
struct KernelKey {
    KeyInfo key;
    uint8_t code;
};

// clang-format off
constexpr KernelKey kKernelKeys[] = {
    {VYK_BACKSPACE, KEY_BACKSPACE}, {VYK_TAB, KEY_TAB}, {VYK_ENTER, KEY_ENTER}, {VYK_PAUSE, KEY_PAUSE},
    {VYK_ESCAPE, KEY_ESC}, {VYK_SPACE, KEY_SPACE},
    {VYK_PAGEUP, KEY_PAGEUP}, {VYK_PAGEDOWN, KEY_PAGEDOWN}, {VYK_END, KEY_END}, {VYK_HOME, KEY_HOME},
    {VYK_LEFT, KEY_LEFT}, {VYK_UP, KEY_UP}, {VYK_RIGHT, KEY_RIGHT}, {VYK_DOWN, KEY_DOWN}, {VYK_INSERT, KEY_INSERT},
    {VYK_DELETE, KEY_DELETE},
    {VYK_0, KEY_0}, {VYK_1, KEY_1}, {VYK_2, KEY_2}, {VYK_3, KEY_3}, {VYK_4, KEY_4}, {VYK_5, KEY_5}, {VYK_6, KEY_6},
    {VYK_7, KEY_7}, {VYK_8, KEY_8}, {VYK_9, KEY_9},
    {VYK_A, KEY_A}, {VYK_B, KEY_B}, {VYK_C, KEY_C}, {VYK_D, KEY_D}, {VYK_E, KEY_E}, {VYK_F, KEY_F}, {VYK_G, KEY_G},
    {VYK_H, KEY_H}, {VYK_I, KEY_I}, {VYK_J, KEY_J}, {VYK_K, KEY_K}, {VYK_L, KEY_L}, {VYK_M, KEY_M}, {VYK_N, KEY_N},
    {VYK_O, KEY_O}, {VYK_P, KEY_P}, {VYK_Q, KEY_Q}, {VYK_R, KEY_R}, {VYK_S, KEY_S}, {VYK_T, KEY_T}, {VYK_U, KEY_U},
    {VYK_V, KEY_V}, {VYK_W, KEY_W}, {VYK_X, KEY_X}, {VYK_Y, KEY_Y}, {VYK_Z, KEY_Z},
    {VYK_NUMPAD_0, KEY_KP0}, {VYK_NUMPAD_1, KEY_KP1}, {VYK_NUMPAD_2, KEY_KP2}, {VYK_NUMPAD_3, KEY_KP3},
    {VYK_NUMPAD_4, KEY_KP4}, {VYK_NUMPAD_5, KEY_KP5}, {VYK_NUMPAD_6, KEY_KP6}, {VYK_NUMPAD_7, KEY_KP7},
    {VYK_NUMPAD_8, KEY_KP8}, {VYK_NUMPAD_9, KEY_KP9}, {VYK_NUMPAD_MULTIPLY, KEY_KPASTERISK},
    {VYK_NUMPAD_DIVIDE, KEY_KPSLASH}, {VYK_NUMPAD_ADD, KEY_KPPLUS}, {VYK_NUMPAD_SUBTRACT, KEY_KPMINUS},
    {VYK_NUMPAD_DECIMAL, KEY_KPDOT}, {VYK_NUMPAD_ENTER, KEY_KPENTER},
    {VYK_F1, KEY_F1}, {VYK_F2, KEY_F2}, {VYK_F3, KEY_F3}, {VYK_F4, KEY_F4}, {VYK_F5, KEY_F5}, {VYK_F6, KEY_F6},
    {VYK_F7, KEY_F7}, {VYK_F8, KEY_F8}, {VYK_F9, KEY_F9}, {VYK_F10, KEY_F10}, {VYK_F11, KEY_F11}, {VYK_F12, KEY_F12},
    {VYK_CAPSLOCK, KEY_CAPSLOCK}, {VYK_NUMLOCK, KEY_NUMLOCK}, {VYK_SCROLLLOCK, KEY_SCROLLLOCK},
    {VYK_LSHIFT, KEY_LEFTSHIFT}, {VYK_RSHIFT, KEY_RIGHTSHIFT}, {VYK_LCTRL, KEY_LEFTCTRL}, {VYK_RCTRL, KEY_RIGHTCTRL},
    {VYK_LALT, KEY_LEFTALT}, {VYK_RALT, KEY_RIGHTALT},
    {VYK_OEM_COLON, KEY_SEMICOLON}, {VYK_OEM_PLUS, KEY_EQUAL}, {VYK_OEM_COMMA, KEY_COMMA}, {VYK_OEM_MINUS, KEY_MINUS},
    {VYK_OEM_PERIOD, KEY_DOT}, {VYK_OEM_SLASH, KEY_SLASH}, {VYK_OEM_TILDE, KEY_GRAVE}, {VYK_OEM_OPEN, KEY_LEFTBRACE},
    {VYK_OEM_CLOSE, KEY_RIGHTBRACE}, {VYK_OEM_BACKSLASH, KEY_BACKSLASH}, {VYK_OEM_QUOTATION, KEY_APOSTROPHE},
};
// clang-format on

/// The X key code of each KeyInfo, or 0 for a key that is never reported.
constexpr auto ki_to_kc = [] {
    // KEY_A is 30 for the kernel, so VYK_A gets X key code 38.
    constexpr int kXKeyCodeOffset = 8;
    // Starts as zeros, so a KeyInfo that the list lacks stays 0. X key codes begin at 8, hence 0
    // cannot be mistaken for a real one.
    std::array<uint8_t, kKeyCount> codes{};
    // Evaluated at compile time, where a key outside the array is an error instead of a stray
    // write.
    for (const KernelKey& entry : kKernelKeys) codes[entry.key] = entry.code + kXKeyCodeOffset;
    return codes;
}();

/// The KeyInfo of each X key code below 128. Higher codes are not reported at all.
constexpr auto kc_to_ki = [] {
    // The highest code listed is that of KEY_PAUSE, 119 + 8 = 127, which just fits. A key with a
    // higher code would not compile until this array grew. DeliverKeyPress and DeliverKeyRelease
    // compare the event's code with this size before indexing. Codes that no entry names stay 0
    // and are still passed to the callback, as KeyInfo 0.
    std::array<uint8_t, 128> keys{};
    // Goes through ki_to_kc, so the offset is applied in one place and the tables stay inverse to
    // each other. The elements are bytes, so each listed KeyInfo must be at most 255.
    for (const KernelKey& entry : kKernelKeys) keys[ki_to_kc[entry.key]] = entry.key;
    return keys;
}();
