// glyphwalk-server: loads the game's map, then relays the players' messages on port 8080.
#include <cstdio>

#include "base/messages.h"
#include "engine/game/server.h"
#include "engine/game/sprites.h"
#include "engine/host/host.h"
#include "engine/map/map.h"
#include "server/relay.h"

namespace {

MaterialTable mat;

/// The relay does not depend on the map, so it runs with whatever could be read.
int ServeMap() {
    const Map map = LoadMap(kGameMapPath, kMeshFolder, MapUse::kPlay);
    if (!map.error.empty()) std::fprintf(stderr, "%s\n", map.error.c_str());
    terrain = map.terrain.get();
    world = map.world.get();
    mat = map.materials;
    return ServerLoop(kServerPort);
}

}  // namespace

// The engine's host. This program only loads a map and never plays, so it links the hooks of a program that has no
// connection of its own.

Terrain* terrain = nullptr;
World* world = nullptr;

MyMaterial* GetMaterialArr() { return mat.data(); }

int main() {
    // Each line of the log appears at once, also in a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    LoadSprites();
    const int status = ServeMap();
    PurgeItemInstCache();
    FreeSprites();
    return status;
}
