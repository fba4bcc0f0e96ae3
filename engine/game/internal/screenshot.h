// Screenshots are single layers in the layout of a sprite file, without its compression.
#pragma once

#include "base/cell.h"

/// Writes `grid` to "./shot.xp", or does nothing when that cannot be done.
void SaveScreenshot(CellGrid grid);
