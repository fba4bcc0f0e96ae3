// Triangles into samples. The rasterizer decides which samples a triangle wins; a shader says how they look.
//
// Most triangles face away or cover just a handful of blocks, and a processor cannot guess which. So they are drawn in
// batches, in stages that each run over the whole batch without a branch on the outcome: an entry for the next stage is
// always written and only sometimes counted, and a covered block is shaded whether or not the triangle wins in it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <span>

#include "engine/render/internal/lanes.h"
#include "engine/render/internal/samples.h"
#include "engine/render/internal/target.h"

using Triangle = std::array<Vertex, 3>;

/// A number at each corner of a triangle, spread over the lanes.
using CornerValues = std::array<Float4, 3>;

inline CornerValues AtCorners(auto a, auto b, auto c) {
    return {Spread(static_cast<float>(a)), Spread(static_cast<float>(b)), Spread(static_cast<float>(c))};
}

/// How much each corner of a triangle counts at the four samples of a block.
struct Weights {
    Float4 of[3];

    Float4 Blend(const CornerValues& corners) const {
        return corners[0] * of[0] + corners[1] * of[1] + corners[2] * of[2];
    }
};

/// Says how samples look. It also gets the lanes that lie outside the triangle, where the weights can be anything.
template <typename Shader>
concept BlockShader = requires(const Shader shader, Weights weights, Float4 height) {
    { shader.Shade(weights, height) } -> std::same_as<SampleBlock>;
};

/// What Rasterize draws. Only a triangle that may show is asked for its shader, so only those are lit.
template <typename Triangles>
concept TriangleSource = requires(const Triangles triangles, size_t index) {
    { triangles.Count() } -> std::same_as<size_t>;
    { triangles.Corners(index) } -> std::same_as<Triangle>;
    { triangles.DoubleSided(index) } -> std::same_as<bool>;
    { triangles.MakeShader(index) } -> BlockShader;
};

/// Four times the area: positive when the corners run counter-clockwise.
inline double SignedArea(const Triangle& p) {
    const Double2 a = FirstTwo(p[1]) - FirstTwo(p[0]), b = FirstTwo(p[2]) - FirstTwo(p[0]);
    return 2 * (a[kX] * b[kY] - a[kY] * b[kX]);
}

/// The function of one edge, followed from block to block. At the centre of a sample it is the SignedArea of the edge
/// and that centre: a whole number, and the share of the opposite corner. `Lanes` are wide enough to hold it exactly.
template <typename Lanes>
class Edge {
public:
    /// Starts at the first block of `rect`. A `winding` of -1 turns the edge round.
    Edge(Vertex from, Vertex to, float winding, const BlockRect& rect) {
        // The centres of that block's samples, seen from the start of the edge.
        const Lanes x = Lanes{0.5, 1.5, 0.5, 1.5} + static_cast<float>(2 * rect.x0) - from[kX];
        const Lanes y = Lanes{0.5, 0.5, 1.5, 1.5} + static_cast<float>(2 * rect.y0) - from[kY];
        // The edge, doubled so that the halves of the centres come out whole.
        const Lanes ones{1, 1, 1, 1};
        const Lanes dx = (ones * to[kX] - from[kX]) * (2 * winding);
        const Lanes dy = (ones * to[kY] - from[kY]) * (2 * winding);

        row_start_ = value_ = dx * y - dy * x;
        step_x_ = -2 * dy;
        step_y_ = 2 * dx;
        least_ = Select(ToFloat(dx) >= 0, Spread(1), Spread(0));
    }

    Float4 Value() const { return ToFloat(value_); }
    Int4 Inside() const { return Value() >= least_; }

    void NextBlock() { value_ += step_x_; }
    void NextRow() { value_ = row_start_ += step_y_; }

private:
    Lanes row_start_;
    Lanes value_;
    Lanes step_x_, step_y_;  ///< From one block to the next.
    /// The least value that is inside. Of two triangles that share an edge, the one in which it runs to the left gets
    /// the centres that lie exactly on it.
    Float4 least_;
};

/// The stages of Rasterize.
template <TriangleSource Triangles>
class TriangleBatch {
public:
    static constexpr size_t kMaxTriangles = 128;

    TriangleBatch(const Target& target, const Triangles& triangles) : target_(target), triangles_(triangles) {}

    /// Returns the number of blocks that it scanned.
    int64_t Draw(size_t first, size_t end) {
        const std::span<Surface* const> shown = KeepShown(CollectFacing(first, end));
        int64_t blocks = 0;
        for (Surface* surface : shown) {
            Prepare(*surface);
            blocks += int64_t{surface->rect.x1 - surface->rect.x0} * (surface->rect.y1 - surface->rect.y0);
        }
        next_fragment_ = fragments_;
        for (const Surface* surface : shown) Cover(*surface);
        DrawFragments(next_fragment_);
        return blocks;
    }

private:
    /// Up to this many samples across, a triangle is scanned in one piece and in single precision, which holds its edge
    /// functions exactly. A larger one is scanned in strips of this width.
    static constexpr int kSmallTriangle = 256;
    /// Room for a row of a small triangle, and few enough to stay in the first-level cache.
    static constexpr int kMaxFragments = 192;
    static_assert(kMaxFragments > kSmallTriangle / 2);

    /// A triangle on its way through the stages, each of which adds to it.
    struct Surface {
        Triangle corners;
        size_t index;
        float area;  ///< As by SignedArea.

        bool small;  ///< Within kSmallTriangle.
        BlockRect rect;

        Float4 to_weight;  ///< From the value of an edge function.
        CornerValues depths;
        typename Triangles::Shader shader;
    };

    /// A block in which a triangle covers a sample.
    struct Fragment {
        Float4 edge[3];
        Int4 inside;
        SampleBlock* block;
        const Surface* surface;
    };

    /// The triangles that have an area and show a side that is drawn.
    std::span<Surface> CollectFacing(size_t first, size_t end) {
        size_t count = 0;
        for (size_t i = first; i < end; ++i) {
            const Triangle corners = triangles_.Corners(i);
            const auto area = static_cast<float>(SignedArea(corners));
            Surface& surface = surfaces_[count];
            surface.corners = corners;
            surface.index = i;
            surface.area = area;
            count += (triangles_.DoubleSided(i) ? std::abs(area) : area) > 0;
        }
        return {surfaces_, count};
    }

    /// Those of them that reach into the buffer and, in the mirrored pass, over open water.
    std::span<Surface* const> KeepShown(std::span<Surface> surfaces) {
        size_t count = 0;
        for (Surface& surface : surfaces) {
            const Bounds bounds = Bounds::Of(surface.corners);
            const Float4 size = bounds.high - bounds.low;
            surface.rect = target_.BlocksUnder(bounds);
            surface.small = std::max(size[kX], size[kY]) <= kSmallTriangle;
            shown_[count] = &surface;
            count += target_.MayShow(bounds);
        }
        return {shown_, count};
    }

    void Prepare(Surface& surface) const {
        // The weights add up to a little less than 1, which keeps what they blend short of the far end of its range.
        surface.to_weight = Spread(0.9999999f / std::abs(surface.area));
        const auto& [p0, p1, p2] = surface.corners;
        surface.depths = AtCorners(p0[kDepth], p1[kDepth], p2[kDepth]);
        surface.shader = triangles_.MakeShader(surface.index);
    }

    void Cover(const Surface& surface) {
        if (surface.small) return Scan<Float4>(surface, surface.rect);
        for (BlockRect strip = surface.rect; strip.x0 < surface.rect.x1; strip.x0 = strip.x1) {
            strip.x1 = std::min(strip.x0 + kSmallTriangle / 2, surface.rect.x1);
            Scan<Double4>(surface, strip);
        }
    }

    /// Queues the fragments of a triangle in `rect`, which is not empty.
    template <typename Lanes>
    void Scan(const Surface& surface, BlockRect rect) {
        const auto& [p0, p1, p2] = surface.corners;
        const float winding = std::copysign(1.0f, surface.area);
        std::array<Edge<Lanes>, 3> edges{{{p1, p2, winding, rect}, {p2, p0, winding, rect}, {p0, p1, winding, rect}}};

        const int columns = rect.x1 - rect.x0;
        Fragment* next = next_fragment_;
        for (int row = rect.y0; row < rect.y1; ++row) {
            SampleBlock* block = &target_.buffer.Block(rect.x0, row);
            SampleBlock* const end = block + columns;
            if (std::end(fragments_) - next < columns) [[unlikely]] {
                DrawFragments(next);
                next = fragments_;
            }
            do {
                const Int4 inside = edges[0].Inside() & edges[1].Inside() & edges[2].Inside();
                *next = {{edges[0].Value(), edges[1].Value(), edges[2].Value()}, inside, block, &surface};
                next += SignBits(inside) != 0;
                for (auto& edge : edges) edge.NextBlock();
            } while (++block != end);
            for (auto& edge : edges) edge.NextRow();
        }
        next_fragment_ = next;
    }

    /// Tests the queued fragments by depth and shades them. Out of line, it does not compete with Scan for registers.
    [[gnu::noinline]] void DrawFragments(Fragment* end) {
        const WaterLine water = target_.water;
        for (const Fragment& fragment : std::span(fragments_, end)) {
            const Surface& surface = *fragment.surface;
            SampleBlock& block = *fragment.block;
            const Weights weights{fragment.edge[0] * surface.to_weight, fragment.edge[1] * surface.to_weight,
                                  fragment.edge[2] * surface.to_weight};
            const Float4 depth = weights.Blend(surface.depths);
            const Int4 won = fragment.inside & (depth > block.height) & water.Admits(depth);
            const SampleBlock shaded = surface.shader.Shade(weights, water.Flatten(depth));
            block = {Select(won, shaded.height, block.height), Select(won, shaded.look, block.look)};
        }
    }

    const Target target_;
    const Triangles triangles_;
    Fragment* next_fragment_ = nullptr;
    Surface surfaces_[kMaxTriangles];
    Surface* shown_[kMaxTriangles];
    Fragment fragments_[kMaxFragments];
};

/// Draws triangles in order. Each fills the samples whose centres it covers, where it is nearer than what they hold and
/// on its side of the water. One that runs clockwise is drawn only when it is double-sided.
///
/// Returns the number of blocks that it scanned. Once that passes `max_blocks`, further batches are left out.
template <TriangleSource Triangles>
int64_t Rasterize(const Target& target, const Triangles& triangles, int64_t max_blocks = INT64_MAX) {
    TriangleBatch batch(target, triangles);
    int64_t blocks = 0;
    for (size_t first = 0; first < triangles.Count() && blocks <= max_blocks; first += batch.kMaxTriangles)
        blocks += batch.Draw(first, std::min(first + batch.kMaxTriangles, triangles.Count()));
    return blocks;
}
