// The input is the file of the talk memory. A game reads it and says each phrase, on the screen and to a server.
#include "base/keys.h"
#include "tests/fuzz/entry.h"
#include "tests/fuzz/stage.h"

void Fuzz(ByteReader in) {
    UseStarterSprites();
    Server connection(1);
    Stage stage;
    stage.dir.Write(GetConfPath(), in.rest);
    server = &connection;
    stage.Start();
    for (const int key : {VYK_F5, VYK_F6, VYK_F7, VYK_F8}) stage.game->OnKeyb(Game::KEYB_DOWN, key);
    stage.Frame();
}
