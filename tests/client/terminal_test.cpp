/*
 * Feeds byte strings to the terminal's input parser and grids of cells to its frame encoder, and
 * compares what comes out as plain text. On the way in, callbacks append words to a log that
 * reaches them as the cookie. On the way out, a sink collects each piece that the encoder hands
 * over. The last test faults on purpose in child processes and reads their output.
 */
#include "client/terminal/terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "base/assertion.h"
#include "base/keys.h"

namespace {

/// Writes events down as words: "c97" for a character, "VYK_UP+4" for a press with modifiers, "m1@9,4" for the mouse.
TerminalEvents Recorder(std::string& log) {
    // The callbacks capture nothing and find the log through the cookie, so the string must
    // outlive the events returned here.
    return {
        .key =
            [](TerminalKey kind, int code, void* cookie) {
                std::ostringstream word;
                if (kind == TerminalKey::kChar) word << 'c' << code;
                if (kind == TerminalKey::kPress) word << caps[code & kKeyCodeMask];
                // Modifiers lie from bit 8 upwards: the 5 of "\033[1;5A" arrives as 4 there and is
                // written "+4".
                if (code > kKeyCodeMask) word << '+' << (code >> 8);
                *static_cast<std::string*>(cookie) += word.str() + ' ';
            },
        .mouse =
            [](TerminalMouse kind, int x, int y, void* cookie) {
                std::ostringstream word;
                word << 'm' << static_cast<int>(kind) << '@' << x << ',' << y << ' ';
                *static_cast<std::string*>(cookie) += word.str();
            },
        .cookie = &log,
    };
}

TEST(TerminalInput, BytesBecomeEvents) {
    // `left` counts the bytes at the end that the parser must not consume: of the 3 bytes "x\033y"
    // it takes 1 and leaves 2.
    const struct {
        std::string_view bytes, events;
        size_t left = 0;
    } cases[] = {
        {"a \x7F\r\t", "c97 c32 VYK_SPACE c8 c13 VYK_TAB "},
        {"\033OP\033[3~\033[D\033[F", "VYK_F1 c127 VYK_LEFT VYK_END "},
        {"\033[1;2Q\033[1;8A\033[1;5Hx", "VYK_F2+1 VYK_UP+7 c120 "},
        {"\033[<0;10;5M\033[<2;1;1m\033[<1;1;1M\033[<34;3;3M", "m1@9,4 m4@0,0 m0@0,0 m0@2,2 "},
        {"\033[<64;1;1M\033[<65;;m\033[<66;1;1M", "m8@0,0 m7@-1,-1 "},
        {"\033[<0;1M\033[<0;1;1;x", "c120 "},
        {"\033[<0;99999999999999999999;1M", "m1@1048575,0 "},
        {"\033_KpAU\033\\\033_KrEBh\033\\x", "c120 "},
        {"x\033_KpA;\033\\", "c120 ", 8},
        {"x\033y", "c120 ", 2},
        {"\xC3\xA9x", "", 3},
    };
    running = true;
    for (const auto& c : cases) {
        std::string log;
        EXPECT_EQ(ParseEvents(c.bytes, Recorder(log)), c.bytes.size() - c.left) << c.events;
        EXPECT_EQ(log, c.events);
    }
    EXPECT_TRUE(running);
    // The parser itself clears `running` for this key, so it needs no callbacks.
    ParseEvents("\033_KpEU\033\\", {});
    EXPECT_FALSE(running) << "Control+U";
}

TEST(TerminalInput, ACutSequenceIsCompletedOnlyBehindSomethingUseful) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    dup2(pipe_ends[0], STDIN_FILENO);
    std::string log;
    Terminal* terminal = CreateTerminal();
    // The first piece reports "a" and holds back the cut sequence, which must survive a call with
    // no input until "A" completes it. The fourth piece has nothing in front of the cut sequence,
    // so it is dropped and "B" arrives as a plain character.
    for (const std::string_view piece : {"a\033[1;5", "", "A", "\033[1;5", "B"}) {
        ASSERT_EQ(write(pipe_ends[1], piece.data(), piece.size()), std::ssize(piece));
        ParseInput(*terminal, Recorder(log));
    }
    DeleteTerminal(terminal);
    EXPECT_EQ(log, "c97 VYK_UP+4 c66 ");
}

std::vector<std::string> Encode(const std::vector<AnsiCell>& cells, int w, int h) {
    // Static because the sink captures nothing; the exchange below empties it for the next call.
    static std::vector<std::string> writes;
    char glyphs[256][4];
    BuildGlyphTable(glyphs);
    Terminal* terminal = CreateTerminal();
    EncodeFrame(*terminal, cells.data(), w, h, glyphs, [](std::string_view bytes) { writes.emplace_back(bytes); });
    DeleteTerminal(terminal);
    return std::exchange(writes, {});
}

TEST(TerminalOutput, ColorsAreWrittenOnlyWhenTheyChange) {
    // The top row is stored last but written first. "b" and the é below it share their colours, so
    // no colour sequence stands between them.
    const std::vector<AnsiCell> cells = {{196, 255, 0x82}, {196, 17, 0}, {231, 17, 255},  // bottom row
                                         {16, 231, 'a'},   {16, 231, 1}, {196, 255, 'b'}};
    EXPECT_EQ(Encode(cells, 3, 2), std::vector<std::string>{"\033[H\033[38;2;0;0;0;48;2;255;255;255ma☺"
                                                            "\033[38;2;255;0;0;48;2;0;0;0mb\n"
                                                            "é\033[48;2;0;0;51m \033[38;2;255;255;255m "});
    EXPECT_EQ(Encode({}, 0, 0), std::vector<std::string>{"\033[H"});
}

TEST(TerminalOutput, AHugeFrameGoesOutInPiecesAndWhole) {
    std::vector<AnsiCell> cells;
    for (int i = 0; i < 50'000; ++i)
        cells.insert(cells.end(), {{231, 230, kGlyphFullBlock}, {230, 231, kGlyphFullBlock}});
    const auto writes = Encode(cells, 100'000, 1);
    ASSERT_EQ(writes.size(), 2u);
    // Both colours swap at each cell, so each costs a 36-byte colour sequence and the 3 bytes of
    // the block. The leading 3 bytes move the cursor home.
    EXPECT_EQ(writes[0].size() + writes[1].size(), 3 + 100'000u * (36 + 3));
}

TEST(TerminalScreen, AFaultLeavesTheAlternateScreenFirst) {
    const auto on_screen = [](void (*fault)()) {
        // The exit matcher reads the child's stderr, so the screen sequences have to go there too.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        CatchSignals();
        SetScreen(*CreateTerminal(), true);
        fault();
    };
    EXPECT_EXIT(on_screen([] { __builtin_trap(); }), testing::KilledBySignal(SIGILL), "1049l");
    EXPECT_EXIT(on_screen([] { ASSERT(false); }), testing::KilledBySignal(SIGABRT), "1049l.*assertion failed");
}

}  // namespace
