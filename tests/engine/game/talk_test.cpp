// Talking: the box's keys, bubbles, and the talk memory.
#include <sys/resource.h>
#include <unistd.h>

#include "base/bytes.h"
#include "base/file.h"
#include "play.h"

namespace {

using Talking = Play;

// Left pressed once each way moves the cursor from 3 to 1, so "b" and the line break land inside
// the text: "ib", break, "0c", printed with a space for the break. The "i" must reach the box and
// not open the inventory.
TEST_F(Talking, TabSaysInAWindowAndCancelsInATerminal) {
    Tap(VYK_TAB);
    Type("i0c\t");
    Tap(VYK_LEFT);
    game->OnKeyb(Game::KEYB_PRESS, VYK_LEFT);
    Type("b\r");
    EXPECT_EQ(Printed([&] { Tap(VYK_TAB); }), "player : ib 0c\n");
    EXPECT_FALSE(game->show_inventory);
    EXPECT_EQ(Player().talk_box->len, 0);
    // An empty box closes on Tab without adding a talk, so talks is still 1 at the end.
    Tap(VYK_TAB);
    EXPECT_FALSE(Player().talk_box);

    game->OnKeyb(Game::KEYB_PRESS, VYK_TAB);
    Type("never mind");
    game->OnKeyb(Game::KEYB_PRESS, VYK_TAB);
    EXPECT_FALSE(Player().talk_box);
    EXPECT_EQ(Player().talks, 1);
}

TEST_F(Talking, TheCursorKeysMoveTheCursorAndNotThePlayer) {
    Tap(VYK_TAB);
    Type("abc\rdef\rghi");
    // The text is 11 long, with breaks at 3 and 7. Up keeps the column, from 11 to 7, and Down
    // goes from 5, column 1 of the second line, to 9.
    const std::pair<int, int> moves[] = {{VYK_UP, 7},   {VYK_HOME, 4},   {VYK_RIGHT, 5}, {VYK_DOWN, 9},
                                         {VYK_END, 11}, {VYK_PAGEUP, 0}, {VYK_END, 3},   {VYK_PAGEDOWN, 11}};
    for (const auto& [code, cursor] : moves) {
        Tap(code);
        EXPECT_EQ(Player().talk_box->cursor, cursor) << caps[code];
    }
    EXPECT_EQ(Player().req.action, ACTION_NONE);
}

TEST_F(Talking, EscapeClosesTheBoxBeforeTheInventory) {
    Type("i");
    Tap(VYK_TAB);
    Tap(VYK_ESCAPE);
    EXPECT_FALSE(Player().talk_box);
    EXPECT_TRUE(game->show_inventory);
    Tap(VYK_ESCAPE);
    EXPECT_FALSE(game->show_inventory);
}

TEST_F(Talking, ABubbleRisesAndExpiresAlsoWhereTheLow32BitsOfTheClockWrap) {
    constexpr uint64_t kRowUs = 115'686;
    // At 2^31 the low 32 bits turn negative as a signed number, and at 2^32 they wrap to zero. The
    // talk starts one row time earlier, so its first frame crosses that point.
    for (const uint64_t start : {uint64_t{1} << 31, uint64_t{1} << 32}) {
        Frame(start - kRowUs - now);
        Player().AddTalk(MakeTalkBox("ten chars."), now);
        Frame(kRowUs * 3 - 1);
        const int first_row = screen.Find("ten chars.").value().y;
        Frame(1);
        EXPECT_EQ(screen.Find("ten chars.").value().y, first_row + 2);
        // 28 frames take the age from 3 row times to 31, where the bubble still stands.
        for (int age = 3; age <= 30; ++age) Frame(kRowUs);
        EXPECT_EQ(Player().talks, 1);
        Frame();
        EXPECT_EQ(Player().talks, 0);
    }
}

TEST_F(Talking, AStoredPhraseIsSaidInTheNextRun) {
    Tap(VYK_TAB);
    Type("hello");
    game->OnKeyb(Game::KEYB_PRESS, VYK_F6);
    // Four slots of 260 bytes: 256 of text, then a little-endian length. F6 fills the second, from
    // 260, with its length at 516.
    std::vector<uint8_t> expected(1040);
    std::copy_n("hello", 5, &expected[260]);
    expected[516] = 5;
    EXPECT_EQ(ReadFile(GetConfPath()), expected);

    Stop();
    Start();
    const std::string said = Printed([&] {
        // Five presses give three lines: the slot of F5 is empty, so it and one other press say
        // nothing.
        for (const int code : {VYK_F5 + 0, VYK_F6 + 0, VYK_F6 + 0, VYK_F6 + kKeyWithShift, VYK_F6 + kKeyWithAlt})
            game->OnKeyb(Game::KEYB_PRESS, code);
    });
    EXPECT_EQ(said, "player : hello\nplayer : hello\nplayer : hello\n");
    EXPECT_FALSE(Player().talk_box);
}

TEST_F(Talking, OfAMemoryFileOfAnySizeOnlyTheSlotsAreRead) {
    // ru_maxrss is a high-water mark, so a file read whole would show up even after its memory was
    // freed.
    rusage before;
    getrusage(RUSAGE_SELF, &before);
    // Sparse, so that they cost the disk nothing.
    for (const off_t size : {off_t{1041}, off_t{1} << 30, off_t{1} << 32}) {
        Stop();
        std::vector<uint8_t> slots(1040);
        std::copy_n("hello", 5, slots.begin());
        slots[256] = 5;
        dir.Write(GetConfPath(), slots);
        ASSERT_EQ(truncate(GetConfPath(), size), 0);
        Start();
        EXPECT_EQ(Printed([&] { game->OnKeyb(Game::KEYB_PRESS, VYK_F5); }), "player : hello\n") << size;
    }
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 << 10) << "kilobytes more at the peak";
}

TEST(TalkMemory, ADamagedSlotIsEmpty) {
    ByteWriter file;
    // A length outside 0 to 256 voids a slot, and so do seven line breaks, while six pass.
    for (const auto& [fill, len] : {std::pair{'a', -1}, {'a', 257}, {'\n', 7}, {'\n', 6}, {'a', 3}}) {
        file.insert(file.end(), 256, fill);
        WriteI32LE(file, len);
    }
    // The cut leaves the fifth slot one byte of its length, the low one, and it still reads as 3.
    file.resize(file.size() - 3);

    std::array<TalkMemory, 6> slots;
    DecodeTalkMemory(file, slots);
    std::vector<int> lengths;
    for (const TalkMemory& slot : slots) lengths.push_back(slot.len);
    EXPECT_EQ(lengths, (std::vector{0, 0, 0, 6, 3, 0}));
}

}  // namespace
