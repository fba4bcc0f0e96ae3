// Where the entries try out what a reader accepted: the host's map, a game on it, and a working directory of its own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/cell.h"
#include "engine/game/game.h"
#include "engine/host/host.h"
#include "tests/support/scratch_dir.h"

/// Loads the sprites of the starter world, once for all inputs.
void UseStarterSprites();

struct Stage {
    /// Long enough for the physics to take some steps.
    static constexpr uint64_t kShortFrameUs = 50'000;
    /// Long enough for the player to land and for a panel to slide all the way, and not yet a pause.
    static constexpr uint64_t kLongFrameUs = 490'000;
    /// Of the meadow, in height units. The water lies a little lower, so that there are reflections around it.
    static constexpr int kGround = 64;

    Stage() = default;
    /// Ends the game, and deletes the host's terrain and world.
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    /// Gives the host an empty world, and four flat patches around (0, 0).
    void LayMeadow();
    /// Lays an item beside the middle of the meadow. Null if its prototype has no sprite.
    Item* LayItem(int proto);

    /// Starts a game in place of the last one.
    void Start(const std::array<float, 3>& pos = {0, 0, kGround});
    void Resize(int w, int h);
    void Frame(uint64_t elapsed_us = kShortFrameUs);
    /// Plays a frame of walking ahead, and picks straight down and aslant through the player as the editor would.
    void WalkAndPick();

    ScratchDir dir;
    Game* game = nullptr;
    uint64_t now = 1'000'000;
    int width = 40, height = 24;  ///< Small, since the frames take most of a search's time.
    std::vector<AnsiCell> cells;
};
