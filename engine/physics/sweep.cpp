// A moving unit sphere against one triangle.
#include <cmath>
#include <optional>

#include "engine/physics/internal/collision.h"

namespace {

/// The first time within the move at which `offset + drift * time` comes down to a length of sqrt(`length_squared`).
std::optional<double> TimeOfApproach(const Vec3& offset, const Vec3& drift, double length_squared) {
    const double a = Dot(drift, drift);
    const double b = 2 * Dot(drift, offset);
    const double c = Dot(offset, offset) - length_squared;
    const double discriminant = b * b - 4 * a * c;
    if (a == 0 || discriminant < 0) return std::nullopt;
    const double time = (-b - std::sqrt(discriminant)) / (2 * a);
    return time >= 0 && time <= 1 ? std::optional(time) : std::nullopt;
}

SphereContact TouchCorner(const Vec3& corner, const Vec3& centre, const Vec3& move) {
    return {TimeOfApproach(centre - corner, move, 1).value_or(kNoContact), corner};
}

SphereContact TouchEdge(const Vec3& from, const Vec3& to, const Vec3& centre, const Vec3& move) {
    const Vec3 edge = to - from;
    const double length_squared = Dot(edge, edge);
    // The part of a vector that lies across the edge, times `length_squared` to spare a division.
    const auto across = [&](const Vec3& vector) { return vector * length_squared - edge * Dot(edge, vector); };

    const auto time = TimeOfApproach(across(centre - from), across(move), length_squared * length_squared);
    if (!time) return {};
    const double along = Dot(centre + move * *time - from, edge);
    if (!(along >= 0 && along <= length_squared)) return {};
    return {*time, from + edge * along / length_squared};
}

/// Whether `point` lies over or under the triangle, its edges included.
bool Covers(const SoupItem& item, const Vec3& point) {
    const auto is_left_of = [&](const Vec3& from, const Vec3& to) {
        return Dot(CrossProduct(to - from, point - from), item.nrm) >= 0;
    };
    return is_left_of(item.v[0], item.v[1]) && is_left_of(item.v[1], item.v[2]) && is_left_of(item.v[2], item.v[0]);
}

}  // namespace

SphereContact SoupItem::CheckCollision(const Vec3& centre, const Vec3& move) const {
    const double approach = -Dot(move, nrm);
    const double clearance = Dot(nrm, centre) + d - 1;
    const bool is_behind = clearance <= -1;
    if (approach <= 0 || (is_behind && !is_ground)) return {};

    const double time = clearance > 0 ? clearance / approach : 0;
    if (time > 1) return {};
    const Vec3 foremost = centre - nrm + move * time;
    if (!is_behind && Covers(*this, foremost)) return {time, foremost};

    SphereContact first;
    const auto keep_if_first = [&](const SphereContact& contact) {
        if (contact.time < first.time) first = contact;
    };
    for (const Vec3& corner : v) keep_if_first(TouchCorner(corner, centre, move));
    for (int i = 0; i < 3; ++i) keep_if_first(TouchEdge(v[i], v[(i + 1) % 3], centre, move));
    return first;
}
