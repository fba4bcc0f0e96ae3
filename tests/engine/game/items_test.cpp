// Picking up, arranging, using and dropping items.
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/world/world.h"
#include "play.h"

namespace {

using Items = Play;

TEST_F(Items, WalkToASwordPickItUpEquipItAttackAndDropIt) {
    Item* sword = Lay(kSword, 0, 15);
    Type("\r");
    EXPECT_EQ(Player().req.action, ACTION_NONE) << "bare hands do not attack";

    game->OnKeyb(Game::KEYB_DOWN, VYK_W);
    // The limit of 200 frames lets the test fail instead of hanging if the sword never comes
    // within reach.
    for (int i = 0; i < 200 && game->bar_count == 0; ++i) Frame();
    game->OnKeyb(Game::KEYB_UP, VYK_W);
    // Digits pick from the bar by position. With only the sword listed, 2 picks nothing.
    Type("2");
    Frame();
    EXPECT_EQ(Bag().my_items, 0);
    Type("1");
    Frame();
    ASSERT_EQ(Bag().my_items, 1);
    // Only the player's own instance is left: a picked item no longer has one in the world.
    EXPECT_EQ(CountInstances(), 1);

    OpenInventory();
    EXPECT_TRUE(screen.Find("Small Sword"));
    // A left click does not equip the item; the right click after it does.
    Click(MiddleOfItem(0));
    EXPECT_EQ(Player().req.weapon, 0);
    Mouse(Game::MOUSE_RIGHT_DOWN, MiddleOfItem(0));
    Mouse(Game::MOUSE_RIGHT_UP, MiddleOfItem(0));
    EXPECT_EQ(Player().sprite->name, "player-0001.xp");

    Type("\r");
    game->ExecuteItem(0);
    Type("0");
    EXPECT_TRUE(Bag().my_item[0].in_use) << "a sword in mid-swing is neither put away nor dropped";
    std::string swing;
    // One digit for every 20 milliseconds: the weapon is drawn back from frame 2 to 0, swung
    // forward to 4, held there and brought back through 3. The size limit ends the loop if the
    // attack never does.
    for (; Player().req.action == ACTION_ATTACK && swing.size() < 99; Frame(20'000)) swing += '0' + Player().frame;
    EXPECT_EQ(swing, "2221110000000001234444444444444444443333333");

    // The swing is over, so the same two inputs now work: the sword is put away, then dropped.
    game->ExecuteItem(0);
    Type("0");
    float pos[3];
    ASSERT_EQ(GetInstItem(sword->inst, pos, nullptr), sword);
    // It lands 2 units from the player, on the ground, as the same `Item` and with the story ID it
    // was laid with.
    EXPECT_NEAR(std::hypot(pos[0] - Player().pos[0], pos[1] - Player().pos[1]), 2, 1e-4);
    EXPECT_EQ(pos[2], 0);
    EXPECT_EQ(GetInstStoryID(sword->inst), 1000 + kSword);
}

TEST_F(Items, PotionsMountAndDismountOnceTheyHaveRisenFromThePanel) {
    // What is consumed waits in a queue that advances only while the panel is shown, so a second
    // with it closed changes nothing.
    game->ExecuteItem(Give(kRidePotion));
    Wait(1000);
    EXPECT_EQ(Player().req.mount, kOnFoot) << "the panel is hidden";
    OpenInventory();
    EXPECT_EQ(Player().sprite->name, "wolfie-0000.xp");
    Tap(VYK_END);
    EXPECT_EQ(Player().req.action, ACTION_NONE) << "a rider cannot fall";

    const int rows = PictureSize(*Bag().my_item[Give(kDismountPotion, 2)].item).height;
    game->ExecuteItem(0);
    // Using one of a stack of two only lowers the count and queues nothing. The last one is
    // queued, and its picture rises one row every 50 milliseconds, so the effect comes at exactly
    // `rows` * 50,000 microseconds.
    EXPECT_EQ(Bag().my_item[0].item->count, 1);
    EXPECT_EQ(game->consume_count, 0);
    game->ExecuteItem(0);
    Frame(rows * 50'000 - 1);
    EXPECT_EQ(Player().req.mount, kOnWolf);
    Frame(1);
    EXPECT_EQ(Player().req.mount, kOnFoot);
}

TEST_F(Items, OnlyWhatCanBeShownIsEquipped) {
    // Each item is used as soon as it is given. The saber takes the sword's place, the mace and
    // the helmet are refused and leave what is worn as it was, and the two rings do not exclude
    // each other.
    for (const int proto : {kSword, kSaber, kMace, kShield, kHelmet, kRing, kRing}) game->ExecuteItem(Give(proto));
    std::string worn;
    for (int i = 0; i < Bag().my_items; ++i) worn += Bag().my_item[i].in_use ? 'x' : '-';
    EXPECT_EQ(worn, "-x-x-xx");
    EXPECT_EQ(Player().sprite->name, "player-0011.xp");
}

// The queue holds 16. The panel is closed, so nothing leaves it in the meantime, and the sixteenth
// apple pushes out the potion. Had it stayed, the player would be riding once the panel has
// opened.
TEST_F(Items, ASeventeenthMealPushesOutTheFirst) {
    game->ExecuteItem(Give(kRidePotion));
    for (int i = 0; i < 16; ++i) game->ExecuteItem(Give(kApple));
    OpenInventory();
    EXPECT_EQ(game->consume_count, 0);
    EXPECT_EQ(Player().req.mount, kOnFoot);
}

TEST_F(Items, ADroppedItemLandsOnALiveInstanceBelowTheHand) {
    dir.Write("raft.ply",
              "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
              "element face 1\nproperty list uchar uint vertex_indices\nend_header\n-9 -9 0\n9 -9 0\n0 9 0\n3 0 1 2\n");
    Mesh* raft = LoadMesh(world, "raft.ply", "raft");
    // One raft is below the hand and one above it. The item must land on the one at 20, neither on
    // the higher one nor on the meadow under both.
    for (const double z : {20, 60}) {
        const double raised[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
        CreateInst(raft, kLiveInstFlags, raised, nullptr, kNoStoryId);
    }
    // The new instances have to be built into the world before the drop can find them.
    RebuildWorld(world, true);

    const Item* apple = Bag().my_item[Give(kApple)].item;
    ASSERT_TRUE(game->DropItem(0));
    float pos[3];
    GetInstItem(apple->inst, pos, nullptr);
    EXPECT_FLOAT_EQ(pos[2], 20);
}

TEST_F(Items, NothingIsDroppedIntoTheVoid) {
    Give(kApple);
    // Off the map there is nothing to land on, neither from the usual height nor from far below
    // it.
    for (const float z : {0.f, -5000.f}) {
        const float beyond_the_meadow[3] = {500, 0, z};
        SetPhysicsPos(game->physics, beyond_the_meadow, nullptr);
        Frame();
        EXPECT_FALSE(game->DropItem(0));
    }
}

TEST_F(Items, AnItemIsDraggedFromTheBarThroughTheGridToTheGround) {
    Give(kApple);
    Lay(kRing);
    // The frame puts the ring on the bar, so that slot 0 exists for the press.
    Frame();
    Mouse(Game::MOUSE_LEFT_DOWN, MiddleOfSlot(0));
    Mouse(Game::MOUSE_MOVE, {80, 40});
    Wait(400);
    EXPECT_TRUE(screen.Find("\021PICK"));

    // Cell (25, 28), which is inside place (5, 12) of the grid: a place is 4 cells wide and high,
    // and the added 1 keeps clear of its edge.
    const CellPos unit = {4 + 4 * 5 + 1, 64 - 85 + 4 * 12 + 1};
    Mouse(Game::MOUSE_LEFT_UP, unit);
    ASSERT_EQ(Bag().my_items, 2);
    EXPECT_EQ(Bag().my_item[1].xy, (Inventory::Place{5, 12}));

    // Drags the ring, which is item 1, and returns the place it has afterwards. The frame before
    // the release draws the hint that the checks on `screen` look for.
    const auto drag_ring = [&](CellPos to) {
        Mouse(Game::MOUSE_LEFT_DOWN, MiddleOfItem(1));
        Mouse(Game::MOUSE_MOVE, to);
        Frame();
        Mouse(Game::MOUSE_LEFT_UP, to);
        return Bag().my_item[1].xy;
    };
    EXPECT_EQ(drag_ring(MiddleOfItem(0)), (Inventory::Place{5, 12})) << "taken";
    // Four cells to the left is one place.
    EXPECT_EQ(drag_ring({unit.x - 4, unit.y}), (Inventory::Place{4, 12}));
    // Using the ring puts it on, and a worn item can be neither moved nor dropped. Using it again
    // takes it off, and then the same drag drops it.
    game->ExecuteItem(1);
    EXPECT_EQ(drag_ring({80, 40}), (Inventory::Place{4, 12})) << "worn";
    EXPECT_FALSE(screen.Find("DROP\037"));
    game->ExecuteItem(1);
    drag_ring({80, 40});
    EXPECT_TRUE(screen.Find("DROP\037"));
    EXPECT_EQ(Bag().my_items, 1);
}

TEST_F(Items, TheArrowsMoveTheFocusOfTheOpenInventory) {
    // The rings form a square and the focus is on the last one inserted, item 3 at the upper left.
    // The four arrows lead it once round: down to 0, right to 1, up to 2 and left to 3.
    for (const Inventory::Place xy : {Inventory::Place{0, 0}, {4, 0}, {4, 4}, {0, 4}}) Bag().InsertItem(Lay(kRing), xy);
    Tap(VYK_DOWN);
    EXPECT_EQ(Bag().focus, 3) << "it is closed";
    OpenInventory();
    for (const auto& [code, focus] : {std::pair{VYK_DOWN, 0}, {VYK_RIGHT, 1}, {VYK_UP, 2}, {VYK_LEFT, 3}}) {
        Tap(code);
        EXPECT_EQ(Bag().focus, focus) << caps[code];
    }
}

TEST_F(Items, ASecondFingerUsesTheItemUnderTheFirst) {
    Give(kRing);
    OpenInventory();
    // Finger 2 is the one that comes first here, so the order of the touches counts and not their
    // numbers. Using the item ends both contacts, so lifting the fingers does nothing more.
    Touch(Game::TOUCH_BEGIN, 2, MiddleOfItem(0));
    Touch(Game::TOUCH_BEGIN, 1, {80, 20});
    EXPECT_TRUE(Bag().my_item[0].in_use);
    EXPECT_EQ(ActionOf(1), CONTACT_NONE);
    EXPECT_EQ(ActionOf(2), CONTACT_NONE);
}

TEST_F(Items, TheWheelAndADragScrollThePanel) {
    OpenInventory();
    // Column 38 is the last one of the panel, so only the first of these notches scrolls, by 5.
    Mouse(Game::MOUSE_WHEEL_DOWN, {38, 20});
    Mouse(Game::MOUSE_WHEEL_DOWN, {39, 20});
    Wait(100);
    EXPECT_EQ(Bag().scroll, 5);
    Mouse(Game::MOUSE_LEFT_DOWN, {20, 20});
    // The list follows the pointer row by row, 3 up making 8. The next move would lead to 5 + 49 =
    // 54, but the scroll stops at its end, 29.
    Mouse(Game::MOUSE_MOVE, {20, 23});
    EXPECT_EQ(Bag().scroll, 8);
    Mouse(Game::MOUSE_MOVE, {20, 69});
    EXPECT_EQ(Bag().scroll, 29);
}

TEST_F(Items, ADragEndsWhenItsItemIsDroppedOrMovesDownTheList) {
    OpenInventory();
    // First the dragged item itself is dropped, then the one before it, which moves the dragged
    // one from index 1 to 0. A drag that went on by index would drop a second item at the release
    // and leave one instead of two.
    for (const int dropped : {1, 0}) {
        while (Bag().my_items < 3) Give(kApple);
        Mouse(Game::MOUSE_LEFT_DOWN, MiddleOfItem(1));
        Mouse(Game::MOUSE_MOVE, {80, 40});
        Bag().SetFocus(dropped);
        Type("0");
        Mouse(Game::MOUSE_LEFT_UP, {80, 40});
        EXPECT_EQ(Bag().my_items, 2);
    }
}

TEST_F(Items, APressOnTheBarEndsWhenItsItemIsPickedOrDestroyed) {
    Lay(kApple);
    Frame();
    const CellPos slot = MiddleOfSlot(0);
    Mouse(Game::MOUSE_LEFT_DOWN, slot);
    // The key picks up the apple that the button is pressed on, so the release must not act on
    // that slot any more.
    Type("1");
    Frame();
    Mouse(Game::MOUSE_LEFT_UP, slot);
    game->ExecuteItem(0);
    // No frame has run since the apple was eaten, so this click meets an entry whose item is gone.
    Click(slot);
    EXPECT_EQ(Bag().my_items, 0) << "the bar still lists the apple that was eaten";

    Item* apple = Lay(kApple);
    Frame();
    Mouse(Game::MOUSE_LEFT_DOWN, slot);
    Mouse(Game::MOUSE_MOVE, {20, 40});
    ASSERT_EQ(ActionOf(0), CONTACT_BAR_DRAG);
    // The item vanishes in the middle of the drag, and the next frame has to end the contact
    // before anything uses the item again.
    DestroyItem(apple);
    Frame();
    EXPECT_EQ(ActionOf(0), CONTACT_NONE);
}

}  // namespace
