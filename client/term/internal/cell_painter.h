// Draws a grid of cells with GL, private to the game window. A painter belongs to the context that created it.
#pragma once

#include "base/cell.h"
#include "platform/gl/shader.h"

struct CellPainter {
    GLuint cell_texture;
    GLuint program;
    UnitQuad quad;
    GLint ansi_vp, ansi, font, ansi_wh;  ///< Uniform locations.
};

/// Whether the current context has the calls that a painter is made with: those of direct state access, which is part
/// of OpenGL 4.5 and an extension to older versions.
bool CanPaintCells();

CellPainter CreateCellPainter();
void DeleteCellPainter(const CellPainter& painter);

/// Fills the viewport with `columns` x `rows` cells, at most kMaxColumns x kMaxRows and bottom row first, taking their
/// glyphs from `atlas`.
void PaintCells(const CellPainter& painter, const AnsiCell* cells, int columns, int rows, GLuint atlas);
