// Lines into samples. A line changes no sample's colour or height: it sets a flag, for which the cell gets a glyph.
#pragma once

#include <cstdint>

#include "engine/render/internal/samples.h"
#include "engine/render/internal/target.h"

/// Sets `flag` in the samples along a line, but for those that stand well in front of it. A line is one sample wide
/// where it is steep, and made of pairs of samples, a cell wide, where it is flat. Its upper or right end is left out.
void MarkLine(SampleBuffer& buffer, Vertex from, Vertex to, int32_t flag);
