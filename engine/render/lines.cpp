#include "engine/render/internal/lines.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/units.h"
#include "engine/render/internal/view.h"

namespace {

/// A line still shows through what is this many height units in front of it, such as the surface that it lies on.
constexpr int kLineDepthSlack = HEIGHT_SCALE / 2;

struct End {
    int x, y, z;

    explicit End(Vertex v) : x(static_cast<int>(v[kX])), y(static_cast<int>(v[kY])), z(static_cast<int>(v[kDepth])) {}
};

/// The value that runs from `start` to `end` in `length` steps, after `step` of them. Dividing last keeps halves exact.
double Along(int start, int end, int step, int length) {
    return start + static_cast<double>(end - start) * step / length;
}

void MarkSample(SampleBuffer& buffer, int x, int y, double depth, int32_t flag) {
    SampleBlock& block = buffer.BlockOfSample(x, y);
    const int lane = SampleBuffer::Lane(x, y);
    block.look[lane] |= block.height[lane] <= depth + kLineDepthSlack ? flag : 0;
}

void MarkSteepLine(SampleBuffer& buffer, End from, End to, int32_t flag) {
    if (from.y > to.y) std::swap(from, to);
    const int length = to.y - from.y;
    for (int y = std::max(from.y, 0); y < std::min(to.y, buffer.sample_h); ++y) {
        const int x = FloorCoordinate(Along(from.x, to.x, y - from.y, length) + 0.5);
        if (x >= 0 && x < buffer.sample_w) MarkSample(buffer, x, y, Along(from.z, to.z, y - from.y, length), flag);
    }
}

void MarkFlatLine(SampleBuffer& buffer, End from, End to, int32_t flag) {
    if (from.x > to.x) std::swap(from, to);
    const int length = to.x - from.x;
    for (int x = std::max(from.x & ~1, 0); x < std::min(to.x, buffer.sample_w); x += 2) {
        const int y = FloorCoordinate(Along(from.y, to.y, x - from.x, length) + 0.5);
        if (y < 0 || y >= buffer.sample_h) continue;
        const double depth = Along(from.z, to.z, x - from.x, length);
        MarkSample(buffer, x, y, depth, flag);
        MarkSample(buffer, x + 1, y, depth, flag);
    }
}

}  // namespace

void MarkLine(SampleBuffer& buffer, Vertex from, Vertex to, int32_t flag) {
    const End a(from), b(to);
    if (std::abs(b.x - a.x) > std::abs(b.y - a.y))
        MarkFlatLine(buffer, a, b, flag);
    else
        MarkSteepLine(buffer, a, b, flag);
}
