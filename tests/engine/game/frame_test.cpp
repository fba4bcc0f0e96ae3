// Steering, the player's actions, and the clock of the interface.
#include <filesystem>

#include "base/file.h"
#include "engine/game/internal/input.h"
#include "engine/physics/physics.h"
#include "play.h"

namespace {

using Frames = Play;

// The cases run in order and depend on it: Tab starts typing in one, and Escape ends that in the
// next before End makes the player fall.
TEST_F(Frames, KeysSteer) {
    const struct {
        const char* what;
        std::vector<int> keys;
        bool inventory;
        float x, y, torque;
    } cases[] = {
        {"a diagonal is no faster", {VYK_A, VYK_W}, false, -0.70710678f, 0.70710678f, 0},
        {"two keys for one way", {VYK_D, VYK_RIGHT}, false, 1, 0, 0},
        {"opposite keys", {VYK_UP, VYK_S, VYK_Q, VYK_F2}, false, 0, 0, 0},
        {"sneaking", {VYK_DOWN, VYK_RSHIFT, VYK_PAGEUP}, false, 0, -0.5f, 1},
        {"arrows belong to the inventory", {VYK_LEFT, VYK_W, VYK_E}, true, 0, 1, -1},
        {"a key with modifier bits is not held", {VYK_W | kKeyWithShift, VYK_Q | kKeyWithAlt}, false, 0, 0, 0},
        {"nothing steers while typing", {VYK_W, VYK_Q, VYK_TAB}, false, 0, 0, 0},
        {"a fallen player only turns", {VYK_ESCAPE, VYK_END, VYK_W, VYK_Q, VYK_SPACE}, false, 0, 0, 1},
    };
    for (const auto& c : cases) {
        // Losing the focus lets go of the keys held by the case before.
        game->OnFocus(false);
        game->show_inventory = c.inventory;
        for (const int code : c.keys) game->OnKeyb(Game::KEYB_DOWN, code);
        const PhysicsIO io = Steer(*game);
        // A diagonal has both parts divided by the square root of 2, and sneaking halves the
        // force.
        EXPECT_FLOAT_EQ(io.x_force, c.x) << c.what;
        EXPECT_FLOAT_EQ(io.y_force, c.y) << c.what;
        EXPECT_EQ(io.torque, c.torque) << c.what;
        EXPECT_FALSE(io.jump) << c.what;
    }
}

// A `KEYB_PRESS` has no matching release, so it expires by time. The second press at 30
// milliseconds starts the 50 anew, the key is still held at exactly 50, and one microsecond later
// it is gone.
TEST_F(Frames, APressCountsAsHeldFor50Milliseconds) {
    const KeySet& keys = game->input.keys;
    game->OnKeyb(Game::KEYB_PRESS, VYK_UP);
    Frame(30'000);
    game->OnKeyb(Game::KEYB_PRESS, VYK_UP);
    Frame(50'000);
    EXPECT_TRUE(keys[VYK_UP]);
    EXPECT_GT(Player().pos[1], 0);
    EXPECT_EQ(Player().anim, 1);
    Frame(1);
    EXPECT_TRUE(keys.none());

    // A new press replaces the one before it, so only one key at a time is held this way.
    game->OnKeyb(Game::KEYB_PRESS, VYK_UP);
    game->OnKeyb(Game::KEYB_PRESS, VYK_LEFT);
    EXPECT_EQ(keys, KeySet().set(VYK_LEFT));
}

TEST_F(Frames, AJumpWaitsForAStepOfThePhysics) {
    Tap(VYK_SPACE);
    // One microsecond is too short for a step of the physics, so the jump has to be remembered
    // until a later frame runs one.
    Frame(1);
    Wait(100);
    EXPECT_GT(Player().pos[2], 20);
    Wait(1000);
    EXPECT_LT(Player().pos[2], 1);
}

TEST_F(Frames, TheInterfaceMovesInStepsAndIgnoresAPause) {
    Type("I");
    // Three steps fit into 16,528 microseconds but six do not fit into 33,055, so a step takes a
    // little over 5,509. A frame of 600,000 counts as a pause and adds a single step, while one of
    // 500,000 is played in full and runs the panel to its end at 39.
    for (const auto& [elapsed_us, slide] : {std::pair{16'528, 3}, {16'527, 5}, {600'000, 6}, {500'000, 39}}) {
        Frame(elapsed_us);
        EXPECT_EQ(game->inventory_slide, slide);
    }
}

TEST_F(Frames, AFallAndAStandUpInterruptEachOtherSmoothly) {
    // Home does nothing for a player who is on their feet.
    Tap(VYK_HOME);
    EXPECT_EQ(Player().req.action, ACTION_NONE);
    Tap(VYK_END);
    const int last = Player().sprite->anim[0].length - 1;
    // The fall plays the animation backwards from its last frame, 30 milliseconds a frame, so 60
    // milliseconds lead to `last - 2`. Standing up plays it forwards from wherever the fall had
    // got to, and a new fall turns round again from there instead of restarting.
    EXPECT_EQ(Player().frame, last);
    Frame(60'000);
    EXPECT_EQ(Player().frame, last - 2);

    Tap(VYK_HOME);
    Frame(30'000);
    EXPECT_EQ(Player().frame, last - 1);
    EXPECT_TRUE(Player().SetActionStand(now));
    Tap(VYK_END);
    Frame(0);
    EXPECT_EQ(Player().frame, last - 2);

    Wait(1000);
    // Once the fall has played out the player is dead, and a further fall is refused until they
    // have stood up.
    EXPECT_EQ(Player().req.action, ACTION_DEAD);
    EXPECT_FALSE(Player().SetActionFall(now));
    Tap(VYK_HOME);
    Wait(1000);
    EXPECT_EQ(Player().req.action, ACTION_NONE);
}

TEST_F(Frames, AScreenshotGoesColumnByColumnFromTheTop) {
    Resize(2, 3);
    Tap(VYK_F10);
    Frame();
    const std::vector<uint8_t> file = ReadFile("shot.xp").value();
    // A header of 16 bytes and 10 for each of the 6 cells. The header is four little-endian
    // numbers: -1, one layer, width 2 and height 3.
    ASSERT_EQ(file.size(), 76u);
    EXPECT_EQ(std::vector(file.begin(), file.begin() + 16),
              (std::vector<uint8_t>{255, 255, 255, 255, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    const uint8_t* stored = &file[16];
    for (const auto& [x, y] : {CellPos{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}}) {
        // A cell is stored as a glyph of 4 bytes and two colours of 3 bytes. The file has no place
        // for `spare`, so it is copied from the screen to let whole cells be compared.
        const AnsiCell cell = {NearestPaletteIndex(stored[4], stored[5], stored[6]),
                               NearestPaletteIndex(stored[7], stored[8], stored[9]), stored[0], screen.At(x, y).spare};
        EXPECT_EQ(cell, screen.At(x, y)) << x << ", " << y;
        stored += 10;
    }

    // One tap takes one shot: with the file removed, the next frame must not write it again.
    std::filesystem::remove("shot.xp");
    Frame();
    EXPECT_FALSE(std::filesystem::exists("shot.xp"));
}

TEST_F(Frames, GamesShareTheMapAndSeeEachOthersBubbles) {
    const float beside[3] = {4, 0, 0};
    Game* second = CreateGame(0, beside, 0, 0, now + 5);
    second->human.AddTalk(MakeTalkBox("next door"), now + 5);
    Frame();
    EXPECT_TRUE(screen.Find("next door"));
    EXPECT_EQ(CountInstances(), 2);
    // After 4 seconds the bubble is no longer drawn here, but it is still in the other player's
    // list.
    Wait(4000);
    EXPECT_FALSE(screen.Find("next door"));
    EXPECT_EQ(second->human.talks, 1) << "only its own game removes it";

    DeleteGame(second);
    // Deleting the second game has to unlink its player from both ends of the list and take its
    // instance out of the shared world.
    EXPECT_EQ(player_head, &Player());
    EXPECT_EQ(player_tail, &Player());
    EXPECT_EQ(CountInstances(), 1);
}

}  // namespace
