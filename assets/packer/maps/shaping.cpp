// The statements that change heights. Each ends in `fade DISTANCE`: how far beyond the area it dies away.
#include <algorithm>

#include "assets/packer/internal/maps/site.h"

namespace {

/// Moves the ground of the current area to `target(point, height)`.
template <typename Target>
void Reshape(Site& site, Statement& statement, Target target) {
    const double fade = statement.Take("fade") ? statement.TakeNumber(0) : 0;
    Cover(site.land.sample_grid, site.area, fade, [&](int sample, double weight) {
        double& height = site.land.heights[sample];
        height = std::lerp(height, target(site.land.sample_grid.Point(sample), height), weight);
    });
}

}  // namespace

/// `level HEIGHT [HEIGHT]`: with two, a slope from the first point of a trail to its last.
void LevelGround(Site& site, Statement& statement) {
    const double first = statement.TakeNumber(0), last = statement.HasNumber() ? statement.TakeNumber(0) : first;
    const Vec3 start = site.area.line.front(), span = site.area.line.back() - start;
    if (first != last && span == Vec3{}) statement.Fail("only a trail can slope");
    Reshape(site, statement, [&](const Vec3& point, double) {
        if (first == last) return first;
        return std::lerp(first, last, std::clamp(Dot(point - start, span) / Dot(span, span), 0.0, 1.0));
    });
}

/// `lift HEIGHT`
void LiftGround(Site& site, Statement& statement) {
    const double lift = statement.TakeNumber();
    Reshape(site, statement, [&](const Vec3&, double height) { return height + lift; });
}

/// `bumps HEIGHT SPACING`: they only ever add.
void AddBumps(Site& site, Statement& statement) {
    const double lift = statement.TakeNumber(), spacing = statement.TakeNumber(1);
    const uint64_t seed = site.SeedOf(statement);
    Reshape(site, statement, [&](const Vec3& point, double height) {
        return height + lift * (Noise(seed, point.x / spacing, point.y / spacing) + 1) / 2;
    });
}
