// The game's own sprites: those of the characters, of the interface and of the items.
//
// Every program calls LoadSprites once before it reads a map, which names sprites and item prototypes, and FreeSprites
// when no game, world or item is left. A missing or damaged file is not reported: what needs it is not shown.
#pragma once

struct Sprite;

/// Loads all of them from "./sprites/" and points `item_proto_lib` at the item prototypes.
void LoadSprites();
/// Frees every listed sprite, whoever loaded it and however often.
void FreeSprites();

enum Action {
    ACTION_NONE,  ///< Standing or walking.
    ACTION_ATTACK,
    ACTION_FALL,
    ACTION_DEAD,   ///< Lying, after a fall.
    ACTION_STAND,  ///< Standing up.
};

enum Mount { kOnFoot, kOnWolf };

/// What a character rides, does and wears. The last four are the sub-kinds of items, or 0 for none.
struct SpriteReq {
    int mount = kOnFoot;
    int action = ACTION_NONE;
    int armor = 0;
    int helmet = 0;
    int shield = 0;
    int weapon = 0;
};

/// The sprite for a request, or null. There is none with armour or a helmet, with a weapon other than a sword, for an
/// attack without a weapon, or for a rider who is down.
Sprite* GetSprite(const SpriteReq* req);

/// The file with the sprite for the all-zero request, in which every player starts. A game without it shows no player.
inline constexpr char kPlayerSpritePath[] = "./sprites/player-0000.xp";

/// The corner buttons: frame 0 is the left one, frame 1 the right one.
extern Sprite* character_button;
/// A player without clothes. It is loaded with the others, but no request leads to it.
extern Sprite* player_nude;

/// The prototypes of the two potions that have an effect.
constexpr int kDismountPotion = 39;
constexpr int kRidePotion = 40;
