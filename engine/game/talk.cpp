/*
 * Opens, closes and empties the player's talk box, and sends typed text and recalled phrases alike
 * through one helper that also shows them locally.
 */
#include "engine/game/internal/talk.h"

#include "engine/game/game.h"
#include "engine/game/internal/input.h"
#include "engine/game/internal/network.h"

namespace {

void Say(Game& game, const TalkBox& box) {
    SendTalk(box.Text());
    game.human.AddTalk(box, game.stamp);
    game.blink = kCursorHidden;
}

}  // namespace

bool OpenTalkBox(Game& game) {
    if (!game.show_buttons) return false;
    game.CancelItemContacts();
    game.blink = kCursorHidden;
    game.human.talk_box = MakeTalkBox();
    return true;
}

void CloseTalkBox(Game& game) {
    game.human.talk_box.reset();
    HideKeyboard(game);
}

bool SayTalkBox(Game& game) {
    // The box must be open; after speaking it stays open, emptied for the next text.
    TalkBox& box = *game.human.talk_box;
    if (box.len == 0) return false;
    Say(game, box);
    box = MakeTalkBox();
    return true;
}

void StorePhrase(Game& game, int slot) {
    const TalkBox& box = *game.human.talk_box;
    // Storing an empty box silences the slot, since recall skips length 0.
    game.talk_mem[slot] = {box.text, box.len};
    WriteConf(&game);
}

void RecallPhrase(Game& game, int slot) {
    const TalkMemory& phrase = game.talk_mem[slot];
    // An open talk box keeps its text.
    if (phrase.len > 0) Say(game, MakeTalkBox({phrase.text.data(), static_cast<size_t>(phrase.len)}, phrase.len));
}
