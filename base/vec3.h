// Points, directions and boxes in three dimensions, in double precision.
#pragma once

#include <cmath>

struct Vec3 {
    double x = 0, y = 0, z = 0;

    // Exact, component by component: 0 equals -0, and a vector that holds a NaN does not equal
    // itself.
    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};

/// An axis-aligned box, its faces included.
struct Box {
    Vec3 min, max;
};

constexpr Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator*(const Vec3& v, double factor) { return {v.x * factor, v.y * factor, v.z * factor}; }
// A divisor of 0 gives infinities or NaN, so TurnedByRadians tests the length before it divides.
constexpr Vec3 operator/(const Vec3& v, double divisor) { return {v.x / divisor, v.y / divisor, v.z / divisor}; }

constexpr double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Swapping the factors flips the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), the other way
// round (0, 0, -1).
constexpr Vec3 CrossProduct(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }

/// The first three numbers of an array.
template <typename Number>
constexpr Vec3 LoadVec3(const Number* xyz) {
    return {xyz[0], xyz[1], xyz[2]};
}

template <typename Number>
constexpr void StoreVec3(const Vec3& v, Number* xyz) {
    // With float as Number, each component is rounded to single precision here.
    xyz[0] = static_cast<Number>(v.x);
    xyz[1] = static_cast<Number>(v.y);
    xyz[2] = static_cast<Number>(v.z);
}
