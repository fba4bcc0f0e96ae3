/*
 * Checks how a sprite request is turned into a file and how the list of sprites is loaded and
 * freed. Start, run by the fixture, has loaded the sprites once before each test begins.
 */
#include "engine/game/sprites.h"

#include "play.h"

namespace {

using Sprites = Play;

TEST_F(Sprites, ARequestChoosesItsFileOrHasNone) {
    // The last two digits of a file name are the shield and the weapon. A request outside the
    // known values, or an attack without a weapon, has no sprite and must give null.
    const struct {
        SpriteReq req;
        const char* file;
    } cases[] = {
        {{}, "player-0000.xp"},
        {{.action = ACTION_DEAD, .shield = 1}, "plydie-0010.xp"},
        {{.action = ACTION_ATTACK, .weapon = 1}, "attack-0001.xp"},
        {{.mount = kOnWolf, .action = ACTION_ATTACK, .shield = 1, .weapon = 1}, "wolack-0011.xp"},
        {{.action = ACTION_ATTACK}, "none"},
        {{.mount = kOnWolf, .action = ACTION_STAND}, "none"},
        {{.mount = 2}, "none"},
        {{.action = 5}, "none"},
        {{.armor = 1}, "none"},
        {{.shield = -1}, "none"},
        {{.weapon = 2}, "none"},
    };
    for (const auto& c : cases) {
        const Sprite* sprite = GetSprite(&c.req);
        // The pointer difference prints the index of the failing case.
        EXPECT_EQ(sprite ? sprite->name.value() : "none", c.file) << &c - cases;
    }
}

TEST_F(Sprites, EachFileIsLoadedOncePerCallInAFixedOrder) {
    // The second load, after the one in Start. It must add a reference to each sprite and not a
    // second entry, hence the 2 below.
    LoadSprites();
    std::vector<std::string> names;
    for (const Sprite* sprite = GetFirstSprite(); sprite; sprite = GetNextSprite(sprite)) {
        names.push_back(sprite->name.value());
        EXPECT_EQ(sprite->refs, 2) << names.back();
    }
    // The order is checked at single places, so the total makes sure that nothing was added or
    // lost in between.
    ASSERT_EQ(names.size(), 3u + 16 + 33 + 41);
    for (const auto& [index, name] : {std::pair{9, "attack-0001.xp"},
                                      {19, "item-sword.xp"},
                                      {26, "item-crossbow.xp"},
                                      {52, "grid-big-mace.xp"},
                                      {67, "grid-crossbow.xp"},
                                      {92, "grid-grey-potion.xp"}})
        EXPECT_EQ(names[index], name);

    EXPECT_EQ(item_proto_lib[2].sprite_3d->name, "item-hammer.xp");
    EXPECT_EQ(item_proto_lib[2].sprite_2d->name, "grid-big-axe.xp");
    // Entry 41 has no description and ends the table, after the prototypes 0 to 40.
    EXPECT_EQ(item_proto_lib[41].desc, nullptr);
    // A single Stop empties the list although the sprites were loaded twice.
    Stop();
    EXPECT_EQ(GetFirstSprite(), nullptr);
}

}  // namespace
