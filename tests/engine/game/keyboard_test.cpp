/*
 * Compares the on-screen keyboard's painted picture with literal text and with its hit test. Paint
 * draws into a Sheet whose row 0 is the bottom one, with a key size and a set of pressed keys.
 * HitTest gets the same size and a position relative to the keyboard's lower left corner, so both
 * have to agree on the layout.
 */
#include "engine/game/keyboard.h"

#include "play.h"

namespace {

TEST(Keyboard, PaintsItsSmallestSize) {
    Sheet sheet(47, kKeybHeight);
    keyb.Paint(sheet.cells.data(), 0, 0, sheet.width, sheet.height, 0, KeySet().set(VYK_Q));
    // The text lists the top row first while At counts rows from the bottom, so the letter Q,
    // eight lines below the first, is at row 18.
    EXPECT_EQ(sheet.Text(), R"(
┌───┬───┬───┬───┬───┬───┬───┬───┬───┬───┬─────┐
│░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░░░ │
│░!░│░@░│░#░│░$░│░%░│░^░│░&░│░*░│░(░│░)░│░◄Bk░│
│░1░│░2░│░3░│░4░│░5░│░6░│░7░│░8░│░9░│░0░│░ Sp░│
│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░░░│
└─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬───┤
..│░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │
..│░Q░│░W░│░E░│░R░│░T░│░Y░│░U░│░I░│░O░│░P░│░~░│
..│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░`░│
..│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│
┌─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┘
│░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │..
│░"░│░A░│░S░│░D░│░F░│░G░│░H░│░J░│░K░│░L░│░:░│..
│░'░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░;░│..
│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│..
└─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┬─┴─┐
..│░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │░░ │
..│░|░│░Z░│░X░│░C░│░V░│░B░│░N░│░M░│░<░│░>░│░?░│
..│░\░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░ ░│░,░│░.░│░/░│
..│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│ ░░│
┌─┴───┼───┼───┼───┴───┴───┴───┴─┬─┴─┬─┴─┬─┴───┤
│░░░░ │░░ │░░ │░░░░░░░░░░░░░░░░ │░░ │░░ │░░░░ │
│░Shf░│░_░│░+░│░Space          ░│░{░│░}░│░Ent░│
│░ ▲ ░│░-░│░=░│░               ░│░[░│░]░│░◄─┘░│
│ ░░░░│ ░░│ ░░│ ░░░░░░░░░░░░░░░░│ ░░│ ░░│ ░░░░│
└─────┴───┴───┴─────────────────┴───┴───┴─────┘)");
    EXPECT_EQ(sheet.At(4, 18), (AnsiCell{231, 124, 'Q'})) << "pressed";
    EXPECT_EQ(sheet.At(7, 18), (AnsiCell{231, 145, 0xB0})) << "a lit edge";
    EXPECT_EQ(sheet.At(9, 18), (AnsiCell{102, 145, 0xB0})) << "a shaded edge";
    EXPECT_EQ(sheet.At(2, 3), (AnsiCell{16, 102, 'S'})) << "a special key";
}

TEST(Keyboard, LabelsGrowWithTheSize) {
    // Octal escapes end after three digits. A hexadecimal one would swallow the letters B, a and c
    // of the label that follows.
    for (const auto& [size, label] :
         {std::pair{2, "\021Back"}, {7, "\021  Back"}, {2, "Shift \036"}, {16, "\331 Enter"}}) {
        // Each step of size adds 11 columns to the 47 of size 0, so size 16 needs 47 + 16 * 11 =
        // 223.
        Sheet sheet(223, kKeybHeight);
        keyb.Paint(sheet.cells.data(), 0, 0, sheet.width, sheet.height, size, {});
        EXPECT_TRUE(sheet.Find(label)) << label;
    }
}

TEST(Keyboard, AKeyIsHitExactlyWhereItIsPainted) {
    // At size 2 the keyboard is 69 columns wide. The sheet leaves a margin of one cell on each
    // side, where no key may be hit.
    Sheet sheet(71, kKeybHeight + 2);
    for (const int code : {VYK_1, VYK_BACKSPACE, VYK_OEM_COLON, VYK_OEM_BACKSLASH, VYK_SPACE, VYK_ENTER}) {
        // Painting again at the same place also takes back the highlight of the key before.
        keyb.Paint(sheet.cells.data(), 1, 1, sheet.width, sheet.height, 2, KeySet().set(code));
        for (int y = 0; y < sheet.height; ++y) {
            for (int x = 0; x < sheet.width; ++x) {
                // The keyboard is painted at (1, 1), so sheet positions are shifted by one. In the
                // margin this also probes negative positions.
                const KeyCap* cap = keyb.HitTest(x - 1, y - 1, 2).cap;
                ASSERT_EQ(cap && cap->code == code, sheet.At(x, y).bk == 124) << caps[code] << " at " << x << ", " << y;
            }
        }
    }
    // Borders belong to the keyboard though no key is there. The two free columns beside an
    // indented row do not.
    EXPECT_TRUE(keyb.HitTest(4, 22, 0).inside) << "between two keys";
    EXPECT_TRUE(keyb.HitTest(5, 20, 0).inside) << "between two rows";
    EXPECT_FALSE(keyb.HitTest(1, 18, 0).inside) << "in an indent";
}

}  // namespace
