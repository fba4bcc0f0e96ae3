// From pictures to cells: lays the parts of a pose over one another and finds the cell for each 2 x 2 pixels.
#pragma once

#include <vector>

#include "assets/packer/internal/sprites/design.h"
#include "base/cell.h"

/// The rectangle that all frames of a sprite share, in cells from the point where the sprite stands.
struct FrameBox {
    int left, bottom, width, height;
};

/// Bottom row first.
using FrameCells = std::vector<AnsiCell>;

/// 8 when any part of the sprite turns, else 1.
int CountHeadings(const SpriteDesign& sprite);
/// The box of a sprite in the world holds the point where it stands, and has it in the middle column.
FrameBox MeasureFrames(const SpriteDesign& sprite);
/// Heading 0 faces the viewer, 2 the right of the screen and 4 away.
FrameCells PaintPose(const SpritePose& pose, int heading, const FrameBox& box);
FrameCells UpsideDown(const FrameCells& cells, int width);
