// Knows where a reflection can still show once the scene itself is drawn. Land hides most of the mirror image, and
// whatever falls only on land need not be drawn.
#pragma once

#include <vector>

#include "engine/render/internal/samples.h"

class OpenWater {
public:
    /// Finds the blocks with a sample low enough to be won by a mirror image in water of that level.
    void Survey(const SampleBuffer& buffer, float water);

    /// Whether any such block lies in `rect`, which is within the buffer.
    bool Touches(const BlockRect& rect) const {
        return Count(rect.x1, rect.y1) - Count(rect.x0, rect.y1) != Count(rect.x1, rect.y0) - Count(rect.x0, rect.y0);
    }

private:
    /// The open blocks to the left of `column` and below `row`.
    int Count(int column, int row) const { return counts_[row * stride_ + column]; }

    size_t stride_ = 0;
    std::vector<int> counts_;
};
