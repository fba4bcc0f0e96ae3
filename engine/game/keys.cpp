// What the keys of the host's keyboard do when they go down. Walking and turning, which last while a key is held, are
// in steering.cpp.
#include "base/keys.h"

#include "engine/game/internal/input.h"
#include "engine/game/internal/talk.h"

namespace {

/// A terminal repeats a held key more often than this, so that its presses join up into one long hold.
constexpr uint64_t kEmulatedHoldUs = 50'000;

// A code outside the range is dropped, as it would index past the key set. That also covers codes
// with the Shift bit, which are thus never marked held.
void SetHeld(Game& game, int code, bool held) {
    if (code >= 0 && code <= kKeyCodeMask) game.input.keys[code] = held;
}

// The four codes must be consecutive: callers subtract VYK_F5 to get the phrase's slot, so F7
// means slot 2.
bool IsMemoryKey(int code) { return code >= VYK_F5 && code <= VYK_F8; }

void KeyInTalkBox(Game& game, int code) {
    TalkBox& box = *game.human.talk_box;
    switch (code) {
        case VYK_PAGEUP: return box.MoveCursorHead();
        case VYK_PAGEDOWN: return box.MoveCursorTail();
        case VYK_HOME: return box.MoveCursorHome();
        case VYK_END: return box.MoveCursorEnd();
        case VYK_LEFT: return box.MoveCursorX(-1);
        case VYK_RIGHT: return box.MoveCursorX(1);
        case VYK_UP: return box.MoveCursorY(-1);
        case VYK_DOWN: return box.MoveCursorY(1);
    }
    if (IsMemoryKey(code)) StorePhrase(game, code - VYK_F5);
}

void KeyInInventory(Inventory& inventory, int code) {
    switch (code) {
        case VYK_LEFT: return inventory.FocusNext(-1, 0);
        case VYK_RIGHT: return inventory.FocusNext(1, 0);
        case VYK_UP: return inventory.FocusNext(0, 1);
        case VYK_DOWN: return inventory.FocusNext(0, -1);
    }
}

void KeyForPlayer(Game& game, int code) {
    if (code == VYK_SPACE) game.input.jump = true;
    if (code == VYK_HOME) game.human.SetActionStand(game.stamp);
    if (code == VYK_END) game.human.SetActionFall(game.stamp);
}

void OnTab(Game& game) {
    if (!game.human.talk_box)
        OpenTalkBox(game);
    else if (SayTalkBox(game))
        HideKeyboard(game);
    else
        CloseTalkBox(game);
}

void OnEscape(Game& game) {
    for (Contact& contact : game.input.contact) contact.action = CONTACT_NONE;
    if (game.human.talk_box)
        CloseTalkBox(game);
    else if (game.show_inventory)
        ToggleInventory(game);
}

void OnKeyDown(Game& game, int code) {
    if (code == VYK_TAB) OnTab(game);
    if (code == VYK_ESCAPE) OnEscape(game);
    if (code == VYK_F10) game.input.shot = true;

    // With Shift a key still edits, recalls and moves the focus, but is not held and leaves the player alone.
    const int unshifted = code & ~kKeyWithShift;
    SetHeld(game, code, true);
    // Zero has no kCursorHidden bit, so the text cursor shows at once after a key.
    game.blink = 0;
    // Tab and Escape have run by now, so this tests the box as they left it. A Tab that has just
    // opened one goes on into KeyInTalkBox, which ignores it.
    if (game.human.talk_box) return KeyInTalkBox(game, unshifted);

    KeyForPlayer(game, code);
    if (IsMemoryKey(unshifted)) RecallPhrase(game, unshifted - VYK_F5);
    if (game.show_inventory) KeyInInventory(game.inventory, unshifted);
}

void ReleaseEmulatedKey(Game& game) {
    SetHeld(game, game.emu_key, false);
    game.emu_key = 0;
}

// Turns presses without releases into a held key. The first press acts as OnKeyDown, repeats just
// renew `emu_stamp`, and ExpireEmulatedKey lets go when they stop: presses at 0, 30 and 60 ms make
// one hold, which ends at the first check after 110 ms.
void OnKeyPress(Game& game, int code) {
    game.blink = 0;
    if (game.human.talk_box && code == VYK_TAB) return CloseTalkBox(game);
    if (game.human.talk_box) return KeyInTalkBox(game, code);

    if (code == game.emu_key) {
        game.emu_stamp = game.stamp;
        return;
    }
    ReleaseEmulatedKey(game);
    if (IsMemoryKey(code)) {
        RecallPhrase(game, code - VYK_F5);
    } else if (code == VYK_TAB) {
        OpenTalkBox(game);
    } else {
        game.emu_key = code;
        game.emu_stamp = game.stamp;
        OnKeyDown(game, code);
    }
}

void DropFocusedItem(Game& game) {
    const Inventory& inventory = game.inventory;
    // The count comes first, so that an empty inventory's `focus` is not used as an index.
    if (inventory.my_items > 0 && !inventory.my_item[inventory.focus].in_use) game.DropItem(inventory.focus);
}

}  // namespace

// `now` must not lie before `emu_stamp`, or the unsigned difference wraps and the key is let go at
// once.
void ExpireEmulatedKey(Game& game, uint64_t now) {
    if (game.emu_key && now - game.emu_stamp > kEmulatedHoldUs) ReleaseEmulatedKey(game);
}

void TypeChar(Game& game, int ch) {
    // Kept as it came, before Return becomes a newline; PaintPickBar compares it with the digits
    // of its slots.
    game.input.pending_char = ch;
    if (ch == '\r') ch = '\n';

    if (!game.human.talk_box) {
        if (ch == '\n') game.human.SetActionAttack(game.stamp);
        if (ch == '0') DropFocusedItem(game);
        if (ch == 'i' || ch == 'I') ToggleInventory(game);
    } else if (ch == kCharBackspace || ch == '\n' || (ch >= ' ' && ch <= kCharDelete)) {
        game.blink = 0;
        game.human.talk_box->Input(ch);
    }
}

void Game::OnKeyb(GAME_KEYB kind, int code) {
    // A key of the host ends the repeat of an on-screen key. RepeatScreenKey calls TypeChar
    // directly and so does not stop itself.
    repeat_char = 0;
    switch (kind) {
        case KEYB_DOWN: return OnKeyDown(*this, code);
        case KEYB_UP: return SetHeld(*this, code, false);
        case KEYB_CHAR: return TypeChar(*this, code);
        case KEYB_PRESS: return OnKeyPress(*this, code);
    }
}
