// Painters for the interface. They draw into any grid of bw x bh cells, row 0 at the bottom, and never touch a cell
// outside it, whatever the coordinates. A clip rectangle is {x0, y0, x1, y1} with x1 and y1 excluded.
#pragma once

#include <cstdint>

#include "base/cell.h"
#include "engine/sprite/sprite.h"

/// Sets the w x h cells whose lower left one is (x, y).
void FillRect(AnsiCell* buf, int bw, int bh, int x, int y, int w, int h, AnsiCell fill);

/// Draws `f` with its lower left cell at (x, y). Where a colour is transparent, what the grid showed there stays.
///
/// `clip` is a rectangle of the grid. With `src_clip` it is one of the frame instead, and it is that part whose lower
/// left cell lands on (x, y). With `fill`, the area that is drawn is filled first.
void BlitSprite(AnsiCell* buf, int bw, int bh, const Sprite::Frame* f, int x, int y, const int clip[4] = nullptr,
                bool src_clip = false, const AnsiCell* fill = nullptr);

/// Draws a double line along the border cells of a rectangle. A colour of kTransparent keeps that of the cell. With
/// `combine`, the line joins the double lines that are already there in tees and crosses. The flag before it
/// has no effect. A box of which fewer than three rows or columns lie in the grid and the clip draws nothing.
void PaintFrame(AnsiCell* buf, int bw, int bh, int x, int y, int w, int h, const int clip[4], uint8_t fg, uint8_t bk,
                bool /*unused*/, bool combine);

/// The colour that covers most of the `Quarters` in `mask`; the cell's other colour if that one is transparent.
uint8_t AverageGlyph(const AnsiCell* k, int mask);

/// The colour that covers most of the cell, two levels darker.
uint8_t DarkenGlyph(const AnsiCell* k);

// The same painters for callers that hold a CellGrid

inline void FillRect(CellGrid grid, int x, int y, int w, int h, AnsiCell fill) {
    FillRect(grid.cells, grid.width, grid.height, x, y, w, h, fill);
}
inline void BlitSprite(CellGrid grid, const Sprite::Frame* f, int x, int y, const int clip[4] = nullptr,
                       bool src_clip = false, const AnsiCell* fill = nullptr) {
    BlitSprite(grid.cells, grid.width, grid.height, f, x, y, clip, src_clip, fill);
}
inline void PaintFrame(CellGrid grid, int x, int y, int w, int h, const int clip[4], uint8_t fg, uint8_t bk,
                       bool combine) {
    PaintFrame(grid.cells, grid.width, grid.height, x, y, w, h, clip, fg, bk, true, combine);
}
