// Matrices as values, so that a placing reads as a product: Moved(pos) * Turned(kUp, 30) * Scaled({2, 2, 2}).
#pragma once

#include <array>

#include "base/matrix.h"
#include "base/units.h"
#include "base/vec3.h"

constexpr Vec3 kRight{1, 0, 0};
constexpr Vec3 kAhead{0, 1, 0};
constexpr Vec3 kUp{0, 0, 1};
constexpr double kFullTurn = 360;

// Starts as the identity. Columns lie one after another, so an offset sits in m[12] to m[14].
struct Transform {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

inline Transform Moved(const Vec3& by) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, by.x, by.y, by.z, 1}}; }
inline Transform Scaled(const Vec3& by) { return {{by.x, 0, 0, 0, 0, by.y, 0, 0, 0, 0, by.z, 0, 0, 0, 0, 1}}; }

/// Counter-clockwise, seen from the tip of `axis`.
inline Transform Turned(const Vec3& axis, double degrees) {
    // Rotation takes the axis as a plain array and the angle in radians.
    const double xyz[] = {axis.x, axis.y, axis.z};
    Transform turn;
    Rotation(xyz, degrees * kRadiansPerDegree, turn.m.data());
    return turn;
}

// The right-hand factor acts on a point first, so order matters: Moved({1, 0, 0}) * Scaled({2, 2,
// 2}) takes (1, 0, 0) to (3, 0, 0), while the reverse product gives (4, 0, 0).
inline Transform operator*(const Transform& second, const Transform& first) {
    Transform both;
    MatProduct(second.m.data(), first.m.data(), both.m.data());
    return both;
}

inline Vec3 operator*(const Transform& transform, const Vec3& point) {
    return TransformPoint(transform.m.data(), point);
}
