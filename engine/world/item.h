// Items and their prototypes: the records that the world, the map file, the renderer, the inventory and the editor
// share.
//
// An item lying in the world and its instance point at each other; an item in an inventory has no instance. Whoever
// holds an item destroys it: the world its templates and live items, an inventory the ones it owns.
#pragma once

#include <cstdint>

struct Inst;
struct Sprite;

/// What all items of one sort have in common.
struct ItemProto {
    int32_t kind;       ///< 'W' weapon, 'R' ring, 'H' helmet, 'S' shield, 'A' armour, 'F' food, 'D' drink, 'P' potion.
    int32_t sub_kind;   ///< The variant; for what is worn, the value that selects the wearer's sprite.
    int32_t weight;     ///< Of one item.
    Sprite* sprite_3d;  ///< Shown while the item lies in the world.
    Sprite* sprite_2d;  ///< Shown in the inventory.
    const char* desc;   ///< Display name; null in the entry that ends the table.
};

/// The prototype table, ended by an entry whose `desc` is null. Null until the game's sprites are loaded.
/// Map files refer to a prototype by its position here.
extern const ItemProto* item_proto_lib;

struct Item {
    enum Purpose : int32_t {
        EDIT = 1,   ///< A template placed in the editor: saved with the map, never played with.
        OWNED = 2,  ///< In an inventory.
        WORLD = 3,  ///< Live: lying in the world for a player to pick up.
    };

    const ItemProto* proto;
    Inst* inst;     ///< Null while the item is in an inventory.
    int32_t count;  ///< Size of the stack.
    Purpose purpose;
};

/// A zeroed item for the caller to fill in.
Item* CreateItem();
/// Deletes the item's instance, if it has one, and then the item.
void DestroyItem(Item* item);
