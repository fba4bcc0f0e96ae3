// glyphwalk-server: loads the game's map, then relays the players' messages on port 8080.
#include <cstdio>
#include <utility>

#include "base/messages.h"
#include "engine/game/sprites.h"
#include "engine/host/host.h"
#include "engine/map/map.h"
#include "server/process.h"
#include "server/relay.h"

namespace {

MaterialTable mat;

/// The relay does not depend on the map, so it runs with whatever could be read.
int ServeMap() {
    Map map = LoadMap(kGameMapPath, kMeshFolder, MapUse::kPlay);
    if (!map.error.empty()) std::fprintf(stderr, "%s\n", map.error.c_str());
    mat = map.materials;
    HoldMap(std::move(map));
    return ServerLoop(kServerPort);
}

}  // namespace

// The engine's host. This program only loads a map and never plays: the connection's hooks come from the `offline`
// library.

Terrain* terrain = nullptr;
World* world = nullptr;

MyMaterial* GetMaterialArr() { return mat.data(); }

int main() {
    SetUpStandardFilesAndSignals();
    // The log writes its lines itself as they come; this makes the few messages printed directly appear at once too,
    // also in a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    LoadSprites();
    const int status = ServeMap();
    FreeHeldMap();
    PurgeItemInstCache();
    FreeSprites();
    return status;
}
