// 4 x 4 matrices in column-major order: row i of column j is at index j * 4 + i, so elements 12..14 translate.
// A vector is (x, y, z, w), and a plane is the four factors of p0 x + p1 y + p2 z + p3 w = 0.
//
// A result must not alias an input. Sums are formed from left to right, which the rendered picture depends on.
#pragma once

#include <cmath>

#include "base/vec3.h"

/// out = m x v, summed in the wider of the two types and rounded once.
template <typename M, typename V, typename R>
void Product(const M m[16], const V v[4], R out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<R>(m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i] * v[3]);
}

/// Where an affine `m` takes a point.
inline Vec3 TransformPoint(const double m[16], const Vec3& point) {
    const double before[4] = {point.x, point.y, point.z, 1};
    double after[4];
    Product(m, before, after);
    return LoadVec3(after);
}

/// out = transpose(m) x v: takes a plane from the space behind `m` to the space before it.
template <typename M, typename V, typename R>
void TransposeProduct(const M m[16], const V v[4], R out[4]) {
    for (int i = 0; i < 4; ++i) {
        const M* column = m + i * 4;
        out[i] = static_cast<R>(column[0] * v[0] + column[1] * v[1] + column[2] * v[2] + column[3] * v[3]);
    }
}

/// out = a x b, which applies b first.
template <typename T>
void MatProduct(const T a[16], const T b[16], T out[16]) {
    for (int j = 0; j < 4; ++j) Product(a, b + j * 4, out + j * 4);
}

/// The signed determinant of `m` without the given row and column.
template <typename T>
T Cofactor(const T m[16], int row, int column) {
    const auto at = [&](int i, int j) { return m[(j + (j >= column)) * 4 + i + (i >= row)]; };
    const T minor = at(0, 0) * at(1, 1) * at(2, 2) - at(0, 0) * at(2, 1) * at(1, 2) - at(0, 1) * at(1, 0) * at(2, 2) +
                    at(0, 1) * at(2, 0) * at(1, 2) + at(0, 2) * at(1, 0) * at(2, 1) - at(0, 2) * at(2, 0) * at(1, 1);
    return (row + column) % 2 ? -minor : minor;
}

/// Returns false, and leaves `out` alone, when the determinant is exactly 0.
template <typename T>
bool Invert(const T m[16], T out[16]) {
    T adjugate[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) adjugate[j * 4 + i] = Cofactor(m, j, i);
    const T determinant = m[0] * adjugate[0] + m[1] * adjugate[4] + m[2] * adjugate[8] + m[3] * adjugate[12];
    if (determinant == 0) return false;
    const T scale = 1 / determinant;
    for (int i = 0; i < 16; ++i) out[i] = adjugate[i] * scale;
    return true;
}

/// A right-handed turn by `angle` radians about the unit vector `axis`.
template <typename A, typename B, typename R>
void Rotation(const A axis[3], B angle, R out[16]) {
    const auto x = axis[0], y = axis[1], z = axis[2];
    const auto cs = std::cos(angle), sn = std::sin(angle), k = 1 - cs;
    const decltype(x * k) columns[4][4] = {
        {x * x * k + cs, y * x * k + z * sn, z * x * k - y * sn, 0},
        {x * y * k - z * sn, y * y * k + cs, z * y * k + x * sn, 0},
        {x * z * k + y * sn, y * z * k - x * sn, z * z * k + cs, 0},
        {0, 0, 0, 1},
    };
    for (int i = 0; i < 16; ++i) out[i] = static_cast<R>(columns[i / 4][i % 4]);
}
