// Long seeded runs of random events. Besides what they assert, they are there for the sanitizers.
#include <climits>
#include <filesystem>
#include <random>

#include "engine/physics/physics.h"
#include "engine/world/world.h"
#include "play.h"
#include "tests/support/sprite_sheet.h"

namespace {

// Feeds a game with random events and checks the bag after each one. The fixed seed draws the same
// sequence of numbers in every run.
class Monkey : public Play {
public:
    // Replaces the set-up of Play, which would link all sprites and start a game, because each
    // test prepares its own. TearDown is still inherited.
    void SetUp() override {}

    void Run(int events) {
        // Swallows what the game prints during thousands of events.
        Printed([&] {
            // Stops at the first failure, so that one broken state is not reported again for every
            // later event.
            for (int i = 0; i < events && !HasFailure(); ++i) {
                Act();
                CheckInventory();
                for (const Contact& contact : game->input.contact) actions_seen.set(contact.action);
            }
        });
    }

    // A number from 0 to limit - 1. The limit must be positive, hence the checks of bar_count and
    // my_items before they are passed.
    int Below(int limit) { return static_cast<int>(random() % limit); }

    std::mt19937 random{2024};
    // One bit for each action up to CONTACT_INV_SCROLL, set once a contact was seen with it after
    // an event.
    std::bitset<CONTACT_INV_SCROLL + 1> actions_seen;

private:
    template <typename T>
    T OneOf(std::initializer_list<T> choices) {
        return choices.begin()[random() % choices.size()];
    }

    int Key() {
        // One key in eight is drawn from -16 to 2287, to include negative and very large codes.
        if (Below(8) == 0) return Below(0x900) - 0x10;
        return Below(8) == 0 ? VYK_F5 + Below(4) : Below(VYK_0);
    }

    std::array<int, 2> Pointer() {
        // One position in fifty is extreme and is returned as it is, without the flip of rows
        // below.
        if (Below(50) == 0) return {OneOf({INT_MIN, -1, INT_MAX}), OneOf({INT_MIN, 5, INT_MAX})};
        CellPos cell = {Below(screen.width), Below(screen.height)};
        // Each later choice overrides the earlier ones, so an item of the bag wins over a slot of
        // the bar, and that over the player.
        if (Below(8) == 0) cell = PlayerCell();
        if (Below(3) == 0 && game->bar_count > 0) cell = MiddleOfSlot(Below(game->bar_count));
        if (Below(3) == 0 && Bag().my_items > 0) cell = MiddleOfItem(Below(Bag().my_items));
        return {cell.x, screen.height - 1 - cell.y};
    }

    void ChangeTheScenery() {
        const float home[3] = {0, 0, 10};
        // Puts the player back above the middle of the meadow, so that long walks do not end the
        // encounters with items.
        SetPhysicsPos(game->physics, home, nullptr);
        Frame();
        if (Below(8) == 0) ResetItemInsts(world);
        // Prototypes 0 to 40 are laid up to two units away, one or two of each. Entry 41 of the
        // table has no description and is left out.
        for (int i = 0; i < 3; ++i) Lay(Below(41), Below(5) - 2, Below(5) - 2, 1 + Below(2));
        if (Below(2) == 0) Resize(OneOf({1, 2, 13, 47, 80, 120}), OneOf({1, 3, 25, 60, 60}));
        // Tells the game a size that differs from the sheet, which keeps its own size for the next
        // frame.
        if (Below(16) == 0) game->OnSize(Below(3), OneOf({0, INT_MAX}), OneOf({0, 8, INT_MAX}), Below(3));
        game->OnFocus(Below(4));
        Tap(VYK_ESCAPE);
        if (Below(4) == 0) OpenKeyboard();
    }

    void Act() {
        const auto [x, y] = Pointer();
        // Of a hundred events about 30 are for the mouse, 35 for touch, 10 for keys, 10 for typed
        // characters, 14 are frames and one changes the scenery. Among the frame times, 1 << 40
        // leaps far ahead, and -uint64_t{5} wraps around in the sum and sets the clock back by 5
        // microseconds.
        const int dice = Below(100);
        if (dice < 30)
            game->OnMouse(static_cast<Game::GAME_MOUSE>(Below(10)), x, y);
        else if (dice < 65)
            game->OnTouch(static_cast<Game::GAME_TOUCH>(Below(5)), Below(5), x, y);
        else if (dice < 75)
            game->OnKeyb(static_cast<Game::GAME_KEYB>(Below(5)), Key());
        else if (dice < 85)
            Type({OneOf({"0", "1", "1", "2", "i", "\r", "\b", "\177", " ", "w"})});
        else if (dice < 99)
            Frame(OneOf<uint64_t>({0, 1000, 16'000, 16'000, 90'000, 90'000, 600'000, uint64_t{1} << 40, -uint64_t{5}}));
        else
            ChangeTheScenery();
    }

    void CheckInventory() {
        size_t covered = 0;
        int weapons = 0;
        for (const Inventory::MyItem& mine : std::span(Bag().my_item).first(Bag().my_items)) {
            const Extent units = Footprint(*mine.item);
            covered += units.width * units.height;
            weapons += mine.in_use && mine.item->proto->kind == 'W';
        }
        // With two items on the same unit the grid would count fewer bits than the footprints add
        // up to. A removed item that left bits behind would make it count more.
        EXPECT_EQ(Bag().grid.count(), covered) << "items overlap, or left units behind";
        EXPECT_EQ(Player().req.weapon, weapons);
    }
};

TEST_F(Monkey, PlaysTheWholeGame) {
    dir.Link(GLYPHWALK_DATA_DIR, "sprites");
    Start();
    Run(60'000);
    EXPECT_TRUE(actions_seen.all()) << actions_seen;
}

TEST_F(Monkey, PlaysWithMissingTinyAndHugeSprites) {
    // Round 0 leaves out every sprite. Later a file is missing, a single cell or of random size
    // with a chance of one in six each, and real in the other half of the cases.
    for (int round = 0; round < 8; ++round) {
        std::filesystem::remove_all("sprites");
        for (const auto& entry : std::filesystem::directory_iterator(GLYPHWALK_DATA_DIR "/sprites")) {
            const std::filesystem::path name = "sprites" / entry.path().filename();
            const int fate = round == 0 ? 0 : Below(6);
            if (fate == 1) dir.Write(name, PlainSpriteFile(1, 1));
            if (fate == 2) dir.Write(name, PlainSpriteFile(1 + Below(44), 1 + Below(110)));
            if (fate >= 3) dir.Link(GLYPHWALK_DATA_DIR, name);
        }
        Start();
        Run(4000);
        // Start overwrites the pointers to the game, world and terrain, so the old ones have to be
        // deleted before the next round.
        Stop();
    }
}

TEST_F(Monkey, PlaysWithoutAMap) {
    dir.Link(GLYPHWALK_DATA_DIR, "sprites");
    LoadSprites();
    const float origin[3] = {};
    // Start is bypassed, so neither a terrain nor a world is created for this game.
    game = CreateGame(55, origin, 45, 0, now);
    Resize(80, 50);
    Run(4000);
    EXPECT_TRUE(actions_seen[CONTACT_WALK]);
}

}  // namespace
