/*
 * Checks how an inventory lays out its panel, finds room for items in its grid, and keeps focus
 * and scroll in step with them. Bag gives a test its own world and inventory, and Pick takes an
 * item from NewItem through FindPlace to InsertItem. Rows count upwards and a slot is four cells:
 * a picture 7 cells wide takes (7 + 1) / 4 = 2 columns, rounded down.
 */
#include "engine/inventory/inventory.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/host/host.h"
#include "engine/world/world.h"
#include "tests/support/sprite_sheet.h"

namespace {

using Place = Inventory::Place;

class Bag : public testing::Test {
public:
    Bag() { world = CreateWorld(); }
    // Items leave the inventory before the world goes, and the sprites go last, because the
    // prototypes that the items point to hold them.
    ~Bag() override {
        while (inventory.my_items > 0) inventory.RemoveItem(0, nullptr, 0);
        DeleteWorld(world);
        PurgeItemInstCache();
        for (const ItemProto& proto : protos) FreeSprite(proto.sprite_2d);
    }

    /// An item in the world whose picture has w x h cells.
    Item* NewItem(int w, int h) {
        Sprite* sprite = DecodeSprite(PlainSpriteFile(w, h));
        // One sprite serves as both pictures, so the destructor frees it through one of the two
        // pointers.
        protos.push_back({.sprite_3d = sprite, .sprite_2d = sprite});
        Item* item = CreateItem();
        const float pos[3] = {};
        *item = {&protos.back(), nullptr, 1, Item::WORLD};
        item->inst = CreateInst(world, item, kLiveInstFlags, pos, 0, kNoStoryId);
        return item;
    }

    // Returns nullopt when there is no room, and the item then stays in the world.
    std::optional<Place> Pick(int w, int h) {
        Item* item = NewItem(w, h);
        const std::optional<Place> place = inventory.FindPlace(*item);
        if (place) inventory.InsertItem(item, *place);
        return place;
    }

    // Items point into this container. A deque leaves its elements in place on push_back, where a
    // vector could move them.
    std::deque<ItemProto> protos;
    Inventory inventory;
};

TEST_F(Bag, ThePanelStretchesBetweenItsPictureAndTheWholeGrid) {
    // height is 32 plus the sum of stretch, and height plus max_scroll is 93. A frame height of 51
    // gives 45 - 32 = 13 extra rows, shared as 5, 4, 4.
    const struct {
        int frame_height, height, bottom, max_scroll;
        std::array<int, 3> stretch;
    } cases[] = {{20, 35, -10, 58, {1, 1, 1}},
                 {50, 44, 0, 49, {4, 4, 4}},
                 {51, 45, 0, 48, {5, 4, 4}},
                 {120, 93, 10, 0, {21, 20, 20}}};
    for (const auto& c : cases) {
        inventory.UpdateLayout(80, c.frame_height, 39);
        EXPECT_EQ(std::tie(inventory.height, inventory.bottom, inventory.max_scroll, inventory.stretch),
                  std::tie(c.height, c.bottom, c.max_scroll, c.stretch));
    }
    inventory.UpdateLayout(80, 50, 30);
    EXPECT_EQ((std::array{inventory.left, inventory.grid_left, inventory.grid_right, inventory.grid_bottom,
                          inventory.grid_top}),
              (std::array{-9, -6, 26, 7, 38}));
}

TEST_F(Bag, ItemsFillTheGridFromTheTopLeft) {
    EXPECT_EQ(Pick(7, 7), (Place{0, 18}));
    EXPECT_EQ(Pick(3, 3), (Place{2, 19}));
    // Row 19 has five columns left and this item needs six, so it goes to row 18.
    EXPECT_EQ(Pick(23, 3), (Place{2, 18}));
    EXPECT_EQ(Pick(35, 3), std::nullopt);
    // This fills rows 0 to 17. Just columns 3 to 7 of row 19 stay free, so an item two rows high
    // finds nothing until the first one goes.
    EXPECT_EQ(Pick(31, 71), (Place{0, 0}));
    EXPECT_EQ(Pick(3, 7), std::nullopt);
    inventory.RemoveItem(0, nullptr, 0);
    EXPECT_EQ(Pick(3, 7), (Place{0, 18}));
}

TEST_F(Bag, ItemsThatCoverNothingStillRunOutOfRoom) {
    // (1 + 1) / 4 is 0 slots, so the grid never fills and kMaxItems is the bound.
    for (int i = 0; i < kMaxItems; ++i) Pick(1, 1);
    Item* one_more = NewItem(1, 1);
    inventory.InsertItem(one_more, {0, 0});
    EXPECT_EQ(inventory.my_items, kMaxItems);
    EXPECT_EQ(one_more->purpose, Item::WORLD);
}

TEST_F(Bag, TheFocusStaysOnItsItemOrGoesToANeighbor) {
    for (int i = 0; i < 5; ++i) Pick(3, 3);
    inventory.SetFocus(2);
    // Removing 0 shifts the focus to 1 along with its item. Then the focused item itself goes
    // twice: first its successor takes over index 1, then the item before it gets the focus. -1
    // means that nothing is left.
    for (const auto& [removed, focus] : {std::pair{4, 2}, {0, 1}, {1, 1}, {1, 0}, {0, -1}}) {
        inventory.RemoveItem(removed, nullptr, 0);
        EXPECT_EQ(inventory.focus, focus);
    }
}

TEST_F(Bag, TheFocusPrefersWhatLiesStraightAhead) {
    for (const Place place : {Place{0, 0}, {2, 4}, {5, 0}, {0, 9}}) inventory.InsertItem(NewItem(7, 7), place);
    // To the right of item 0, item 2 at five columns straight ahead beats item 1, which is two
    // across but four up. Upwards, item 1 at four up and two aside beats item 3 at nine straight
    // up. With nothing ahead, or on a diagonal, the focus stays.
    const struct {
        int from, dx, dy, to;
    } cases[] = {{0, 1, 0, 2}, {0, 0, 1, 1}, {0, -1, 0, 0}, {2, -1, 0, 0}, {3, 0, -1, 1}, {1, 0, -1, 0}, {0, 1, 1, 0}};
    for (const auto& c : cases) {
        inventory.SetFocus(c.from);
        inventory.FocusNext(c.dx, c.dy);
        EXPECT_EQ(inventory.focus, c.to) << &c - cases;
    }
}

TEST_F(Bag, ScrollingBringsTheFocusIntoViewWhereItCanBeHit) {
    inventory.UpdateLayout(80, 50, 39);
    inventory.InsertItem(NewItem(5, 4), {1, 2});
    inventory.UpdateScroll(3);
    EXPECT_EQ(inventory.scroll, 3);
    EXPECT_EQ(inventory.ItemAt({8, -30}), -1) << "below the window";
    // The scroll stops at 42, short of max_scroll 49, because the item is in view there.
    inventory.UpdateScroll(61);
    EXPECT_EQ(inventory.scroll, 42);

    // The 5 x 4 picture now covers x 8 to 12 and y 9 to 12.
    for (const auto& [cell, index] :
         {std::pair{CellPos{8, 9}, 0}, {{12, 12}, 0}, {{13, 12}, -1}, {{12, 13}, -1}, {{7, 9}, -1}})
        EXPECT_EQ(inventory.ItemAt(cell), index) << cell.x << ", " << cell.y;

    const Item& item = *inventory.my_item[0].item;
    EXPECT_EQ(inventory.PlaceUnder({11, 12}, item), (Place{1, 2}));
    // One cell further on both axes tips the item into the next slot. Far outside, the place is
    // clamped so that the item still fits.
    EXPECT_EQ(inventory.PlaceUnder({12, 13}, item), (Place{2, 3}));
    EXPECT_EQ(inventory.PlaceUnder({99, -99}, item), (Place{7, 0}));
}

}  // namespace
