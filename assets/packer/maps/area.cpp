/*
 * Turns an area, which is a line of points with a radius, into the grid points that it covers.
 * Cover fixes a window of the grid, fills it with distances from the line, counts crossings row by
 * row to tell inside from outside, and sends the result through the ragged edge before it calls
 * the visitor. RoundCorners replaces the line itself, so it has to run before Cover.
 */
#include "assets/packer/internal/maps/area.h"

#include <algorithm>

#include "assets/packer/internal/noise.h"
#include "base/numeric.h"

namespace {

/// Each round doubles the points of a line.
constexpr int kRoundingRounds = 2;
/// The length of the bays and spits of a ragged edge, as a multiple of their depth.
constexpr double kRaggedStretch = 3;

/// A rectangle of a grid, both ends included.
struct Window {
    int left, low, right, high;

    int Size() const { return (right - left + 1) * (high - low + 1); }
    int Index(int column, int row) const { return (row - low) * (right - left + 1) + column - left; }
};

// The window starts inside out, so that the first point replaces all four bounds; `points` must
// not be empty.
Window WindowAround(const Grid& grid, const std::vector<Vec3>& points, double margin) {
    Window window{grid.side, grid.side, 0, 0};
    for (const Vec3& point : points) {
        window = {std::min(window.left, grid.Nearest(point.x - margin)),
                  std::min(window.low, grid.Nearest(point.y - margin)),
                  std::max(window.right, grid.Nearest(point.x + margin)),
                  std::max(window.high, grid.Nearest(point.y + margin))};
    }
    return window;
}

/// The distance of each point of `window` from `line`, or `reach` if it is more.
std::vector<double> Distances(const Grid& grid, const Window& window, const std::vector<Vec3>& line, double reach) {
    std::vector<double> distances(window.Size(), reach);
    for (size_t i = 0; i < line.size(); ++i) {
        // The last point is paired with itself, which is how a line of one point becomes a disc.
        const Vec3 from = line[i], to = line[std::min(i + 1, line.size() - 1)], span = to - from;
        // Dot(offset, gauge) is the share of the span that has been passed: a span of (4, 0) has
        // the gauge (0.25, 0), so an offset of (1, 3) gives 0.25. A span without length gets a
        // zero gauge, which avoids dividing by zero.
        const Vec3 gauge = from == to ? Vec3{} : span / Dot(span, span);
        const Window near = WindowAround(grid, {from, to}, reach);
        for (int row = near.low; row <= near.high; ++row) {
            for (int column = near.left; column <= near.right; ++column) {
                const Vec3 offset = grid.Point(column, row) - from;
                double& distance = distances[window.Index(column, row)];
                distance = std::min(distance, Length(offset - span * std::clamp(Dot(offset, gauge), 0.0, 1.0)));
            }
        }
    }
    return distances;
}

/// The x at which a closed line crosses `y`, in rising order.
std::vector<double> Crossings(const std::vector<Vec3>& line, double y) {
    std::vector<double> crossings;
    for (size_t i = 1; i < line.size(); ++i) {
        const Vec3 &from = line[i - 1], &to = line[i];
        // Only an end strictly below y counts as below, so a corner exactly on y is not counted
        // twice where the line passes through it, and level segments never reach the division.
        if ((from.y < y) != (to.y < y)) crossings.push_back(std::lerp(from.x, to.x, (y - from.y) / (to.y - from.y)));
    }
    std::sort(crossings.begin(), crossings.end());
    return crossings;
}

/// How far a point lies beyond the area's edge, given its distance from the line, which is negative if enclosed.
double BeyondEdge(const Area& area, const Vec3& point, double distance, double fade) {
    const double beyond = distance - area.radius;
    // Outside this band a shift of up to `ragged` cannot change the weight. With radius 10, ragged
    // 2 and fade 3, only distances between 8 and 15 need the noise.
    if (area.ragged == 0 || beyond <= -area.ragged || beyond >= fade + area.ragged) return beyond;
    const Vec3 place = point / (kRaggedStretch * std::max(area.ragged, 1.0));
    return beyond + area.ragged * Noise(area.seed, place.x, place.y);
}

}  // namespace

int Grid::Nearest(double coordinate) const { return std::clamp(RoundToInt((coordinate - origin) / step), 0, side - 1); }

void RoundCorners(Area& area) {
    for (int round = 0; round < kRoundingRounds; ++round) {
        std::vector<Vec3> cut;
        if (!area.IsClosed()) cut.push_back(area.line.front());
        for (size_t i = 1; i < area.line.size(); ++i) {
            // An open line (0,0) (4,0) (4,4) becomes (0,0) (1,0) (3,0) (4,1) (4,3) (4,4) in one
            // round: its ends stay and its corner is cut.
            const Vec3 quarter = (area.line[i] - area.line[i - 1]) / 4;
            cut.push_back(area.line[i - 1] + quarter);
            cut.push_back(area.line[i] - quarter);
        }
        cut.push_back(area.IsClosed() ? cut.front() : area.line.back());
        area.line = std::move(cut);
    }
}

void Cover(const Grid& grid, const Area& area, double fade, const std::function<void(int, double)>& visit) {
    // The radius may be negative in a shrunken area, hence std::abs. Distances are capped at this
    // reach, which is large enough for a capped point to still come out as fully inside or fully
    // outside.
    const double reach = std::abs(area.radius) + area.ragged + fade + grid.step;
    const Window window = WindowAround(grid, area.line, reach);
    const std::vector<double> distances = Distances(grid, window, area.line, reach);
    for (int row = window.low; row <= window.high; ++row) {
        const double y = grid.origin + row * grid.step;
        const std::vector<double> crossings = area.IsClosed() ? Crossings(area.line, y) : std::vector<double>();
        size_t crossed = 0;
        for (int column = window.left; column <= window.right; ++column) {
            const Vec3 point = grid.Point(column, row);
            while (crossed < crossings.size() && crossings[crossed] < point.x) ++crossed;
            const double distance = distances[window.Index(column, row)];
            // An odd number of crossings to the left means that the point is enclosed. With
            // crossings at -2 and 2, x = 0 has passed one and x = 3 has passed both.
            const double beyond = BeyondEdge(area, point, crossed % 2 ? -distance : distance, fade);
            // With a fade of 0 only negative values get this far, so the division by `fade` is not
            // reached.
            if (beyond < fade) visit(row * grid.side + column, beyond < 0 ? 1 : 1 - Ease(beyond / fade));
        }
    }
}
