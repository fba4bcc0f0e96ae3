// Boxes against clip planes, for walking down a tree of boxes.
//
// A plane is four numbers (a, b, c, d), and a point is inside it when a*x + b*y + c*z + d > 0. A plane that holds a
// whole box holds everything in it, so a walk passes its planes down by value and has fewer to test at each level:
//
//     void Visit(const Node& node, ClipPlanes planes) {
//         if (!ClipBox(node.box, planes)) return;
//         for (const Node& child : node.children) Visit(child, planes);
//     }
#pragma once

#include <bit>
#include <utility>

#include "base/assertion.h"
#include "base/vec3.h"

constexpr int kMaxClipPlanes = 6;

/// A view of the caller's planes, which are never written.
struct ClipPlanes {
    const double (*plane)[4] = nullptr;
    unsigned undecided = 0;  ///< Bit i: plane[i] has still to be tested. With none left, everything is inside.
};

/// All of `plane[0 .. planes)`; none when `planes` is 0 or less.
inline ClipPlanes MakeClipPlanes(int planes, const double plane[][4]) {
    ASSERT(planes <= kMaxClipPlanes);
    return {plane, planes > 0 ? (1u << planes) - 1 : 0};
}

/// Whether `point` is inside `plane`.
inline bool PositiveProduct(const double plane[4], const Vec3& point) {
    return Dot(LoadVec3(plane), point) + plane[3] > 0;
}

/// False when some plane has no corner of `box` inside it. Otherwise drops the planes that have all eight inside.
[[nodiscard]] inline bool ClipBox(const Box& box, ClipPlanes& planes) {
    for (unsigned rest = planes.undecided; rest != 0; rest &= rest - 1) {
        const int index = std::countr_zero(rest);
        const double* plane = planes.plane[index];

        // The deepest and the shallowest corner speak for all eight.
        Vec3 deepest = box.max, shallowest = box.min;
        if (plane[0] < 0) std::swap(deepest.x, shallowest.x);
        if (plane[1] < 0) std::swap(deepest.y, shallowest.y);
        if (plane[2] < 0) std::swap(deepest.z, shallowest.z);
        if (!PositiveProduct(plane, deepest)) return false;
        if (PositiveProduct(plane, shallowest)) planes.undecided &= ~(1u << index);
    }
    return true;
}
