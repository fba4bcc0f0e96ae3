// The matrices of matrix.h as values, so that a placing reads as a product, whose last factor applies first:
//
//     const Matrix tm = Moved(pos) * Turned(kUp, 30) * Scaled({2, 2, 2});
#pragma once

#include <array>

#include "base/matrix.h"
#include "base/units.h"
#include "base/vec3.h"

using Matrix = std::array<double, 16>;

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
/// The index of the first of the three elements that say where the z axis points.
constexpr int kZAxisElement = 8;
/// The index of the first of the three elements that translate.
constexpr int kTranslationElement = 12;

constexpr Vec3 kRight = {1, 0, 0};
constexpr Vec3 kAhead = {0, 1, 0};
constexpr Vec3 kUp = {0, 0, 1};
constexpr int kFullTurnDegrees = 360;

inline Matrix Moved(const Vec3& by) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, by.x, by.y, by.z, 1}; }
inline Matrix Scaled(const Vec3& by) { return {by.x, 0, 0, 0, 0, by.y, 0, 0, 0, 0, by.z, 0, 0, 0, 0, 1}; }

/// Counter-clockwise, seen from the tip of `axis`. That may have any length; without one there is no turn.
inline Matrix TurnedByRadians(const Vec3& axis, double radians) {
    const double length = Length(axis);
    if (length == 0) return kIdentity;
    double unit[3];
    StoreVec3(axis / length, unit);
    Matrix turn;
    Rotation(unit, radians, turn.data());
    return turn;
}

inline Matrix Turned(const Vec3& axis, double degrees) { return TurnedByRadians(axis, degrees * kRadiansPerDegree); }

inline Matrix operator*(const Matrix& second, const Matrix& first) {
    Matrix both;
    MatProduct(second.data(), first.data(), both.data());
    return both;
}

inline Vec3 operator*(const Matrix& tm, const Vec3& point) { return TransformPoint(tm.data(), point); }
