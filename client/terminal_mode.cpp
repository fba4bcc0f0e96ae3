#include "client/terminal_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/clock.h"
#include "base/numeric.h"
#include "client/terminal/terminal.h"
#include "engine/game/game.h"
#include "engine/host/host.h"

namespace {

/// As many as a game draws at most. A larger terminal has a smaller grid in its top left corner.
constexpr int kMaxCells = kMaxColumns * kMaxRows;

constexpr std::string_view kEraseScreen = "\033[49m\033[2J";
constexpr std::string_view kEraseRestOfScreen = "\033[49m\033[J";

struct Size {
    int w = -1;
    int h = -1;

    bool operator==(const Size&) const = default;
};

struct TerminalGame {
    Terminal* tty;
    Game* game;
    Size terminal;
    Size grid;
    std::vector<AnsiCell> cells;
    char glyphs[256][4];
};

/// Both sides shrink by one factor, no more than it takes for their rounded lengths to fit.
Size GridFor(Size terminal) {
    constexpr double kShrinkStep = 0.999;
    double scale = std::min(1.0, std::sqrt(kMaxCells / (1.0 * terminal.w * terminal.h)));
    for (;; scale *= kShrinkStep) {
        const Size grid = {std::max(1, RoundToInt(terminal.w * scale)), std::max(1, RoundToInt(terminal.h * scale))};
        if (grid.w * grid.h <= kMaxCells) return grid;
    }
}

void FollowTerminalSize(TerminalGame& play) {
    int wh[2];
    GetWH(wh);
    const Size terminal = {wh[0], wh[1]};
    if (terminal == play.terminal) return;
    play.terminal = terminal;
    play.grid = GridFor(terminal);
    play.cells.resize(play.grid.w * play.grid.h);
    play.game->OnSize(terminal.w, terminal.h, 1, 1);
    if (play.grid != terminal) WriteToTerminal(kEraseScreen);
}

void OnKey(TerminalKey kind, int code, void* cookie) {
    static_cast<TerminalGame*>(cookie)->game->OnKeyb(static_cast<Game::GAME_KEYB>(kind), code);
}

/// The game takes its grid to be centred in the terminal, so the pointer is moved by as much as the grid would be.
void OnMouse(TerminalMouse kind, int x, int y, void* cookie) {
    const TerminalGame& play = *static_cast<TerminalGame*>(cookie);
    play.game->OnMouse(static_cast<Game::GAME_MOUSE>(kind), x + (play.terminal.w - play.grid.w + 1) / 2,
                       y + (play.terminal.h - play.grid.h + 1) / 2);
}

void RunPass(TerminalGame& play) {
    const uint64_t now = GetTime();
    ParseInput(*play.tty, {OnKey, OnMouse, &play});
    FollowTerminalSize(play);
    if (server) server->Proc();
    play.game->Render(now, play.cells.data(), play.grid.w, play.grid.h);
    Print(*play.tty, play.cells.data(), play.grid.w, play.grid.h, play.glyphs);
    // Chat lines are printed behind the last cell, where no frame would cover them again.
    if (play.grid.w < play.terminal.w) WriteToTerminal(kEraseRestOfScreen);
}

}  // namespace

int RunTerminalMode() {
    Terminal* const tty = CreateTerminal();
    running = true;
    CatchSignals();
    SetScreen(*tty, true);

    const uint64_t start = GetTime();
    const float pos[3] = {pos_x, pos_y, pos_z};
    TerminalGame play{.tty = tty, .game = CreateGame(probe_z, pos, rot_yaw, 0, start)};
    BuildGlyphTable(play.glyphs);
    uint64_t passes = 0;
    for (; running; ++passes) RunPass(play);

    const uint64_t elapsed_us = std::max<uint64_t>(GetTime() - start, 1);
    DeleteGame(play.game);
    SetScreen(*tty, false);
    DeleteTerminal(tty);
    std::printf("FPS: %f (%dx%d)\n", passes * 1e6 / elapsed_us, play.grid.w, play.grid.h);
    return EXIT_SUCCESS;
}
