// The buffer that the scene is drawn into: 2 x 2 samples for each cell, and a margin of one cell all round.
//
// A sample has a height, which serves as its depth (higher is nearer), and a look. The four samples of a cell are kept
// together as a block, so that every stage of a frame can handle them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/cell.h"
#include "engine/render/internal/lanes.h"

/// The look of a sample, packed into one word.
struct Sample {
    /// Bits 0-15 are the visual, bits 16-23 the light and the rest the flags below.
    int32_t bits;

    static constexpr int kDiffuseShift = 16;
    static constexpr int kFlagShift = 24;

    /// The kind says what drew the sample; it is 0 while nothing has. Terrain patches alternate like a chessboard
    /// between the first two.
    static constexpr int32_t kKindMask = 3 << kFlagShift;
    static constexpr int32_t kKindMeshOrEvenPatch = 1 << kFlagShift;
    static constexpr int32_t kKindOddPatch = 2 << kFlagShift;
    static constexpr int32_t kKindReflection = 3 << kFlagShift;

    static constexpr int32_t kGridLine = 0x04 << kFlagShift;  ///< A line of the terrain's grid passes through.
    static constexpr int32_t kColor = 0x08 << kFlagShift;     ///< The visual is a 15-bit colour, not a terrain cell.
    static constexpr int32_t kMeshLine = 0x40 << kFlagShift;  ///< A line of a mesh passes through.

    static constexpr Sample Make(int visual, int diffuse, int32_t flags) {
        return {visual | diffuse << kDiffuseShift | flags};
    }

    constexpr uint16_t Visual() const { return static_cast<uint16_t>(bits); }
    constexpr uint8_t Diffuse() const { return static_cast<uint8_t>(bits >> kDiffuseShift); }
    constexpr int32_t Flags() const { return bits >> kFlagShift << kFlagShift; }
    constexpr bool IsColor() const { return bits & kColor; }
    constexpr bool IsReflection() const { return (bits & kKindMask) == kKindReflection; }
};

/// The diffuse of a sample in full light.
constexpr int kFullLight = 255;

/// Where nothing is drawn, the water shows the sky.
constexpr Sample kClearSample = Sample::Make(Rgb555(12, 12, 27), kFullLight, Sample::kColor);
constexpr float kClearHeight = -1'000'000;

/// From an 8-bit intensity to the nearest 5-bit level and back, for one number or for lanes.
constexpr auto To5Bits(auto intensity) { return (intensity * 249 + 1014) >> 11; }
constexpr auto To8Bits(auto level) { return (level * 527 + 23) >> 6; }

/// The samples of one cell, with the lanes in the order of `Quarters`.
struct SampleBlock {
    Float4 height;
    Int4 look;  ///< The bits of a Sample.

    /// The `Quarters` whose look has the single bit `flag`.
    int QuartersWith(int32_t flag) const { return SignBits((look & flag) != 0); }
};

constexpr SampleBlock kClearBlock{.height = Spread(kClearHeight), .look = SpreadBits(kClearSample.bits)};

/// Columns x0..x1 - 1 of rows y0..y1 - 1, in blocks.
struct BlockRect {
    int x0, y0, x1, y1;
};

struct SampleBuffer {
    int sample_w = 0;
    int sample_h = 0;
    std::vector<SampleBlock> blocks;  ///< Row after row from the bottom.

    /// The samples across, or up, for a grid of that many cells.
    static constexpr int SamplesFor(int cells) { return 2 * cells + 4; }
    /// The lane that sample (x, y) has in its block.
    static constexpr int Lane(int x, int y) { return (x & 1) + 2 * (y & 1); }

    int Columns() const { return sample_w / 2; }
    int Rows() const { return sample_h / 2; }

    SampleBlock& Block(int column, int row) { return blocks[Index(column, row)]; }
    SampleBlock& BlockOfSample(int x, int y) { return Block(x >> 1, y >> 1); }
    SampleBlock& BlockOfCell(int x, int y) { return Block(x + 1, y + 1); }
    const SampleBlock& Block(int column, int row) const { return blocks[Index(column, row)]; }
    const SampleBlock& BlockOfCell(int x, int y) const { return Block(x + 1, y + 1); }

    size_t Index(int column, int row) const { return static_cast<size_t>(row) * Columns() + column; }

    /// Makes the buffer fit a grid of `w` x `h` cells, with nothing drawn.
    void Clear(int w, int h) {
        sample_w = SamplesFor(w);
        sample_h = SamplesFor(h);
        blocks.assign(Index(0, Rows()), kClearBlock);
    }
};
