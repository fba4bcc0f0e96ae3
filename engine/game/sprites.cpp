/*
 * Loads the game's sprites, frees them, and finds the one that suits a character's mount,
 * equipment and action. LoadSprites fills the pointers and sets below, and GetSprite only looks
 * them up, so it returns null before loading and after FreeSprites. The pointers that it hands out
 * are good until FreeSprites runs.
 */
#include "engine/game/sprites.h"

#include <array>
#include <string>

#include "base/assertion.h"
#include "engine/game/internal/sprite_loading.h"
#include "engine/inventory/inventory.h"
#include "engine/sprite/sprite.h"

Sprite* character_button = nullptr;
Sprite* player_nude = nullptr;

namespace {

/// The sprites for one mount and one kind of action, at the index that SetIndex gives.
using SpriteSet = std::array<Sprite*, 4>;

SpriteSet player, player_fall, player_attack;
SpriteSet wolfie, wolfie_attack;
/// A rider cannot fall, so this set has no files.
constexpr SpriteSet wolfie_fall = {};

// Shield without weapon gives 2. The result stays within a set's four places only while both are 0
// or 1, which GetSprite checks first.
constexpr int SetIndex(int shield, int weapon) { return shield * 2 + weapon; }

/// A file's name ends in a digit each for armour, helmet, shield and weapon.
void LoadCharacter(SpriteSet& set, const std::string& family, int shield, int weapon) {
    // For "player" with a shield and no weapon the stem is "player-0010". The two fixed zeros are
    // armour and helmet, and GetSprite refuses any other value for them.
    set[SetIndex(shield, weapon)] = LoadGameSprite(family + "-00" + std::to_string(shield) + std::to_string(weapon));
}

void LoadCharacters() {
    for (const int shield : {0, 1}) {
        for (const int weapon : {0, 1}) {
            LoadCharacter(player, "player", shield, weapon);
            LoadCharacter(player_fall, "plydie", shield, weapon);
            LoadCharacter(wolfie, "wolfie", shield, weapon);
        }
        // Attacks are loaded with a weapon only. Places 0 and 2 of these sets stay null, and so
        // does GetSprite's answer for an unarmed attack.
        LoadCharacter(player_attack, "attack", shield, 1);
        LoadCharacter(wolfie_attack, "wolack", shield, 1);
    }
}

constexpr bool IsZeroOrOne(int value) { return value == 0 || value == 1; }

}  // namespace

Sprite* LoadGameSprite(const std::string& stem) {
    const std::string name = stem + ".xp";
    return LoadSprite(("./sprites/" + name).c_str(), name.c_str());
}

void LoadSprites() {
    character_button = LoadGameSprite("character");
    inventory_sprite = LoadGameSprite("inventory");
    player_nude = LoadGameSprite("player-nude");
    LoadCharacters();
    LoadItemProtos();
}

void FreeSprites() {
    while (Sprite* sprite = GetFirstSprite()) FreeSprite(sprite);

    // The loop above has freed what these point to, so each must be cleared, or GetSprite would
    // hand out dangling pointers.
    character_button = inventory_sprite = player_nude = nullptr;
    player = player_fall = player_attack = wolfie = wolfie_attack = {};
    ForgetItemSprites();
}

Sprite* GetSprite(const SpriteReq* req) {
    ASSERT(req);
    if (!IsZeroOrOne(req->mount) || !IsZeroOrOne(req->shield) || !IsZeroOrOne(req->weapon)) return nullptr;
    if (req->armor != 0 || req->helmet != 0) return nullptr;

    const bool rides = req->mount == kOnWolf;
    const int index = SetIndex(req->shield, req->weapon);
    switch (req->action) {
        case ACTION_NONE: return (rides ? wolfie : player)[index];
        case ACTION_ATTACK: return (rides ? wolfie_attack : player_attack)[index];
        case ACTION_FALL:
        case ACTION_DEAD:
        // Falling, lying dead and standing up share one set. For a rider it is the empty one, so
        // the answer is null.
        case ACTION_STAND: return (rides ? wolfie_fall : player_fall)[index];
        default: return nullptr;
    }
}
