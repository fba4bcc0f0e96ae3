// The map that the program plays on or edits. Apart from the other files of the map, since only a program that holds
// a map defines the globals that point into it.
#include <utility>

#include "engine/host/host.h"
#include "engine/map/map.h"

namespace {

/// It is never destroyed, since a program that ends in a hurry must not delete the map under whatever still plays on
/// it.
Map& Held() {
    static Map* const held = new Map;
    return *held;
}

}  // namespace

void HoldMap(Map map) {
    Map& held = Held();
    held = std::move(map);
    terrain = held.terrain.get();
    world = held.world.get();
}

void FreeHeldMap() { HoldMap({}); }
