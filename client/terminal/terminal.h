// The terminal front end: raw full-screen mode, key and mouse events from standard input, and grids of cells to
// standard output. It knows nothing of the game, and expects an xterm-like terminal with 24-bit colour and UTF-8.
//
//     Terminal* terminal = CreateTerminal();
//     running = true;
//     CatchSignals();
//     SetScreen(*terminal, true);
//     while (running) { ParseInput(*terminal, events); ...; Print(*terminal, cells, w, h, glyphs); }
//     SetScreen(*terminal, false);
//     DeleteTerminal(terminal);
//
// Everything runs on one thread, but for what a signal does (CatchSignals).
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

#include "base/cell.h"

/// Output is handed on once more than this is pending, which no frame of ordinary size reaches.
constexpr size_t kTerminalFlushBytes = 2'304'134;
/// The most that a cell or a line break adds to the output at once, padding included.
constexpr size_t kTerminalMostPerCell = 96;

/// What the front end keeps of a terminal from one frame to the next: the settings to give back, and room for the
/// input and the output, so that a frame allocates nothing. Some megabytes, so it lives on the heap.
struct Terminal {
    termios old{};          ///< The settings before SetScreen(true) ...
    bool have_old = false;  ///< ... if they could be read.
    char stream[256];       ///< Input that is not parsed yet: a sequence that the next read may complete.
    size_t stream_bytes = 0;
    char output[kTerminalFlushBytes + kTerminalMostPerCell];  ///< The frame being encoded.
};

Terminal* CreateTerminal();
/// Call SetScreen(false) first if the screen is on.
void DeleteTerminal(Terminal* terminal);

// The screen

/// Cleared by a signal that asks the program to end, or by the terminal's report of Control+U.
extern std::atomic<bool> running;

/// Switches to the alternate screen with unbuffered keys and mouse reports, or back to how the terminal was. One
/// terminal at a time has the screen.
void SetScreen(Terminal& terminal, bool on);

/// From now on a request to end clears `running`, and a fault, a failed assertion or a suspension first gives back the
/// screen of the terminal that has it. Signals that are being ignored stay so.
void CatchSignals();
/// What a request to end does.
void exit_handler(int signal);

/// The terminal's columns and rows; 80 x 50, and false, when it does not tell.
bool GetWH(int wh[2]);

// Input

/// Numbered as Game::GAME_KEYB.
enum class TerminalKey {
    kChar = 2,   ///< The code is a character.
    kPress = 3,  ///< The code is a KeyInfo, perhaps with modifier bits. A terminal tells nothing of releases.
};

/// Numbered as Game::GAME_MOUSE.
enum class TerminalMouse {
    kMove = 0,
    kLeftDown = 1,
    kLeftUp = 2,
    kRightDown = 3,
    kRightUp = 4,
    kWheelDown = 7,
    kWheelUp = 8,
};

struct TerminalEvents {
    void (*key)(TerminalKey kind, int code, void* cookie);
    void (*mouse)(TerminalMouse kind, int x, int y, void* cookie);  ///< In cells from the top left, which is (0, 0).
    void* cookie;
};

/// Delivers the events that have arrived on standard input. Never waits.
void ParseInput(Terminal& terminal, const TerminalEvents& events);
/// Delivers the events at the head of `bytes`, up to the first thing that is unknown or incomplete. Returns the number
/// of bytes used.
size_t ParseEvents(std::string_view bytes, const TerminalEvents& events);

// Output

/// Fills in the terminated UTF-8 text of each glyph.
void BuildGlyphTable(char glyphs[256][4]);
/// Writes a frame, from the terminal's top left corner on.
void Print(Terminal& terminal, const AnsiCell* cells, int w, int h, const char glyphs[256][4]);
/// Hands `write` the bytes that Print would write: in one piece, unless they run to megabytes.
void EncodeFrame(Terminal& terminal, const AnsiCell* cells, int w, int h, const char glyphs[256][4],
                 void (*write)(std::string_view bytes));

/// Writes all of `bytes` to standard output, however often that is interrupted. Safe in a signal handler.
void WriteToTerminal(std::string_view bytes);
