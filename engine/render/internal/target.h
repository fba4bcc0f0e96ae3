// What one pass over the scene draws into, and the projected vertices that it draws from.
#pragma once

#include <bit>
#include <span>

#include "engine/render/internal/lanes.h"
#include "engine/render/internal/open_water.h"
#include "engine/render/internal/samples.h"

/// A projected vertex: the column and the row of a sample's lower left corner, and a depth in height units. They are
/// whole numbers within kCoordinateLimit. The last lane is unused.
using Vertex = Float4;
constexpr int kX = 0, kY = 1, kDepth = 2;

/// The least and the greatest of some vertices, lane by lane.
struct Bounds {
    Vertex low, high;

    /// There must be at least one vertex.
    static Bounds Of(std::span<const Vertex> vertices) {
        Bounds bounds{vertices[0], vertices[0]};
        for (const Vertex& v : vertices.subspan(1)) bounds = {Min(bounds.low, v), Max(bounds.high, v)};
        return bounds;
    }
};

/// The water divides the depths between the two passes: the scene is drawn above it and its mirror image below.
struct WaterLine {
    /// Each pass reaches this many height units past the surface, and is flattened onto it there, so no gap opens.
    static constexpr float kOverlap = 2;

    float level;
    bool mirrored;

    Int4 Admits(Float4 depth) const { return mirrored ? depth < level + kOverlap : depth >= level - kOverlap; }
    Float4 Flatten(Float4 depth) const { return mirrored ? Min(depth, Spread(level)) : Max(depth, Spread(level)); }
};

/// Where the triangles of one pass go.
struct Target {
    SampleBuffer& buffer;
    WaterLine water;
    const OpenWater& open_water;  ///< Counts only in the mirrored pass.

    /// The blocks of the buffer that have the centre of a sample within `bounds`.
    BlockRect BlocksUnder(const Bounds& bounds) const {
        const auto w = static_cast<float>(buffer.sample_w), h = static_cast<float>(buffer.sample_h);
        const Float4 corners{bounds.low[kX], bounds.low[kY], bounds.high[kX], bounds.high[kY]};
        const Int4 samples = Truncate(Min(Max(corners, Float4{}), Float4{w, h, w, h}));
        const Int4 blocks = (samples + Int4{0, 0, 1, 1}) >> 1;  // Halved, rounding outwards.
        return std::bit_cast<BlockRect>(blocks);
    }

    /// False when no triangle within `bounds` can win a sample.
    bool MayShow(const Bounds& bounds) const {
        const BlockRect rect = BlocksUnder(bounds);
        // Rounding carries a depth past those of the corners by much less than 1.
        const bool in_band = water.Admits(water.mirrored ? bounds.low - 1 : bounds.high + 1)[kDepth];
        const bool in_sight = water.mirrored ? open_water.Touches(rect) : (rect.x0 < rect.x1) & (rect.y0 < rect.y1);
        return in_band & in_sight;
    }
};
