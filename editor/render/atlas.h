// The pixels of a font atlas, which live only in its texture.
#pragma once

#include <cstdint>
#include <vector>

#include "client/term/term.h"

/// A byte for each pixel, top row first.
std::vector<uint8_t> ReadAtlasInk(const MyFont& atlas);
/// Turns ink into paper and paper into ink. The game windows share the atlas, and its file stays as it is.
void ToggleAtlasPixel(const MyFont& atlas, int x, int y);
