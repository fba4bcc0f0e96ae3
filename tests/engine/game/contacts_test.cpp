// The mouse and the touches in the scene and on the on-screen keyboard.
#include <functional>

#include "engine/game/internal/input.h"
#include "engine/physics/physics.h"
#include "play.h"

namespace {

using Contacts = Play;

// At 8 pixels a cell, 806 by 564 holds 100 by 70 cells and leaves 6 and 4 pixels, so the margins
// are 3 and 2. Rows count from the bottom: pixel (11, 10) is column (11 - 3) / 8 = 1 and row 69 -
// 1 = 68. Pixels in a margin give cells just outside the grid, such as (100, 70), without
// clamping.
TEST_F(Contacts, TheGridIsCentredInTheWindow) {
    game->OnSize(806, 564, 8, 8);
    const struct {
        std::array<int, 2> pixel, cell;
    } cases[] = {
        {{3, 2}, {0, 69}}, {{10, 9}, {0, 69}}, {{11, 10}, {1, 68}}, {{802, 561}, {99, 0}}, {{803, 1}, {100, 70}}};
    for (auto c : cases) {
        // Converts in place, which is why the loop copies each case.
        game->ScreenToCell(c.pixel.data());
        EXPECT_EQ(c.pixel, c.cell);
    }
}

TEST_F(Contacts, TheMouseWalksTowardsThePointerAndTurnsByDragging) {
    game->OnMouse(Game::MOUSE_LEFT_DOWN, 75, 42);
    EXPECT_FLOAT_EQ(Steer(*game).x_force, 1);
    EXPECT_FLOAT_EQ(Steer(*game).y_force, -0.4f);
    // A right click during a left-button walk makes the player jump, and the walk goes on.
    game->OnMouse(Game::MOUSE_RIGHT_DOWN, 75, 42);
    game->OnMouse(Game::MOUSE_RIGHT_UP, 75, 42);
    EXPECT_TRUE(game->input.jump);
    EXPECT_EQ(ActionOf(0), CONTACT_WALK);
    OpenInventory();
    EXPECT_NEAR(Steer(*game).x_force, 0.22f, 1e-6) << "the player has moved towards the pointer on the screen";
    Type("i");
    Wait(400);
    game->OnMouse(Game::MOUSE_LEFT_UP, 75, 42);

    Resize(300, 70);
    Frame();
    // The yaw comes from the drag of 30 cells alone. Q is held for 50 milliseconds as well, but
    // adds nothing while the pointer is turning.
    game->OnMouse(Game::MOUSE_RIGHT_DOWN, 20, 50);
    game->OnMouse(Game::MOUSE_MOVE, 50, 50);
    game->OnKeyb(Game::KEYB_DOWN, VYK_Q);
    Wait(50);
    EXPECT_FLOAT_EQ(game->yaw, -20);
}

TEST_F(Contacts, FingersWalkJumpAndTurn) {
    Touch(Game::TOUCH_BEGIN, 1, {20, 20});
    // The forces follow the shift from where the finger went down: 10 cells left and 25 up give
    // -0.4 and 1.
    Touch(Game::TOUCH_MOVE, 1, {10, 45});
    EXPECT_FLOAT_EQ(Steer(*game).x_force, -0.4f);
    EXPECT_FLOAT_EQ(Steer(*game).y_force, 1);

    // Column 5 is the first one past the left turning strip, so a second finger there jumps, while
    // column 4 below turns. The jump leaves no contact behind.
    Touch(Game::TOUCH_BEGIN, 2, {5, 20});
    EXPECT_TRUE(Steer(*game).jump);
    EXPECT_EQ(ActionOf(2), CONTACT_NONE);

    Touch(Game::TOUCH_BEGIN, 2, {4, 20});
    EXPECT_EQ(Steer(*game).torque, 1);
    Touch(Game::TOUCH_BEGIN, 3, {95, 20});
    game->OnKeyb(Game::KEYB_DOWN, VYK_Q);
    EXPECT_EQ(Steer(*game).torque, 0) << "the strips cancel out, and the key has no say";
    Touch(Game::TOUCH_CANCEL, 2, {});
    EXPECT_EQ(Steer(*game).torque, -1);

    Mouse(Game::MOUSE_RIGHT_DOWN, {20, 20});
    EXPECT_EQ(ActionOf(0), CONTACT_NONE) << "a finger is turning already";
    Tap(VYK_ESCAPE);
    EXPECT_EQ(Steer(*game).y_force, 0);
}

TEST_F(Contacts, AClickOnThePlayerTalksAndADragWalks) {
    const CellPos chest = PlayerCell();
    Mouse(Game::MOUSE_LEFT_DOWN, chest);
    // Two cells away from the press it becomes a walk, and coming back to the chest does not make
    // it a click again. One cell of slip, as in the next press, still counts as a click.
    Mouse(Game::MOUSE_MOVE, {chest.x, chest.y + 2});
    EXPECT_EQ(ActionOf(0), CONTACT_WALK);
    Mouse(Game::MOUSE_LEFT_UP, chest);
    EXPECT_FALSE(Player().talk_box);

    Mouse(Game::MOUSE_LEFT_DOWN, chest);
    Mouse(Game::MOUSE_LEFT_UP, {chest.x + 1, chest.y + 1});
    EXPECT_TRUE(Player().talk_box && game->show_keyb);

    Click({53, 48});
    EXPECT_TRUE(Player().talk_box) << "beside the box";
    Click({52, 48});
    EXPECT_FALSE(Player().talk_box || game->show_keyb) << "on its corner";
}

TEST_F(Contacts, TheLeftCornerButtonTogglesTheInventory) {
    // The button reaches to column 6 and down to row 64. The clicks at (7, 64) and in the right
    // corner miss it, so the inventory stays open until the last one.
    for (const auto& [cell, open] :
         {std::pair{CellPos{6, 64}, true}, {{7, 64}, true}, {{99, 69}, true}, {{0, 69}, false}}) {
        Click(cell);
        EXPECT_EQ(game->show_inventory, open) << cell.x;
    }
}

TEST_F(Contacts, TheOnScreenKeyboardTypesAndSays) {
    OpenKeyboard();
    // Shift stays on until it is pressed again, so H and 1 give "H!" and the shifted Enter starts
    // a new line instead of sending.
    for (const int code :
         {VYK_LSHIFT, VYK_H, VYK_1, VYK_ENTER, VYK_LSHIFT, VYK_I, VYK_SPACE, VYK_1, VYK_X, VYK_BACKSPACE})
        Click(CellOfKey(code));
    EXPECT_EQ(Player().talk_box->Text(), "H!\ni 1");

    // Plain Enter says the text with its line break turned into a space. The second Enter finds an
    // empty box and prints nothing.
    EXPECT_EQ(Printed([&] { Click(CellOfKey(VYK_ENTER)), Click(CellOfKey(VYK_ENTER)); }), "player : H! i 1\n");
    EXPECT_EQ(Player().talk_box->len, 0);
    EXPECT_TRUE(game->show_keyb);
}

TEST_F(Contacts, AHeldOnScreenKeyRepeatsUntilItIsLost) {
    OpenKeyboard();
    const CellPos key = CellOfKey(VYK_A);
    const int& typed = Player().talk_box->len;
    Touch(Game::TOUCH_BEGIN, 1, key);
    Touch(Game::TOUCH_BEGIN, 2, key);
    // The touch types once, the first repeat comes at 500,000 microseconds and the rest every
    // 30,000. At 700,000 that makes 2 + 200,000 / 30,000, rounded down, which is 8. The second
    // finger on the same key adds nothing.
    for (const auto& [elapsed_us, total] : {std::pair{499'999, 1}, {1, 2}, {30'000, 3}, {170'000, 8}}) {
        Frame(elapsed_us);
        EXPECT_EQ(typed, total);
    }

    const CellPos beside_key = {key.x - 1, key.y};
    const std::function<void()> losses[] = {
        [&] { Touch(Game::TOUCH_MOVE, 1, beside_key); },
        [&] { Touch(Game::TOUCH_CANCEL, 1, key); },
        [&] { game->OnFocus(false); },
        [&] { Resize(100, 70); },
    };
    for (const auto& lose : losses) {
        Touch(Game::TOUCH_BEGIN, 1, key);
        // Taken after the touch has typed its own letter, so that any further growth would be a
        // repeat from a key that is no longer held.
        const int before = typed;
        lose();
        Frame(900'000);
        EXPECT_EQ(typed, before);
        EXPECT_TRUE(game->keyb_down.none());
    }
}

}  // namespace
