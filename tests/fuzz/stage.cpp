/*
 * Puts up the surroundings in which a fuzz entry plays the game, and takes them down again. The
 * world, the terrain and the server are globals, so one Stage at a time can own them. The scenery
 * is laid first, then Start creates the game that Resize, Frame and WalkAndPick use.
 */
#include "tests/fuzz/stage.h"

#include <utility>

#include "base/assertion.h"
#include "base/keys.h"
#include "base/messages.h"
#include "engine/terrain/terrain.h"
#include "engine/world/world.h"

/// Whatever happens to a game, it sends nothing for which the server would disconnect it.
bool Server::Send(const uint8_t* data, int len) {
    const std::span<const uint8_t> message(data, len);
    ASSERT(DecodeOwnPose(message) || DecodeOwnTalk(message) || DecodeLagProbe(message));
    return true;
}

void UseStarterSprites() {
    // Sprites stay loaded from one input to the next, so only the first call reads them.
    if (GetFirstSprite()) return;
    const ScratchDir dir;
    dir.Link(GLYPHWALK_DATA_DIR, "sprites");
    LoadSprites();
    ASSERT(GetFirstSprite());
}

Stage::~Stage() {
    DeleteGame(game);
    server = nullptr;
    // The globals are left null, so the next input does not meet a deleted world or terrain.
    DeleteWorld(std::exchange(world, nullptr));
    DeleteTerrain(std::exchange(terrain, nullptr));
    PurgeItemInstCache();
}

void Stage::LayMeadow() {
    world = CreateWorld();
    terrain = CreateTerrain();
    for (const int y : {-1, 0})
        for (const int x : {-1, 0}) AddTerrainPatch(terrain, x, y, kGround);
}

Item* Stage::LayItem(int proto) {
    if (!item_proto_lib[proto].sprite_3d) return nullptr;
    const float pos[3] = {1, 0, kGround};
    Item* item = CreateItem();
    *item = {.proto = &item_proto_lib[proto], .count = 2, .purpose = Item::WORLD};
    item->inst = CreateInst(world, item, kLiveInstFlags, pos, 0, kNoStoryId);
    return item;
}

void Stage::Start(const std::array<float, 3>& pos) {
    constexpr int kWater = 55;
    constexpr float kYaw = 45;
    DeleteGame(game);
    // A second Start replaces the game but keeps the clock, so time never runs backwards within a
    // stage.
    game = CreateGame(kWater, pos.data(), kYaw, 0, now);
    Resize(width, height);
}

void Stage::Resize(int w, int h) {
    width = w;
    height = h;
    // A new buffer has no spare capacity from a larger size, which could hide drawing past the
    // end.
    cells = std::vector<AnsiCell>(w * h);
    game->OnSize(w, h, 1, 1);
}

void Stage::Frame(uint64_t elapsed_us) { game->Render(now += elapsed_us, cells.data(), width, height); }

void Stage::WalkAndPick() {
    game->OnKeyb(Game::KEYB_DOWN, VYK_UP);
    Frame(kLongFrameUs);
    game->OnKeyb(Game::KEYB_UP, VYK_UP);

    constexpr double kDirections[][3] = {{0, 0, -1}, {1, 1, -HEIGHT_SCALE}};
    const double below[3] = {game->human.pos[0], game->human.pos[1], game->human.pos[2] - HEIGHT_SCALE};
    for (const double* direction : kDirections) {
        // The hit begins at the ray's start and is handed from query to query, so each goes on
        // from what the one before left there.
        double hit[3] = {below[0], below[1], below[2]}, normal[3];
        HitTerrain(terrain, below, direction, hit, normal);
        for (const bool persistent : {true, false}) HitWorld(world, below, direction, hit, normal, false, persistent);
    }
}
