// Building the matrices that place and show a mesh.
#pragma once

#include "base/matrix.h"
#include "editor/tools/camera.h"

inline Matrix Compose(const Matrix& second, const Matrix& first) {
    Matrix both;
    MatProduct(second.data(), first.data(), both.data());
    return both;
}

inline Matrix ScaleAndMove(Vec3 scale, Vec3 to = {}) {
    return {scale.x, 0, 0, 0, 0, scale.y, 0, 0, 0, 0, scale.z, 0, to.x, to.y, to.z, 1};
}

/// `axis` may have any length. Without one there is no turn.
inline Matrix TurnAbout(Vec3 axis, double radians) {
    const double length = Length(axis);
    if (length == 0) return ScaleAndMove({1, 1, 1});
    double unit[3];
    StoreVec3(axis / length, unit);
    Matrix turn;
    Rotation(unit, radians, turn.data());
    return turn;
}
