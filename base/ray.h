// Where a line meets a triangle, and whether it meets a box: the two tests behind every terrain hit and world pick.
// A line has no ends. Callers that want a ray or a segment look at where the crossing lies.
#pragma once

#include <cmath>
#include <optional>

#include "base/assertion.h"
#include "base/vec3.h"

/// All points `pos + t * dir`, for t of either sign. `dir` need not have length 1.
struct Line {
    Vec3 pos, dir;
};

/// Hits and picks want the highest crossing, which is the first one met only on the way down.
inline void RequireDownward(const Vec3& dir) {
    const int sign_case = (dir.x >= 0) + 2 * (dir.y >= 0) + 4 * (dir.z >= 0);
    ASSERT((sign_case & 4) == 0);
}

/// The point where `line` crosses the triangle p, q, r, from either face and edges included (Möller-Trumbore).
/// Nothing for a line that is parallel to the triangle, or when a number is not a number.
inline std::optional<Vec3> RayIntersectsTriangle(const Line& line, const Vec3& p, const Vec3& q, const Vec3& r) {
    constexpr double kParallelBelow = 1e-7;

    const Vec3 edge1 = q - p;
    const Vec3 edge2 = r - p;
    const Vec3 across2 = CrossProduct(line.dir, edge2);
    const double determinant = Dot(edge1, across2);
    if (std::abs(determinant) < kParallelBelow) return std::nullopt;

    const Vec3 from_p = line.pos - p;
    const double u = Dot(from_p, across2) / determinant;
    if (!(u >= 0 && u <= 1)) return std::nullopt;

    const Vec3 across1 = CrossProduct(from_p, edge1);
    const double v = Dot(line.dir, across1) / determinant;
    if (!(v >= 0 && u + v <= 1)) return std::nullopt;

    return line.pos + line.dir * (Dot(edge2, across1) / determinant);
}

/// Whether `line` passes through `box` or touches it.
///
/// Seen along the line, a box is a hexagon. The line misses it when it passes outside one of those six edges, which
/// takes no division to tell (Plücker's side test); the signs of the direction say which edges they are.
inline bool RayIntersectsBox(const Line& line, const Box& box) {
    struct Axis {
        double speed;  ///< Of the line along this axis; never negative.
        double enter;  ///< How far ahead of the line's point the box begins.
        double leave;  ///< How far ahead it ends.
    };
    const auto along = [](double pos, double dir, double min, double max) {
        return dir >= 0 ? Axis{dir, min - pos, max - pos} : Axis{-dir, pos - max, pos - min};
    };
    const auto passes_by = [](const Axis& a, const Axis& b) {
        return a.enter * b.speed > b.leave * a.speed || b.enter * a.speed > a.leave * b.speed;
    };

    const Axis x = along(line.pos.x, line.dir.x, box.min.x, box.max.x);
    const Axis y = along(line.pos.y, line.dir.y, box.min.y, box.max.y);
    const Axis z = along(line.pos.z, line.dir.z, box.min.z, box.max.z);
    return !passes_by(x, y) && !passes_by(x, z) && !passes_by(y, z);
}
