// The packed sprites, loaded as the programs load them, against what the game will ask of them.
#include "engine/game/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/inventory/inventory.h"
#include "engine/sprite/sprite.h"
#include "engine/world/item.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kHeadings = 8;

// Loads the sprites anew for each test and frees them afterwards, since the loaded sprites are
// global state that GetSprite, GetFirstSprite and the item table hand out.
struct PackedSprites : testing::Test {
    PackedSprites() {
        // The link has to exist before LoadSprites, which finds the files relative to the scratch
        // folder.
        folder.Link(GLYPHWALK_DATA_DIR, "sprites");
        LoadSprites();
    }
    ~PackedSprites() override { FreeSprites(); }

    // As a member it outlives the destructor's body, so FreeSprites still runs with the folder in
    // place.
    ScratchDir folder;
};

/// A frame's colours and glyphs, in a form that a set can hold.
std::string Look(const Sprite::Frame& frame) {
    // Heights in `spare` are left out: frames that differ in nothing else would look the same to a
    // player and must count as one.
    std::string look;
    for (const AnsiCell& cell : frame.cells)
        for (const uint8_t byte : {cell.fg, cell.bk, cell.gl}) look += static_cast<char>(byte);
    return look;
}

// One visible colour is enough, as in a half block over nothing.
bool IsDrawn(const AnsiCell& cell) { return cell.fg != kTransparent || cell.bk != kTransparent; }

/// Rows from the bottom of the frame to the top of what is drawn in it.
int DrawnHeight(const Sprite::Frame& frame) {
    int height = 0;
    // Cells are stored row by row from the bottom, so the last drawn cell decides. With a width of
    // 5, cell 12 is in row 2 and gives a height of 3. A frame with nothing drawn gives 0.
    for (size_t i = 0; i < frame.cells.size(); ++i)
        if (IsDrawn(frame.cells[i])) height = static_cast<int>(i) / frame.width + 1;
    return height;
}

/// The sprite for a mount and an action with each equipment that can show it.
std::vector<const Sprite*> Variants(int mount, int action) {
    // Four sprites, or two for an attack, which is asked for with a weapon alone. The first has
    // the least equipment. An entry may be null, so callers check each before use.
    std::vector<const Sprite*> variants;
    for (const int shield : {0, 1}) {
        for (const int weapon : {0, 1}) {
            const SpriteReq request{.mount = mount, .action = action, .shield = shield, .weapon = weapon};
            if (weapon == 1 || action != ACTION_ATTACK) variants.push_back(GetSprite(&request));
        }
    }
    return variants;
}

TEST_F(PackedSprites, AllThatTheGameAsksForLoad) {
    int loaded = 0;
    for (const Sprite* sprite = GetFirstSprite(); sprite; sprite = GetNextSprite(sprite)) ++loaded;
    // An exact count: adding or removing a sprite means changing this number.
    EXPECT_EQ(loaded, 93);
}

TEST_F(PackedSprites, CharactersTurnMoveAndShowTheirEquipment) {
    const struct {
        const char* what;
        int mount, action;
        // Also the last animation: walking and riding have a still animation 0 before it, while an
        // attack or a fall has animation 0 alone.
        int moving_anim;
        size_t poses;  ///< The fewest different frames in that animation.
    } families[] = {
        {"walk", kOnFoot, ACTION_NONE, 1, 4},     {"ride", kOnWolf, ACTION_NONE, 1, 4},
        {"attack", kOnFoot, ACTION_ATTACK, 0, 5}, {"attack from the wolf", kOnWolf, ACTION_ATTACK, 0, 5},
        {"fall", kOnFoot, ACTION_FALL, 0, 4},
    };
    for (const auto& family : families) {
        SCOPED_TRACE(family.what);
        const auto variants = Variants(family.mount, family.action);
        std::set<std::string> looks;
        for (const Sprite* sprite : variants) {
            ASSERT_NE(sprite, nullptr);
            ASSERT_EQ(sprite->angles, kHeadings);
            ASSERT_EQ(sprite->anims, family.moving_anim + 1);
            // Equipment can change in the middle of an animation, and the frame number stays.
            const int length = sprite->anim[family.moving_anim].length;
            EXPECT_EQ(length, variants.front()->anim[family.moving_anim].length);
            for (int heading = 0; heading < kHeadings; ++heading) {
                // Collected for one heading at a time, so that turning cannot pass for movement.
                std::set<std::string> poses;
                for (int frame = 0; frame < length; ++frame)
                    poses.insert(Look(*GetSpriteFrame(sprite, family.moving_anim, frame, heading)));
                EXPECT_GE(poses.size(), family.poses) << *sprite->name << ", heading " << heading;
                // Takes one frame per variant and heading. Walking has 4 * 8 = 32 that must all
                // differ; any two alike would make the set smaller than the product compared
                // below.
                looks.insert(Look(*GetSpriteFrame(sprite, 0, sprite->anim[0].length - 1, heading)));
            }
        }
        EXPECT_EQ(looks.size(), variants.size() * kHeadings) << "two headings or equipments look the same";
    }
}

TEST_F(PackedSprites, AFallBeginsLyingAndEndsStanding) {
    for (const Sprite* sprite : Variants(kOnFoot, ACTION_FALL)) {
        ASSERT_NE(sprite, nullptr);
        const auto height = [&](int number) {
            const Sprite::Frame& frame = *GetSpriteFrame(sprite, 0, number);
            // ref[1] is in half cells, so halving it gives rows. The result is the height above
            // the point where the figure stands, not above the frame's bottom edge.
            return DrawnHeight(frame) - frame.ref[1] / 2;
        };
        EXPECT_LE(height(0), 4);
        EXPECT_EQ(height(sprite->anim[0].length - 1), 9);
    }
}

TEST_F(PackedSprites, ItemsDifferAndFitTheInventory) {
    std::set<std::string> in_world, in_inventory;
    int units = 0;
    // The table ends with an entry whose description is null.
    for (const ItemProto* proto = item_proto_lib; proto->desc; ++proto) {
        SCOPED_TRACE(proto->desc);
        ASSERT_TRUE(proto->sprite_3d && proto->sprite_2d);
        EXPECT_EQ(proto->sprite_3d->projs, 2);
        const Sprite::Frame& picture = proto->sprite_2d->atlas.front();
        // A picture fills units of 4 cells less a gap of one: 3 cells are one unit, 7 are two. The
        // sum below relies on this when it computes (width + 1) / 4.
        EXPECT_EQ(picture.width % 4, 3);
        EXPECT_EQ(picture.height % 4, 3);
        EXPECT_LE(picture.height, 7) << "the pick bar would not fit 24 rows";
        units += (picture.width + 1) / 4 * ((picture.height + 1) / 4);
        in_world.insert(Look(proto->sprite_3d->atlas.front()));
        in_inventory.insert(Look(picture));
    }
    // Fewer than the inventory pictures, so some items share their look in the world. Both numbers
    // are exact and change with the item table.
    EXPECT_EQ(in_world.size(), 33u);
    EXPECT_EQ(in_inventory.size(), 41u);
    // One of each item together must fit into 160 units.
    EXPECT_LE(units, 8 * 20);
}

/// The colours that a frame shows.
std::set<uint8_t> Colours(const Sprite::Frame& frame) {
    std::set<uint8_t> colours;
    for (const AnsiCell& cell : frame.cells)
        for (const uint8_t colour : {cell.fg, cell.bk})
            if (colour != kTransparent) colours.insert(colour);
    return colours;
}

TEST_F(PackedSprites, TheLightShieldLooksInTheInventoryAsInTheWorld) {
    const ItemProto& light_shield = item_proto_lib[17];
    // Guards the fixed index above against a reordered item table.
    ASSERT_STREQ(light_shield.desc, "Light Shield");
    const std::set<uint8_t> in_world = Colours(light_shield.sprite_3d->atlas.front());
    const std::set<uint8_t> in_inventory = Colours(light_shield.sprite_2d->atlas.front());
    // std::includes needs sorted ranges, which std::set gives. Together with the equal sizes
    // below, this means that both sets are the same.
    EXPECT_TRUE(std::includes(in_world.begin(), in_world.end(), in_inventory.begin(), in_inventory.end()));
    EXPECT_EQ(in_inventory.size(), in_world.size()) << "it leaves out a colour";
}

TEST_F(PackedSprites, ThePanelAndTheButtonsHaveTheirLayout) {
    ASSERT_TRUE(inventory_sprite && character_button);
    const Sprite::Frame& panel = inventory_sprite->atlas.front();
    ASSERT_EQ(panel.width, 39);
    ASSERT_EQ(panel.height, 35);
    for (int x = 4; x <= 34; ++x) {
        // Row 6 from the bottom, columns 4 to 34. The cells are blank, so equal colours would go
        // unnoticed until text is written over them.
        const AnsiCell& name = panel.cells[6 * panel.width + x];
        EXPECT_EQ(name.gl, ' ');
        EXPECT_NE(name.fg, name.bk) << "an item's name would not show in column " << x;
    }

    // Must hold before the atlas is indexed for the button's size.
    ASSERT_EQ(character_button->frames, 2);
    EXPECT_EQ(character_button->projs, 1);
    EXPECT_EQ(character_button->atlas[0].width, 7);
    EXPECT_EQ(character_button->atlas[0].height, 6);
}

}  // namespace
