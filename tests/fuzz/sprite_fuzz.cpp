// The input's first byte says what the rest is: 0 a sprite file, 1 the content of one, 2 a byte each for the width, the
// height and the number of layers and then cells, which are repeated to fill them. The sprite stands in for every kind
// that the game has.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "engine/world/world.h"
#include "tests/fuzz/entry.h"
#include "tests/fuzz/stage.h"

namespace {

constexpr std::string_view kRoles[] = {"player-0000", "player-0001", "attack-0001", "plydie-0001",
                                       "character",   "inventory",   "item-sword",  "grid-alpha-sword"};
constexpr int kSword = 3;

/// The reader verifies no checksum.
ByteWriter Wrapped(std::span<const uint8_t> content) {
    ByteWriter gzip = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0};
    WriteDeflated(gzip, content);
    WriteU32LE(gzip, 0);
    WriteU32LE(gzip, content.size());
    return gzip;
}

ByteWriter FilledContent(ByteReader in) {
    constexpr int kSideLimit = 96;  // More than fits a frame or the inventory.
    constexpr int kLayerLimit = 6;
    constexpr int kCellBytes = 10;
    const int width = ReadU8(in) % kSideLimit, height = ReadU8(in) % kSideLimit, layers = ReadU8(in) % kLayerLimit;
    const size_t layer_bytes = width * height * kCellBytes;
    const std::vector<uint8_t> cells = Repeated(in.rest, layers * layer_bytes);

    ByteWriter content;
    WriteLE(content, std::array{-1, layers});
    for (int layer = 0; layer < layers; ++layer) {
        WriteLE(content, std::array{width, height});
        WriteBytes(content, std::span(cells).subspan(layer * layer_bytes, layer_bytes));
    }
    return content;
}

std::vector<uint8_t> SpriteFile(ByteReader in) {
    switch (ReadU8(in) % 3) {
        case 0: return {in.rest.begin(), in.rest.end()};
        case 1: return Wrapped(in.rest);
        default: return Wrapped(FilledContent(in));
    }
}

/// Shows the sprite in the world, on the pick bar and in the inventory, and as a player who fights and falls.
void Play(Stage& stage) {
    stage.LayMeadow();
    stage.LayItem(kSword);
    Item* sword = stage.LayItem(kSword);
    RebuildWorld(world, false);
    stage.Start();
    Game& game = *stage.game;
    if (game.PickItem(sword)) game.ExecuteItem(0);
    game.OnKeyb(Game::KEYB_CHAR, '\n');
    stage.WalkAndPick();

    PlayerHit(&game, stage.width / 2, stage.height / 2);
    game.OnKeyb(Game::KEYB_CHAR, 'i');
    game.OnKeyb(Game::KEYB_PRESS, VYK_END);
    stage.Frame(Stage::kLongFrameUs);
}

}  // namespace

void Fuzz(ByteReader in) {
    const std::vector<uint8_t> file = SpriteFile(in);
    Sprite* sprite = DecodeSprite(file);
    if (!sprite) return;
    FreeSprite(sprite);
    {
        Stage stage;
        stage.dir.Write("sprites/any.xp", file);
        for (const std::string_view role : kRoles)
            std::filesystem::create_symlink("any.xp", "sprites/" + std::string(role) + ".xp");
        LoadSprites();
        Play(stage);
    }
    FreeSprites();
}
