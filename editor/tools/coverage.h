// A developer's generator of two tables in C syntax: how much of each quarter of its cell a glyph inks, and the palette
// index that is one level darker than each.
#pragma once

#include <cstdint>
#include <span>
#include <string>

/// `alpha` is a font atlas of `width` x `height` bytes, top row first. Empty when it is too small for a glyph to have
/// quarters.
std::string CoverageTables(std::span<const uint8_t> alpha, int width, int height);
