// The on-screen keyboard, for those who play with a mouse or a finger: where its keys are, what they type, and how they
// are drawn. It keeps no state.
//
// `size` is 0 or more; each step makes the keyboard `step` columns wider and its labels longer.
#pragma once

#include <array>
#include <bitset>
#include <span>

#include "base/cell.h"

/// A bit for each KeyInfo.
using KeySet = std::bitset<256>;

/// Five rows of keys and the lines around them.
constexpr int kKeybHeight = 26;

struct KeyCap {
    int flags;  ///< Bits 0-2: the columns by which it grows with each size. Bit 3: it is of the darker sort.
    int extra;  ///< Its inner width at size 0.
    int code;   ///< Its KeyInfo.
    std::array<const char*, 12> labels;  ///< An upper and a lower line for each size, up to the first null.

    /// The columns that it covers, edges included.
    int Width(int size) const;
    /// The character that it types; 0 for the shift key.
    char Char(bool shift) const;
    /// Draws its four rows upwards from cell (x, y).
    void Paint(CellGrid grid, int x, int y, int size, bool pressed) const;
};

struct Keyb {
    struct Row {
        int indent;
        std::span<const KeyCap> caps;
    };

    /// What is at a cell: a key, a line between keys (`inside` alone), or nothing.
    struct Hit {
        bool inside = false;
        const KeyCap* cap = nullptr;
    };

    int width;  ///< At size 0.
    int step;
    std::array<Row, 5> rows;  ///< From the top.

    /// Draws the keyboard with its lower left corner at (x, y), clipped to the bw x bh cells of `out`.
    void Paint(AnsiCell* out, int x, int y, int bw, int bh, int size, const KeySet& pressed) const;
    /// Looks at the cell that is (x, y) from the lower left corner.
    Hit HitTest(int x, int y, int size) const;
};

/// The one layout, after that of a US keyboard.
extern const Keyb keyb;
