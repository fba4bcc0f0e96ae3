// The input is a byte each for a terminal's columns and rows, then what that terminal sends. Its events go to a game
// whose player has some items and stands beside more. A frame is played wherever the parser stops at a byte that it
// does not know: a short one if that byte is even, else a long one.
#include "client/terminal/terminal.h"
#include "engine/world/world.h"
#include "tests/fuzz/entry.h"
#include "tests/fuzz/stage.h"

namespace {

/// Keeps one input from taking up the search.
constexpr int kMaxFrames = 24;

void OnKey(TerminalKey kind, int code, void* game) {
    static_cast<Game*>(game)->OnKeyb(static_cast<Game::GAME_KEYB>(kind), code);
}

void OnMouse(TerminalMouse kind, int x, int y, void* game) {
    static_cast<Game*>(game)->OnMouse(static_cast<Game::GAME_MOUSE>(kind), x, y);
}

void HandOutItems(Stage& stage) {
    constexpr int kSword = 3, kMace = 5, kRing = 11, kHelmet = 15, kShield = 17, kApple = 28;
    for (const int proto : {kSword, kShield, kApple, kRing, kRidePotion}) stage.game->PickItem(stage.LayItem(proto));
    for (const int proto : {kMace, kHelmet, kDismountPotion}) stage.LayItem(proto);
}

}  // namespace

void Fuzz(ByteReader in) {
    constexpr int kMaxColumns = 100, kMaxRows = 60;
    UseStarterSprites();
    Server connection(1);
    Stage stage;
    server = &connection;
    stage.LayMeadow();
    stage.Start();
    const int columns = 1 + ReadU8(in) % kMaxColumns, rows = 1 + ReadU8(in) % kMaxRows;
    stage.Resize(columns, rows);
    HandOutItems(stage);

    for (int frame = 0; frame < kMaxFrames && !in.failed; ++frame) {
        ReadBytes(in, ParseEvents(AsText(in.rest), {OnKey, OnMouse, stage.game}));
        stage.Frame(ReadU8(in) % 2 == 0 ? Stage::kShortFrameUs : Stage::kLongFrameUs);
    }
}
