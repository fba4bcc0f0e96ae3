/*
 * Sums, over the blocks below and left of each corner, those that the mirrored pass could draw on,
 * so four entries give the count in a rectangle.
 */
#include "engine/render/internal/open_water.h"

#include "engine/render/internal/target.h"

void OpenWater::Survey(const SampleBuffer& buffer, float water) {
    const WaterLine mirror{.level = water, .mirrored = true};
    const int columns = buffer.Columns();
    stride_ = columns + 1;
    // Row 0 and column 0 stay zero, so the bottom row of blocks also has a `below` to add to.
    counts_.assign(stride_ * (buffer.Rows() + 1), 0);
    for (int row = 0; row < buffer.Rows(); ++row) {
        const SampleBlock* const blocks = &buffer.Block(0, row);
        const int* const below = &counts_[row * stride_ + 1];
        int* const counts = &counts_[(row + 1) * stride_ + 1];
        int in_row = 0;
        for (int column = 0; column < columns; ++column) {
            // One admitted sample is enough, and a block counts once: with water at 10, any height
            // under 12 will do.
            in_row += SignBits(mirror.Admits(blocks[column].height)) != 0;
            counts[column] = below[column] + in_row;
        }
    }
}
