/*
 * Checks how a talk box wraps its text, moves its cursor, takes or refuses edits and paints its
 * bubble, and what the chat log prints. Most tests use a box of ten columns, narrow enough to
 * count by hand. Reflow yields the rows, and the cursor is kept both as an index into the text and
 * as a column and row, which have to agree after every move.
 */
#include "engine/game/talk_box.h"

#include "play.h"

namespace {

TalkBox NarrowBox(std::string_view text) {
    TalkBox box = MakeTalkBox(text);
    box.max_width = 10;
    // Besides moving the cursor to the end, this brings size and cursor_xy in line with the new
    // width, which the tests read right away.
    box.MoveCursorTail();
    return box;
}

// Returns the rows with a bar after each. A space or line break at the end of a row stays part of
// it.
std::string RowsOf(const TalkBox& box) {
    std::string rows;
    const auto add = [](int, int, const char* chars, int count, void* cookie) {
        static_cast<std::string*>(cookie)->append(chars, count) += '|';
    };
    box.Reflow(nullptr, nullptr, add, &rows);
    return rows;
}

TEST(TalkBox, WrapsAtWordsAndLeavesRoomForTheCursor) {
    // One of the ten columns is kept for the cursor, so a row holds nine letters, and 16 are split
    // into 9 and 7. A space may take the tenth column, but then the cursor goes to a new, empty
    // row. A longer word starts on its own row before it is split.
    const struct {
        const char* text;
        const char* rows;
        std::array<int, 2> size, end_cursor;
    } cases[] = {
        {"", "|", {2, 1}, {0, 0}},
        {"aaaa bbbb cccc", "aaaa bbbb |cccc|", {10, 2}, {4, 1}},
        {"aaaaaa bbbbbb", "aaaaaa |bbbbbb|", {7, 2}, {6, 1}},
        {"aaaaaaaaa", "aaaaaaaaa|", {10, 1}, {9, 0}},
        {"aaaaaaaaa ", "aaaaaaaaa ||", {10, 2}, {0, 1}},
        {"aaaaaaaaaaaaaaaa", "aaaaaaaaa|aaaaaaa|", {10, 2}, {7, 1}},
        {"a bbbbbbbbbbb", "a |bbbbbbbbb|bb|", {10, 3}, {2, 2}},
        {"aaaaaaaa b", "aaaaaaaa |b|", {9, 2}, {1, 1}},
        {"a\nb", "a\n|b|", {2, 2}, {1, 1}},
    };
    for (const auto& c : cases) {
        const TalkBox box = NarrowBox(c.text);
        EXPECT_EQ(RowsOf(box), c.rows);
        EXPECT_EQ(std::to_array(box.size), c.size) << c.text;
        EXPECT_EQ(std::to_array(box.cursor_xy), c.end_cursor) << c.text;
    }
}

TEST(TalkBox, CursorKeepsItsColumnAsFarAsARowAllows) {
    // The rows are "aaaa bbbb " with indices 0 to 9 and "cccc dd" with 10 to 16. The cursor starts
    // behind the last letter, at index 17, and a move beyond the first or last row leaves it in
    // place.
    TalkBox box = NarrowBox("aaaa bbbb cccc dd");
    const auto after = [&box](auto move, auto... arguments) {
        (box.*move)(arguments...);
        return std::array{box.cursor, box.cursor_xy[0], box.cursor_xy[1]};
    };
    EXPECT_EQ(after(&TalkBox::MoveCursorY, 1), (std::array{17, 7, 1}));
    EXPECT_EQ(after(&TalkBox::MoveCursorY, -1), (std::array{7, 7, 0}));
    EXPECT_EQ(after(&TalkBox::MoveCursorY, -1), (std::array{7, 7, 0}));
    // The end of the first row is index 9 and not 10, which is already the start of the second.
    EXPECT_EQ(after(&TalkBox::MoveCursorEnd), (std::array{9, 9, 0}));
    EXPECT_EQ(box.Reflow(nullptr, nullptr), 9 | 9 << 8);
    // Column 9 does not exist in the second row, so the cursor stops at its end, column 7.
    EXPECT_EQ(after(&TalkBox::MoveCursorY, 1), (std::array{17, 7, 1}));
    EXPECT_EQ(after(&TalkBox::MoveCursorHome), (std::array{10, 0, 1}));
    EXPECT_EQ(after(&TalkBox::MoveCursorX, -1), (std::array{9, 9, 0}));
    EXPECT_EQ(after(&TalkBox::MoveCursorX, -30), (std::array{0, 0, 0}));
    // The text has rows 0 and 1 only.
    box.cursor_xy[1] = 2;
    EXPECT_EQ(box.Reflow(nullptr, nullptr), TalkBox::kNoSuchRow);
}

TEST(TalkBox, EditsAtTheCursorOrRefusesAndChangesNothing) {
    const struct {
        const char* what;
        std::string text;
        int cursor, ch;
        const char* result;
    } cases[] = {
        {"insertion", "ac", 1, 'b', "abc"},
        {"backspace", "abc", 1, kCharBackspace, "bc"},
        {"delete", "abc", 1, kCharDelete, "ac"},
        {"backspace at the start", "abc", 0, kCharBackspace, nullptr},
        {"delete at the end", "abc", 3, kCharDelete, nullptr},
        {"an eighth row", "\n\n\n\n\n\n", 6, '\n', nullptr},
        {"a deletion that makes a word too long for its row", "a bbbbb ccccccc dd\n\n\n\n\n", 7, kCharDelete, nullptr},
    };
    for (const auto& c : cases) {
        TalkBox box = NarrowBox(c.text);
        // NarrowBox leaves the cursor at the end, so a negative distance brings it to the wanted
        // index.
        box.MoveCursorX(c.cursor - box.len);
        // Six line breaks already make seven rows, and one more is refused. Deleting can be
        // refused too, since joined words wrap differently and may need too many rows.
        EXPECT_EQ(box.Input(c.ch), c.result != nullptr) << c.what;
        EXPECT_EQ(box.Text(), c.result ? c.result : c.text) << c.what;
        EXPECT_TRUE(c.result || box.cursor == c.cursor) << c.what;
    }

    TalkBox unlimited = NarrowBox("");
    // Zero lifts the limit on rows, so that the loop ends only when the text is full, at 256
    // characters. As many line breaks make 257 rows.
    unlimited.max_lines = 0;
    while (unlimited.Input('\n')) continue;
    EXPECT_EQ(unlimited.len, 256);
    EXPECT_EQ(unlimited.size[1], 257);
}

TEST(TalkBox, PaintsABubbleAndClipsIt) {
    Sheet sheet(22, 8);
    const TalkBox box = MakeTalkBox("hello\nworld", 11);
    // The position is that of the tail's lowest cell, here column 6 of row 0. The name is cut to
    // the seven columns between the corners.
    box.Paint(sheet.cells.data(), 22, 8, 6, 0, true, "a long name");
    // The tail is at (20, 3), so the right and upper parts of this bubble lie outside the sheet
    // and must be left out.
    box.Paint(sheet.cells.data(), 22, 8, 20, 3, false, nullptr);
    EXPECT_EQ(sheet.Text(), R"(
................│ hell
..┌a long ┐.....│ worl
..│       │.....│     
..│ hello │.....└───┬─
..│ world │.........│.
..│       │...........
..└───┬───┘...........
......│...............)");
    EXPECT_EQ(sheet.At(3, 6), (AnsiCell{231, 16, 'a'}));
    EXPECT_EQ(sheet.At(6, 0), (AnsiCell{145, 16, 179}));
    EXPECT_EQ(sheet.At(3, 4), (AnsiCell{16, 102, ' '}));
    EXPECT_EQ(sheet.At(9, 4), (AnsiCell{231, 102, ' '}));
    // The cursor stands behind the last letter and swaps the two colours of its cell.
    EXPECT_EQ(sheet.At(9, 3), (AnsiCell{102, 231, ' '})) << "the cursor";
}

TEST(ChatLog, PrintsOneHarmlessLine) {
    // The precision of 5 ends the text at its second line break. Line breaks inside the arguments
    // become spaces and other control bytes question marks, while the one that ends the line
    // stays.
    EXPECT_EQ(Printed([] { ChatLog("%s : %.*s\n", "\033[2J", 5, "a\nb\x9B\n and more"); }), "?[2J : a b? \n");
}

}  // namespace
