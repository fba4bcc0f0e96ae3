// Whole frames of the game on the starter map, what it costs to turn them into a terminal's escape sequences, and the
// most memory that the real client needs in a terminal.
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/assertion.h"
#include "base/keys.h"
#include "bench/measure.h"
#include "client/terminal/terminal.h"
#include "engine/game/game.h"
#include "engine/host/host.h"
#include "engine/map/map.h"

bool Server::Send(const uint8_t*, int) { return false; }

namespace {

constexpr int kWidth = 160, kHeight = 90;
constexpr int kFrames = 1200;
constexpr uint64_t kFrameUs = 16'667;
constexpr double kGoalEncodingCost = 0.1;
constexpr double kGoalPeakMegabytes = 32;
/// Some hundreds of frames.
constexpr size_t kClientOutputBytes = 50 << 20;

/// Walks about the village from the start, turning now and then. Each frame is encoded right after it is drawn.
Times MeasureWalk() {
    constexpr int kWater = 55;
    constexpr float kStart[3] = {0, 15, 0};
    constexpr float kYaw = 45;
    Game* game = CreateGame(kWater, kStart, kYaw, 0, 0);
    game->OnSize(kWidth, kHeight, 1, 1);
    game->OnKeyb(Game::KEYB_DOWN, VYK_UP);
    std::vector<AnsiCell> cells(kWidth * kHeight);
    char glyphs[256][4];
    BuildGlyphTable(glyphs);
    Terminal* terminal = CreateTerminal();

    std::vector<double> drawing, encoding;
    for (int frame = 0; frame < kFrames; ++frame) {
        game->OnKeyb(frame % 100 >= 70 ? Game::KEYB_DOWN : Game::KEYB_UP, VYK_Q);
        drawing.push_back(CpuSecondsOf([&] { game->Render(frame * kFrameUs, cells.data(), kWidth, kHeight); }));
        encoding.push_back(CpuSecondsOf([&] {
            EncodeFrame(*terminal, cells.data(), kWidth, kHeight, glyphs,
                        [](std::string_view bytes) { KeepResult(bytes); });
        }));
    }
    DeleteTerminal(terminal);
    DeleteGame(game);
    return {.ours = Median(encoding), .yardstick = Median(drawing)};
}

bool ReportFrames() {
    LoadSprites();
    const Map map = LoadMap(kGameMapPath, kMeshFolder, MapUse::kPlay);
    ASSERT(map.error.empty());
    terrain = map.terrain.get();
    world = map.world.get();
    std::copy(map.materials.begin(), map.materials.end(), GetMaterialArr());
    return ReportCost("encode a frame for the terminal", MeasureWalk(), "whole game frame", kGoalEncodingCost);
}

/// Lets the client draw for a while on a pseudo-terminal, and asks the kernel for its peak.
bool ReportClientMemory() {
    int terminal;
    const winsize size = {.ws_row = kHeight, .ws_col = kWidth};
    const pid_t client = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT(client >= 0);
    if (client == 0) _exit(execl(GLYPHWALK_CLIENT, "glyphwalk", "-term", nullptr));

    char output[1 << 16];
    size_t total = 0;
    for (ssize_t count; (count = read(terminal, output, sizeof output)) > 0;)
        if ((total += count) > kClientOutputBytes) kill(client, SIGTERM);
    close(terminal);
    rusage usage{};
    wait4(client, nullptr, 0, &usage);
    ASSERT(total > kClientOutputBytes);

    const double megabytes = static_cast<double>(usage.ru_maxrss) / 1024;
    const bool met = megabytes < kGoalPeakMegabytes;
    std::printf("%-36s %10.1f MB   (goal: under %g) %s\n", "client's peak memory in a terminal", megabytes,
                kGoalPeakMegabytes, met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main() {
    std::filesystem::current_path(GLYPHWALK_DATA_DIR);
    // The memory comes first: a child's peak starts from what its parent holds.
    const bool memory_met = ReportClientMemory();
    return ReportFrames() && memory_met ? 0 : 1;
}
