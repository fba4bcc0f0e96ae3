// A game's life, and its frame.
#include "engine/game/game.h"

#include <algorithm>
#include <utility>

#include "base/list.h"
#include "engine/game/internal/input.h"
#include "engine/game/internal/network.h"
#include "engine/game/internal/overlays.h"
#include "engine/game/internal/screenshot.h"
#include "engine/host/host.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/world/world.h"

char player_name[kNameSize] = "player";
Human* player_head = nullptr;
Human* player_tail = nullptr;

namespace {

/// The interface moves by one cell for each frame and for each of these that the frame took.
constexpr uint64_t kFrameStepUs = 8264;
/// A longer wait between two frames is a pause, which the interface does not make up for.
constexpr uint64_t kLongestFrameUs = 500'000;

constexpr float kZoom = 1;
/// The direction towards the light, and the ambient share.
constexpr float kLight[4] = {0.5f, 0, 0.5f, 0.5f};

/// Returns the steps by which the interface moves in this frame.
int AdvanceClock(Game& game, uint64_t now) {
    if (server) server->stamp = now;
    if (now - game.stamp > kLongestFrameUs) game.stamp = now;
    const int steps = static_cast<int>((now - game.stamp) / kFrameStepUs) + 1;
    game.blink += steps;
    return steps;
}

/// Returns whether the physics took a step.
bool MovePlayer(Game& game, uint64_t now) {
    PhysicsIO io = Steer(game);
    const bool stepped = Animate(game.physics, now, &io) > 0;
    if (stepped) game.input.jump = false;

    game.yaw = io.yaw;
    game.human.pos = std::to_array(io.pos);
    game.human.dir = io.dir;
    game.human.Animate(now, io.walk_counter);
    game.human.UpdateBody(game.player_inst);
    return stepped;
}

void SlideInventory(Game& game, int steps) {
    game.inventory_slide = std::clamp(game.inventory_slide + (game.show_inventory ? steps : -steps), 0, kPanelWidth);
}

void DrawScene(const Game& game, uint64_t now, CellGrid grid) {
    // The player stays in the middle of what the inventory leaves free.
    const int scroll[2] = {game.inventory_slide / 2, 0};
    Render(game.renderer, now, terrain, world, static_cast<float>(game.water), kZoom, game.yaw, game.human.pos.data(),
           kLight, grid.width, grid.height, grid.cells, game.player_inst, scroll);
}

void ResetInput(Game& game) {
    for (Contact& contact : game.input.contact) ReleaseScreenKey(game, contact);
    game.input = {};
}

}  // namespace

Game* CreateGame(int water, const float pos[3], float yaw, float dir, uint64_t stamp) {
    if (server) {
        server->lag_stamp = stamp;
        server->lag = 0;
        server->lag_wait = false;
    }

    Game* game = new Game;
    game->stamp = stamp;
    game->water = water;
    game->yaw = yaw;
    game->renderer = CreateRenderer(stamp);
    game->physics = CreatePhysics(terrain, world, pos, dir, yaw, stamp);
    ReadConf(game);

    Human& human = game->human;
    std::copy_n(player_name, kNameSize - 1, human.name);
    human.sprite = GetSprite(&human.req);
    LinkFirst(player_head, player_tail, &human);
    game->player_inst = human.CreateBody(pos, yaw);
    return game;
}

void DeleteGame(Game* game) {
    if (!game) return;
    DeleteInst(game->player_inst);
    for (int i = 0; i < game->inventory.my_items; ++i) DestroyItem(game->inventory.my_item[i].item);
    DeleteRenderer(game->renderer);
    DeletePhysics(game->physics);
    Unlink(player_head, player_tail, &game->human);
    delete game;
}

void Game::Render(uint64_t now, AnsiCell* out, int w, int h) {
    if (w < 1 || h < 1) return;
    const CellGrid grid = {out, w, h};
    render_w = w;
    render_h = h;

    const int steps = AdvanceClock(*this, now);
    ExpireEmulatedKey(*this, now);
    RepeatScreenKey(*this, now);
    ReleaseStaleItems(*this);
    const bool stepped = MovePlayer(*this, now);

    SlideInventory(*this, steps);
    DrawScene(*this, now, grid);
    PaintOverlays(*this, grid, now, steps);
    if (std::exchange(input.shot, false)) SaveScreenshot(grid);
    input.pending_char = 0;
    stamp = now;

    SendLagProbeIfDue(now);
    if (stepped) SendPose(human);
}

void Game::OnSize(int w, int h, int cell_w, int cell_h) {
    ResetInput(*this);
    // Pointer positions are divided by each of these.
    win_w = std::max(w, 1);
    win_h = std::max(h, 1);
    font_w = std::max(cell_w, 1);
    font_h = std::max(cell_h, 1);
}

void Game::OnFocus(bool focused) {
    if (!focused) ResetInput(*this);
}

void Game::OnMessage(const uint8_t*, int) {}
