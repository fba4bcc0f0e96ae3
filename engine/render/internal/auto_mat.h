// The colour-to-cell table: how to show any 15-bit colour with two colours of the palette and a glyph that mixes them.
#pragma once

#include <cstdint>

#include "base/cell.h"

constexpr int kAutoMatColors = 1 << 15;
constexpr int kAutoMatEntrySize = 3;

/// For each 15-bit colour: the background, which is the nearer of the two colours, the ink, and the glyph.
extern uint8_t auto_mat[kAutoMatColors * kAutoMatEntrySize];
/// 1 once `auto_mat` is filled, which it is before `main` runs.
extern const int auto_mat_result;

/// Fills a table of the size of `auto_mat`, and returns 1.
int create_auto_mat(uint8_t* table);

/// The cell that shows a 15-bit colour best. Its `spare` is 0.
inline AnsiCell DitheredCell(int color) {
    const uint8_t* const entry = &auto_mat[color * kAutoMatEntrySize];
    return {.fg = entry[1], .bk = entry[0], .gl = entry[2]};
}
