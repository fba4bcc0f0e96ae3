// The interface, which is painted over the scene. Painting also moves it on: it slides and scrolls, lets bubbles and
// consumed items run out, and notes where things stand for the events that follow.
#pragma once

#include <cstdint>

#include "base/cell.h"

struct Game;

/// Paints all of it for the frame at `now`, in which the interface moves by `steps`.
void PaintOverlays(Game& game, CellGrid grid, uint64_t now, int steps);

// The layers that have files of their own

void PaintInventoryPanel(Game& game, CellGrid grid, uint64_t now, int steps);
/// Also picks the item whose digit was typed.
void PaintPickBar(Game& game, CellGrid grid);
void PaintDraggedItem(const Game& game, CellGrid grid);
/// Two ornaments at the top of the frame, `inset` columns from its sides. `level` is 0..1.
void PaintGauges(CellGrid grid, int inset, double level);
