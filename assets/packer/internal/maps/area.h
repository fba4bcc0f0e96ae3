// The parts of the land that a recipe works on, and the grids that they cover. All of it is flat: z is 0.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/vec3.h"

/// A square of points, row by row from its low corner.
struct Grid {
    int side = 0;       ///< Points in a row.
    double origin = 0;  ///< The x and the y of the first point.
    double step = 1;

    int Size() const { return side * side; }
    Vec3 Point(int column, int row) const { return {origin + column * step, origin + row * step}; }
    Vec3 Point(int index) const { return Point(index % side, index / side); }
    /// The column or row that is nearest to an x or y.
    int Nearest(double coordinate) const;
    int IndexNear(const Vec3& point) const { return Nearest(point.y) * side + Nearest(point.x); }
};

/// Everything within `radius` of a line, and whatever the line encloses if it ends where it began.
struct Area {
    std::vector<Vec3> line;  ///< At least one point.
    double radius = 0;
    double ragged = 0;  ///< How far the edge strays to either side.
    uint64_t seed = 0;

    bool IsClosed() const { return line.size() > 2 && line.front() == line.back(); }
};

/// Cuts the corners of the area's line until it looks like a curve.
void RoundCorners(Area& area);

/// Visits the points of `grid`, in order, that lie in `area` or less than `fade` outside it. The weight is 1 inside and
/// falls towards 0 outside.
void Cover(const Grid& grid, const Area& area, double fade, const std::function<void(int index, double weight)>& visit);
