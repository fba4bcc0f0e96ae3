/*
 * Checks what the game paints over its scene: the two gauges, the status line, the pick bar, the
 * inventory panel and the place of the keyboard. The gauges are painted straight into a Sheet. The
 * other tests play a game with few sprites, whose item pictures are plain blocks of '#', so that
 * outlines and positions can be worked out by hand.
 */
#include "engine/game/internal/overlays.h"

#include "play.h"
#include "tests/support/sprite_sheet.h"

namespace {

TEST(Gauges, MirrorEachOther) {
    Sheet sheet(56, 4);
    // Each gauge has 12 columns inside its edges here, so a level of 0.5 fills six of them,
    // counted from the left in both.
    PaintGauges(sheet.Grid(), 7, 0.5);
    EXPECT_EQ(sheet.Text(), R"(
........▄▄▄▄▄▄▄▄▄▄▄▄................▄▄▄▄▄▄▄▄▄▄▄▄........
.......▐┌────┐░░░░▒▓▌..............▐▓▒░░░░┌────┐▌.......
.......▐  50%   ▄▄▀▀................▀▀▄▄    50% ▌.......
........▀▄▄▄▄▄▀▀........................▀▀▄▄▄▄▄▀........)");
    // Turns the colours into int, because a failed check would print bytes as characters.
    const auto colors = [&sheet](int x, int y) { return std::pair<int, int>(sheet.At(x, y).fg, sheet.At(x, y).bk); };
    EXPECT_EQ(colors(8, 2), std::pair(227, 124));
    EXPECT_EQ(colors(13, 2), std::pair(203, 124));
    EXPECT_EQ(colors(14, 1), std::pair(231, 102));
    EXPECT_EQ(colors(47, 2), std::pair(63, 19));
    EXPECT_EQ(colors(42, 2), std::pair(87, 19));
}

TEST(Gauges, ShowTheirExtremes) {
    const struct {
        double level;
        const char *gleam, *text;
    } cases[] = {
        {0, "▐▓▒░░░░░░░░░░░░▒▓▌", "▐▒░0%      ▄▄▄▀▀▀."},
        {0.06, "▐,▒░░░░░░░░░░░░▒▓▌", "▐ ░6%      ▄▄▄▀▀▀."},
        {1, "▐┌──────────────┐▌", "▐ 100%     ▄▄▄▀▀▀."},
    };
    // At this width a gauge has 16 inner columns. A level of 0.06 gives 0.96 of a column, too
    // little for a box, and shows as a comma.
    for (const auto& c : cases) {
        Sheet sheet(68, 3);
        PaintGauges(sheet.Grid(), 0, c.level);
        EXPECT_EQ(sheet.Text(0, 1, 18), c.gleam);
        EXPECT_EQ(sheet.Text(0, 0, 18), c.text);
    }
}

/// A game in which the apple's picture is a block of 3 x 3 and the sword's one of 3 x 7.
class Overlays : public Play {
    void SetUp() override {
        for (const char* name : {"player-0000.xp", "inventory.xp", "item-apple.xp", "item-sword.xp"})
            dir.Link(GLYPHWALK_DATA_DIR, std::string("sprites/") + name);
        dir.Write("sprites/grid-apple.xp", PlainSpriteFile(3, 3));
        dir.Write("sprites/grid-small-sword.xp", PlainSpriteFile(3, 7));
        Start();
    }
};

TEST_F(Overlays, TheStatusLineAndTheKeyboardAreCentred) {
    OpenKeyboard();
    Resize(80, 25);
    Tap(VYK_ESCAPE);
    Wait(300);
    // Ten characters on 80 columns start at (80 - 10) / 2 = 35. The longer text below has 14 and
    // starts at 33.
    EXPECT_EQ(screen.Text(35, 24, 10), " OFF LINE ");
    EXPECT_EQ(screen.At(35, 24), (AnsiCell{227, 124, ' '}));
    Connect().lag = 35;
    Frame();
    EXPECT_EQ(screen.Text(33, 24, 14), " ON LINE   35 ");
    EXPECT_EQ(screen.At(33, 24), (AnsiCell{16, 34, ' '}));

    OpenKeyboard();
    // The keyboard takes 47 + 11 * size columns and wants a free one on each side. Size 1 needs 58
    // + 2 = 60, so a width of 59 still gets size 0. At 80 columns size 2 takes 69 and starts at 11
    // / 2 = 5.
    for (const auto& [width, size, left] : {std::array{59, 0, 6}, {60, 1, 1}, {80, 2, 5}, {300, 16, 38}}) {
        Resize(width, 40);
        Frame();
        EXPECT_EQ(game->keyb_size, size);
        EXPECT_EQ(screen.Text(left, 1, 2), "└─") << width;
    }
}

TEST_F(Overlays, ThePickBarFramesTheNearestItemsThatFit) {
    // A copy of the frame without a bar, to compare the background with later.
    const Sheet without_bar = screen;
    for (int y = 0; y < 30; ++y) EXPECT_EQ(screen.Text(40, y, 20).find("┌"), std::string::npos) << "an empty bar";
    // The sword is laid first but farther away, so the apple must get slot 1.
    Lay(kSword, 2);
    Lay(kApple, 1);
    Frame();
    EXPECT_EQ(screen.Text(46, 20, 9), "┌───┬───┐");
    EXPECT_EQ(screen.Text(46, 15, 9), "│###│###│");
    EXPECT_EQ(screen.Text(46, 12, 9), "└─1─┴─2─┘");
    // The slots are as tall as the sword, rows 13 to 19. The apple fills rows 15 to 17 and leaves
    // two rows above and below it.
    EXPECT_EQ(screen.At(48, 14), without_bar.At(48, 14)) << "the short picture is centred";
    EXPECT_EQ(screen.At(48, 18), without_bar.At(48, 18));

    // A slot takes three columns and a border, and the bar one more border: two slots need 9
    // columns and one needs 5.
    for (const auto& [width, count] : {std::pair{9, 2}, {8, 1}, {4, 0}}) {
        Resize(width, 70);
        Frame();
        EXPECT_EQ(game->bar_count, count);
    }
}

TEST_F(Overlays, ThePanelOutlinesItsItemsAndMarksWhatIsHidden) {
    for (const int proto : {kSword, kApple, kApple}) Give(proto);
    OpenInventory();
    // Neighbours share a border and their corners merge, except around the last item, whose own
    // corners stay whole.
    EXPECT_EQ(screen.Text(3, 58, 13), "╔═══╦═══╔═══╗");
    EXPECT_EQ(screen.Text(3, 55, 13), "║###║###║###║");
    EXPECT_EQ(screen.Text(3, 54, 13), "║###╠═══╚═══╝");
    EXPECT_EQ(screen.Text(3, 50, 5), "╚═══╝");
    EXPECT_EQ(screen.At(7, 55).fg, 16);
    EXPECT_EQ(screen.At(11, 55).fg, 231);
    EXPECT_EQ(screen.Text(4, 6, 5), "Apple");
    EXPECT_EQ(screen.Text(3, 7, 3), "───");

    // Takes the sword by its middle. With the pointer at (21, 30), its picture of 3 x 7 covers
    // columns 20 to 22 and rows 27 to 33.
    Mouse(Game::MOUSE_LEFT_DOWN, {5, 54});
    Mouse(Game::MOUSE_MOVE, {21, 30});
    Frame();
    EXPECT_EQ(screen.At(5, 54), (AnsiCell{16, 136, ' '})) << "its place is left empty";
    EXPECT_EQ(screen.Text(20, 27, 3), "###");
    EXPECT_EQ(screen.Text(20, 33, 3), "###");

    // One cell further the picture has moved on to column 21 and row 28, which uncovers the corner
    // of the place it would drop into.
    Mouse(Game::MOUSE_MOVE, {22, 31});
    Frame();
    EXPECT_EQ(screen.At(20, 27).fg, 227) << "where it would land";
    EXPECT_NE(screen.At(19, 27).fg, 227);
    EXPECT_NE(screen.At(20, 26).fg, 227);
}

}  // namespace
