// A game on a flat meadow, played with made-up time stamps, and ways to read its frames as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/cell.h"
#include "base/keys.h"
#include "engine/game/game.h"
#include "engine/host/host.h"
#include "tests/support/scratch_dir.h"

/// Indices into `item_proto_lib`.
enum Proto { kMace = 5, kSword = 6, kSaber = 7, kRing = 11, kHelmet = 15, kShield = 17, kApple = 28 };

/// Cells that start as dots.
struct Sheet {
    Sheet(int w, int h) : width(w), height(h), cells(w * h, AnsiCell{kLastCubeColor, kFirstCubeColor, '.'}) {}

    CellGrid Grid() { return {cells.data(), width, height}; }
    AnsiCell At(int x, int y) const { return cells.at(y * width + x); }
    /// The glyphs of `count` cells of a row, in UTF-8.
    std::string Text(int x, int y, int count) const;
    /// All rows from the top, each after a line break.
    std::string Text() const;
    /// Where `text`, in code page 437, begins.
    std::optional<CellPos> Find(std::string_view text) const;

    int width, height;
    std::vector<AnsiCell> cells;
};

/// What standard output receives while `action` runs.
template <typename Action>
std::string Printed(Action action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

/// A connection that keeps what is sent through it.
struct Wire : Server {
    using Server::Server;
    int Receive(std::span<const uint8_t> message) { return Proc(message.data(), static_cast<int>(message.size())); }

    std::vector<std::vector<uint8_t>> sent;
    bool broken = false;  ///< The next send fails.
};

class Play : public testing::Test {
public:
    static constexpr uint64_t kFrameUs = 10'000;

    void SetUp() override;
    void TearDown() override;

    /// Loads the sprites of the working directory and starts a game, in a terminal of 100 x 70 on ground of height 0.
    void Start();
    void Stop();
    void Resize(int w, int h);
    Wire& Connect();

    /// One frame, `elapsed_us` after the last.
    void Frame(uint64_t elapsed_us = kFrameUs);
    void Wait(int milliseconds);

    /// Lays an item on the ground, that far from the player.
    Item* Lay(int proto, float dx = 1, float dy = 0, int count = 1);
    /// Picks up a new item and returns its index.
    int Give(int proto, int count = 1);
    /// The items and the visible sprites in the world.
    int CountInstances() const;

    void Type(std::string_view text);
    void Tap(int code);
    void Mouse(Game::GAME_MOUSE kind, CellPos cell);
    void Click(CellPos cell);
    void Touch(Game::GAME_TOUCH kind, int id, CellPos cell);

    void OpenInventory();
    void OpenKeyboard();
    CellPos PlayerCell() const;
    CellPos MiddleOfItem(int index) const;
    CellPos MiddleOfSlot(int slot) const;
    CellPos CellOfKey(int code) const;

    Human& Player() const { return game->human; }
    Inventory& Bag() const { return game->inventory; }
    ContactAction ActionOf(int id) const { return game->input.contact[id].action; }

    ScratchDir dir;
    Game* game = nullptr;
    std::unique_ptr<Wire> wire;
    uint64_t now = 1'000'000;
    Sheet screen = {0, 0};
};
