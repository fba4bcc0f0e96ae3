// The sorts of item that there are.
#include <array>
#include <map>
#include <span>
#include <string_view>

#include "engine/game/internal/sprite_loading.h"
#include "engine/game/sprites.h"
#include "engine/world/item.h"

namespace {

// A row of the table, from which LoadItemProtos makes one ItemProto. For the kinds W, S, H and A,
// `sub_kind` is what ToggleEquipment passes to the character's setter, where 0 stands for taking
// the item off, so it must not be 0 there. Rows may share a word, and then share the sprite.
struct Sort {
    char kind;
    int sub_kind;
    int weight;
    std::string_view in_world;  ///< Its sprite there is "item-<in_world>.xp".
    std::string_view in_grid;   ///< Its picture in the inventory is "grid-<in_grid>.xp".
    const char* desc;
};

/// Map files name an item by its position here.
constexpr Sort kSorts[] = {
    {'W', 2, 20000, "mace", "big-mace", "Giant's Mace"},
    {'W', 3, 20000, "hammer", "big-hammer", "Giant's Hammer"},
    {'W', 3, 20000, "hammer", "big-axe", "Giant's Axe"},
    {'W', 1, 5000, "sword", "alpha-sword", "Alpha Sword"},
    {'W', 1, 5000, "sword", "plus-sword", "Plus Sword"},
    {'W', 2, 6000, "mace", "small-mace", "Small Mace"},
    {'W', 1, 3000, "sword", "small-sword", "Small Sword"},
    {'W', 1, 3000, "sword", "small-saber", "Small Saber"},
    {'W', 4, 3000, "axe", "lumber-axe", "Lumber Axe"},
    {'W', 5, 4000, "crossbow", "crossbow", "Crossbow"},
    {'W', 6, 5000, "flail", "flail", "Flail"},
    {'R', 0, 10, "white-ring", "white-ring", "Unidentified White Ring"},
    {'R', 1, 10, "cyan-ring", "cyan-ring", "Unidentified Cyan Ring"},
    {'R', 2, 10, "gold-ring", "gold-ring", "Unidentified Gold Ring"},
    {'R', 3, 10, "pink-ring", "pink-ring", "Unidentified Pink Ring"},
    {'H', 1, 1000, "helmet", "light-helmet", "Light Helmet"},
    {'H', 1, 2000, "helmet", "heavy-helmet", "Heavy Helmet"},
    {'S', 1, 4000, "shield", "light-shield", "Light Shield"},
    {'S', 1, 6000, "shield", "heavy-shield", "Heavy Shield"},
    {'A', 1, 5000, "armor", "light-armor", "Light Armor"},
    {'A', 1, 10000, "armor", "heavy-armor", "Heavy Armor"},
    {'F', 1, 500, "meat", "meat", "Meat"},
    {'F', 2, 250, "egg", "egg", "Egg"},
    {'F', 3, 300, "cheese", "cheese", "Cheese"},
    {'F', 4, 500, "bread", "bread", "Bread"},
    {'F', 5, 500, "beet", "beet", "Beet"},
    {'F', 6, 250, "cucumber", "cucumber", "Cucumber"},
    {'F', 7, 250, "carrot", "carrot", "Carrot"},
    {'F', 8, 200, "apple", "apple", "Apple"},
    {'F', 9, 100, "cherry", "cherry", "Cherry"},
    {'F', 10, 100, "plum", "plum", "Plum"},
    {'D', 1, 250, "milk", "milk", "Milk"},
    {'D', 2, 250, "water", "water", "Water"},
    {'D', 3, 250, "wine", "wine", "Wine"},
    {'P', 1, 150, "red-potion", "red-potion", "Healing Potion"},
    {'P', 2, 150, "blue-potion", "blue-potion", "Mana Potion"},
    {'P', 3, 150, "green-potion", "green-potion", "Unidentified Green Potion"},
    {'P', 4, 150, "pink-potion", "pink-potion", "Unidentified Pink Potion"},
    {'P', 5, 150, "cyan-potion", "cyan-potion", "Unidentified Cyan Potion"},
    {'P', 6, 150, "gold-potion", "gold-potion", "Unidentified Gold Potion"},
    {'P', 7, 150, "grey-potion", "grey-potion", "Unidentified Grey Potion"},
};
// Ties the two constants to their rows, since a row inserted further up would shift both potions.
// FinishConsuming tells these potions by their grid sprite, so no other row may use either of
// these two words, or it would change the mount as well.
static_assert(kSorts[kDismountPotion].in_grid == "gold-potion" && kSorts[kRidePotion].in_grid == "grey-potion");

// The editor lists sprites in the order in which they were loaded. These come first, the rest as in the table.
constexpr std::string_view kFirstInWorld[] = {"sword", "shield", "hammer", "helmet", "mace", "axe", "armor"};
// Differs from the order of the table in that helmets, shields and armor come before the crossbow,
// the flail and the rings.
constexpr std::string_view kFirstInGrid[] = {
    "big-mace",     "big-hammer",   "big-axe",      "alpha-sword", "plus-sword",
    "small-mace",   "small-sword",  "small-saber",  "lumber-axe",  "light-helmet",
    "heavy-helmet", "light-shield", "heavy-shield", "light-armor", "heavy-armor",
};

/// One more than the sorts, for the entry that ends the table.
std::array<ItemProto, std::size(kSorts) + 1> item_proto = {};
// While this is set, LoadItemProtos leaves the prototypes as they are.
bool has_sprites = false;

using SpritesByWord = std::map<std::string_view, Sprite*>;
using Column = std::string_view Sort::*;

/// Loads each sprite that one column of the table names, once.
SpritesByWord LoadColumn(Column column, const char* prefix, std::span<const std::string_view> first) {
    SpritesByWord sprites;
    const auto load = [&](std::string_view word) {
        // A word that is already in the map is skipped, even if its sprite failed to load and is
        // null. "sword" is in the list of first words and in four rows, yet is loaded once per
        // call.
        if (!sprites.contains(word)) sprites[word] = LoadGameSprite(prefix + std::string(word));
    };
    for (const std::string_view word : first) load(word);
    for (const Sort& sort : kSorts) load(sort.*column);
    return sprites;
}

}  // namespace

void LoadItemProtos() {
    // Both columns are loaded before `has_sprites` is looked at, so a repeated call loads them too
    // and then drops the two maps. The world sprites must come before the grid sprites to keep the
    // editor's order.
    SpritesByWord in_world = LoadColumn(&Sort::in_world, "item-", kFirstInWorld);
    SpritesByWord in_grid = LoadColumn(&Sort::in_grid, "grid-", kFirstInGrid);
    item_proto_lib = item_proto.data();
    if (has_sprites) return;

    // Fills the entries in place, so pointers to them stay valid when sprites are forgotten and
    // loaded again. The loop stops before the last entry, whose `kind` stays 0. Each lookup finds
    // its word, because LoadColumn went through the whole table, but the sprite may be null.
    for (size_t i = 0; i < std::size(kSorts); ++i) {
        const Sort& sort = kSorts[i];
        item_proto[i] = {.kind = sort.kind,
                         .sub_kind = sort.sub_kind,
                         .weight = sort.weight,
                         .sprite_3d = in_world[sort.in_world],
                         .sprite_2d = in_grid[sort.in_grid],
                         .desc = sort.desc};
    }
    has_sprites = true;
}

// Kind, weight and description stay, so only the sprites are missing until LoadItemProtos runs
// again.
void ForgetItemSprites() {
    for (ItemProto& proto : item_proto) proto.sprite_3d = proto.sprite_2d = nullptr;
    has_sprites = false;
}
