// What the player does with items: picking them up, using them and putting them down.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

#include "base/assertion.h"
#include "engine/game/internal/input.h"
#include "engine/host/host.h"
#include "engine/terrain/terrain.h"
#include "engine/world/world.h"

namespace {

/// How far from the player a dropped item lands, in world units.
constexpr float kDropDistance = 2;
/// How far above the player's feet it is let go, in height units.
constexpr double kDropHeight = 48;

/// Whether the world holds `item`. It may have been destroyed, by the editor or another game, so it is not looked into.
bool LiesInWorld(const Item* item) {
    struct Search {
        const Item* wanted;
        bool found = false;
    } search = {item};
    const auto compare = [](Inst* inst, Sprite*, const float*, float, int, int, const int*, void* cookie) {
        Search& state = *static_cast<Search*>(cookie);
        const Item* candidate = GetInstItem(inst, nullptr, nullptr);
        if (candidate == state.wanted && candidate->purpose == Item::WORLD) state.found = true;
    };
    const QueryWorldCB callbacks = {.sprite_cb = compare};
    QueryWorld(world, 0, nullptr, &callbacks, &search);
    return search.found;
}

/// The height at which something that is let go above (x, y) comes to lie: on the terrain, or on a live instance
/// below `from_z`.
std::optional<float> LandingHeight(double x, double y, double from_z) {
    // A ray finds only what is above its start, and the ground may be as low as 0.
    const double below_ground[3] = {x, y, -1};
    const double down[3] = {0, 0, -1};
    double hit[3] = {x, y, -1};
    const bool on_terrain = HitTerrain(terrain, below_ground, down, hit);

    const double hand[3] = {x, y, from_z};
    const double fall[3] = {0, 0, -from_z};
    const bool on_instance = from_z > 0 && HitWorld(world, hand, fall, hit, nullptr, true, false);

    if (!on_terrain && !on_instance) return std::nullopt;
    return static_cast<float>(hit[2]);
}

/// Puts on or takes off an item of a kind of which one is worn at a time, if `set_slot` can show the result.
void ToggleEquipment(Game& game, int index, bool (Human::*set_slot)(int)) {
    Inventory& inventory = game.inventory;
    const ItemProto& proto = *inventory.my_item[index].item->proto;
    const bool put_on = !inventory.my_item[index].in_use;
    if (!(game.human.*set_slot)(put_on ? proto.sub_kind : 0)) return;

    for (int i = 0; i < inventory.my_items; ++i)
        if (inventory.my_item[i].item->proto->kind == proto.kind) inventory.my_item[i].in_use = put_on && i == index;
}

void RemoveConsumeAnim(Game& game, int index) {
    std::shift_left(game.consume.begin() + index, game.consume.begin() + game.consume_count, 1);
    --game.consume_count;
}

void Consume(Game& game, int index) {
    const Inventory::MyItem& mine = game.inventory.my_item[index];
    if (mine.item->count > 1) {
        --mine.item->count;
        return;
    }
    if (game.consume_count == std::ssize(game.consume)) RemoveConsumeAnim(game, 0);
    game.consume[game.consume_count++] = {mine.xy, mine.item->proto->sprite_2d, game.stamp};
    game.inventory.RemoveItem(index, nullptr, 0);
    ReleaseStaleItems(game);
}

}  // namespace

void ToggleInventory(Game& game) {
    if (game.show_inventory) game.CancelItemContacts();
    game.show_inventory = !game.show_inventory;
}

void ReleaseStaleItems(Game& game) {
    for (Contact& contact : game.input.contact) {
        const bool left_its_index =
            contact.HoldsInventoryItem() && game.inventory.my_item[contact.index].item != contact.item;
        const bool left_the_world = contact.HoldsBarItem() && !LiesInWorld(contact.item);
        if (left_its_index || left_the_world) contact.action = CONTACT_NONE;
    }
}

void FinishConsuming(Game& game, int index) {
    if (const Sprite* sprite = game.consume[index].sprite) {
        if (sprite == item_proto_lib[kRidePotion].sprite_2d) game.human.SetMount(kOnWolf);
        if (sprite == item_proto_lib[kDismountPotion].sprite_2d) game.human.SetMount(kOnFoot);
    }
    RemoveConsumeAnim(game, index);
}

bool Game::PickItem(Item* item) {
    const std::optional<Inventory::Place> place = inventory.FindPlace(*item);
    if (!place) return false;
    inventory.InsertItem(item, *place);
    ReleaseStaleItems(*this);
    return true;
}

bool Game::DropItem(int index) {
    ASSERT(index >= 0 && index < inventory.my_items);
    const float angle = static_cast<float>(std::rand() % 360) * std::numbers::pi_v<float> / 180;
    const float x = human.pos[0] + kDropDistance * std::cos(angle);
    const float y = human.pos[1] + kDropDistance * std::sin(angle);
    const std::optional<float> z = LandingHeight(x, y, human.pos[2] + kDropHeight);
    if (!z) return false;

    const float pos[3] = {x, y, *z};
    inventory.RemoveItem(index, pos, yaw);
    ReleaseStaleItems(*this);
    return true;
}

void Game::ExecuteItem(int index) {
    ASSERT(index >= 0 && index < inventory.my_items);
    Inventory::MyItem& mine = inventory.my_item[index];
    switch (mine.item->proto->kind) {
        case 'W': return ToggleEquipment(*this, index, &Human::SetWeapon);
        case 'S': return ToggleEquipment(*this, index, &Human::SetShield);
        case 'H': return ToggleEquipment(*this, index, &Human::SetHelmet);
        case 'A': return ToggleEquipment(*this, index, &Human::SetArmor);
        case 'R': mine.in_use = !mine.in_use; return;
        case 'F':
        case 'D':
        case 'P': return Consume(*this, index);
    }
}

int Game::CheckPick(const int xy[2]) const { return inventory.ItemAt({xy[0], xy[1]}); }
