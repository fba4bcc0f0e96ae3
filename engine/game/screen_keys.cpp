// Typing on the on-screen keyboard. It shows only while the talk box is open.
#include <algorithm>

#include "base/keys.h"
#include "engine/game/internal/input.h"
#include "engine/game/internal/talk.h"

namespace {

constexpr uint64_t kRepeatDelayUs = 500'000;
constexpr uint64_t kRepeatIntervalUs = 30'000;

/// Does what a key other than Shift stands for, and returns the character to repeat, or 0.
char Strike(Game& game, const KeyCap& cap) {
    const bool latched = game.keyb_down[VYK_LSHIFT];
    if (cap.code == VYK_ENTER && !latched) {
        SayTalkBox(game);
        return 0;
    }
    const char ch = cap.Char(latched || game.input.keys[VYK_LSHIFT]);
    TypeChar(game, ch);
    return ch;
}

}  // namespace

Keyb::Hit KeyboardAt(const Game& game, CellPos cell) {
    return keyb.HitTest(cell.x - game.keyb_pos[0], cell.y - game.keyb_pos[1], game.keyb_size);
}

void PressScreenKey(Game& game, Contact& contact, const KeyCap& cap) {
    for (const Contact& other : game.input.contact)
        if (other.action == CONTACT_KEY && other.key == cap.code) return;

    if (cap.code == VYK_LSHIFT) {
        game.keyb_down.flip(VYK_LSHIFT);
        game.repeat_char = 0;
    } else {
        game.keyb_down.set(cap.code);
        game.repeat_char = Strike(game, cap);
    }
    game.repeat_stamp = game.stamp;
    game.held_key = contact.key = cap.code;
    contact.action = CONTACT_KEY;
}

void ReleaseScreenKey(Game& game, Contact& contact) {
    if (contact.action != CONTACT_KEY) return;
    contact.action = CONTACT_NONE;
    if (contact.key != VYK_LSHIFT) game.keyb_down.reset(contact.key);
    if (game.held_key == contact.key) game.held_key = game.repeat_char = 0;
}

void RepeatScreenKey(Game& game, uint64_t now) {
    const uint64_t held_us = now - game.repeat_stamp;
    if (!game.repeat_char || held_us < kRepeatDelayUs) return;

    const uint64_t due = (held_us - kRepeatDelayUs) / kRepeatIntervalUs + 1;
    game.repeat_stamp += due * kRepeatIntervalUs;
    // However long the pause, this many fill or empty any box.
    for (uint64_t i = 0; i < std::min<uint64_t>(due, TalkBox::kCapacity); ++i) TypeChar(game, game.repeat_char);
}

void HideKeyboard(Game& game) {
    for (Contact& contact : game.input.contact) ReleaseScreenKey(game, contact);
    game.keyb_down.reset();
    game.held_key = game.repeat_char = 0;
    game.show_keyb = false;
}
