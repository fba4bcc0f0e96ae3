// glyphwalk [-term] [-url [name@]host[:port]/ws/y5/]
//
// The client joins a server when asked to, loads the map, and plays on it in a GL window or in the terminal. The name
// and the port may be left out of the address, but not the path, which is the only one that the server answers on.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "client/connection/connection.h"
#include "client/terminal_mode.h"
#include "client/window_mode.h"
#include "engine/game/game.h"
#include "engine/host/host.h"
#include "engine/map/map.h"
#include "platform/gl/gl.h"

namespace {

MaterialTable mat;

struct Options {
    bool in_terminal = false;
    std::string_view url;
};

Options ReadCommandLine(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-term") options.in_terminal = true;
        if (argument == "-url" && i + 1 < argc) options.url = argv[++i];
    }
    return options;
}

/// Other sprites can be done without, but not the one that the player starts with.
bool RequirePlayerSprite() {
    const SpriteReq unequipped;
    if (GetSprite(&unequipped)) return true;
    std::fprintf(stderr, "The player's sprite %s is missing or damaged.\n", kPlayerSpritePath);
    return false;
}

/// The game is played on whatever could be read.
void LoadGameMap() {
    Map map = LoadMap(kGameMapPath, kMeshFolder, MapUse::kPlay);
    if (!map.error.empty()) std::fprintf(stderr, "%s\n", map.error.c_str());
    mat = map.materials;
    HoldMap(std::move(map));
}

int Play(const Options& options, GameServer* connection) {
    if (connection && !StartReceiving(connection)) {
        std::fprintf(stderr, "The thread that listens to the server could not be started.\n");
        return EXIT_FAILURE;
    }
    if (!RequirePlayerSprite()) return EXIT_FAILURE;
    return options.in_terminal ? RunTerminalMode() : RunWindowMode();
}

}  // namespace

Terrain* terrain = nullptr;
World* world = nullptr;
Server* server = nullptr;

// Every game starts here, in a terminal too.
float pos_x = 0, pos_y = 15, pos_z = 0;
float rot_yaw = 45;
int probe_z = 55;

MyMaterial* GetMaterialArr() { return mat.data(); }

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // Chat lines appear at once, also in a file.
    const Options options = ReadCommandLine(argc, argv);
    const ServerAddress address = ParseServerAddress(options.url);
    GameServer* connection = JoinServer(address);
    std::snprintf(player_name, sizeof player_name, "%s", address.name.c_str());
    LoadSprites();
    LoadGameMap();

    const int status = Play(options, connection);

    Disconnect();
    FreeHeldMap();
    PurgeItemInstCache();
    FreeSprites();
    if (!options.in_terminal) DumpLeakCounter();
    return status;
}
