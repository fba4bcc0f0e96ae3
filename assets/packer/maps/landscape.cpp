/*
 * Reads a landscape source and runs its statements in order on one shared Site. The first must be
 * `land`, which sizes the grids; after that, `disc`, `plot`, `loop` and `trail` replace the
 * current area, `grow` changes its radius, and statements such as `level` or `paint` act on
 * whatever area is current. HeightAt and SlopeAt answer questions about the ground as it stands at
 * that moment, so the order of statements matters.
 */
#include "assets/packer/internal/maps/landscape.h"

#include <algorithm>

#include "assets/packer/internal/maps/site.h"
#include "engine/terrain/terrain.h"

namespace {

constexpr int kMaxPatches = 256;

/// `land PATCHES seed N origin X Y heading DEGREES`
void LayOutLand(Site& site, Statement& statement) {
    Landscape& land = site.land;
    land.patches = statement.TakeInteger(2, kMaxPatches);
    // AddPatches numbers the patches from minus half their count, which is a whole number only if
    // the count is even.
    if (land.patches % 2) statement.Fail("the number of patches must be even");
    const double corner = -land.patches / 2.0 * VISUAL_CELLS;
    // One sample more than there are height cells, since a row of cells has a sample at both ends:
    // 8 cells need 9. Cells are instead known by their centres, hence the half in the origin
    // below.
    land.sample_grid = {.side = land.patches * HEIGHT_CELLS + 1, .origin = corner, .step = kHeightCellSize};
    land.cell_grid = {.side = land.patches * VISUAL_CELLS, .origin = corner + 0.5, .step = 1};
    land.heights.resize(land.sample_grid.Size());
    land.cells.resize(land.cell_grid.Size());

    Vec3 origin;
    while (statement.HasMore()) {
        if (statement.Take("seed"))
            site.seed = statement.TakeInteger(0, INT32_MAX);
        else if (statement.Take("origin"))
            origin = site.TakePoint(statement);
        else if (statement.Take("heading"))
            site.heading = statement.TakeNumber();
        else
            statement.Reject();
    }
    // Built after the loop, so `origin` and `heading` may come in either order. The turn is
    // applied first, about the landscape's own zero point, and then the move.
    site.to_world = Moved(origin) * Turned(kUp, site.heading);
}

std::vector<Vec3> TakeLine(const Site& site, Statement& statement, size_t at_least) {
    std::vector<Vec3> line;
    while (line.size() < at_least || statement.HasNumber()) line.push_back(site.TakePoint(statement));
    return line;
}

/// Makes `area` the current one, with the options that all areas have.
void MarkOut(Site& site, Statement& statement, Area area) {
    // The seed depends on the landscape's seed and this statement's own words, so adding other
    // statements leaves this ragged edge as it was.
    area.seed = Mix(site.seed, statement.words);
    if (statement.Take("ragged")) area.ragged = statement.TakeNumber(0);
    site.area = std::move(area);
}

/// `disc X Y RADIUS`
void MarkDisc(Site& site, Statement& statement) {
    MarkOut(site, statement, {.line = {site.TakePoint(statement)}, .radius = statement.TakeNumber(0)});
}

/// `plot X Y WIDTH DEPTH TURN`
void MarkPlot(Site& site, Statement& statement) {
    const Vec3 centre = site.TakePoint(statement);
    const double x = statement.TakeNumber(0) / 2, y = statement.TakeNumber(0) / 2;
    const Matrix place = Moved(centre) * Turned(kUp, site.heading + statement.TakeNumber());
    // The fifth corner repeats the first to close the line. Both go through the same matrix below,
    // so they stay equal.
    Area area{.line = {{-x, -y}, {x, -y}, {x, y}, {-x, y}, {-x, -y}}};
    for (Vec3& corner : area.line) corner = place * corner;
    MarkOut(site, statement, std::move(area));
}

/// `loop X Y X Y X Y...`
void MarkLoop(Site& site, Statement& statement) {
    Area area{.line = TakeLine(site, statement, 3)};
    // The line has to be closed before it is rounded, or its first and last points would be kept
    // as sharp ends.
    area.line.push_back(area.line.front());
    RoundCorners(area);
    MarkOut(site, statement, std::move(area));
}

/// `trail WIDTH X Y X Y...`
void MarkTrail(Site& site, Statement& statement) {
    const double width = statement.TakeNumber(0);
    Area area{.line = TakeLine(site, statement, 2), .radius = width / 2};
    if (area.line.size() > 2) RoundCorners(area);
    MarkOut(site, statement, std::move(area));
}

/// `grow DISTANCE`
void GrowArea(Site& site, Statement& statement) { site.area.radius += statement.TakeNumber(); }

}  // namespace

double Landscape::HeightAt(const Vec3& point) const {
    const Grid& grid = sample_grid;
    const double last = grid.side - 1;
    // Points beyond the map take the height of its nearest edge.
    const double x = std::clamp((point.x - grid.origin) / grid.step, 0.0, last);
    const double y = std::clamp((point.y - grid.origin) / grid.step, 0.0, last);
    // Stopping at side - 2 leaves a neighbour to interpolate with on the last sample. With 5
    // samples a side, x = 4 gives column 3 and a share of 1, which reads sample 4 alone.
    const int column = std::min(static_cast<int>(x), grid.side - 2), row = std::min(static_cast<int>(y), grid.side - 2);
    const double *const low = &heights[row * grid.side + column], *const high = low + grid.side;
    return std::lerp(std::lerp(low[0], low[1], x - column), std::lerp(high[0], high[1], x - column), y - row);
}

double Landscape::SlopeAt(const Vec3& point) const {
    // The difference is taken over one whole sample step, half of it to each side of the point.
    // Rises of 3 and 4 along the two axes combine to 5.
    const auto rise = [&](const Vec3& half_step) { return HeightAt(point + half_step) - HeightAt(point - half_step); };
    return Length({rise(kRight * (sample_grid.step / 2)), rise(kAhead * (sample_grid.step / 2))});
}

Landscape ReadLandscape(const std::filesystem::path& path, const Materials& materials, const Models& models) {
    static const Named<void (*)(Site&, Statement&)> kVerbs = {
        {"disc", MarkDisc},     {"plot", MarkPlot},   {"loop", MarkLoop},  {"trail", MarkTrail},   {"grow", GrowArea},
        {"level", LevelGround}, {"lift", LiftGround}, {"bumps", AddBumps}, {"paint", PaintGround}, {"clear", KeepClear},
        {"scatter", Scatter},   {"line", LineUp},     {"put", Put},        {"item", PutItem},
    };
    // The area starts as a single point, because statements such as `level` read the front of its
    // line even if no area has been marked.
    Site site{.materials = materials, .models = models, .area = {.line = {Vec3{}}}};
    for (Statement& statement : ReadSource(path)) {
        if (site.land.patches > 0)
            statement.TakeFrom(kVerbs, "statement")(site, statement);
        else if (statement.Take("land"))
            LayOutLand(site, statement);
        else
            statement.Fail("a landscape begins with 'land'");
        statement.Finish();
    }
    // The loop fails on any other first statement, so no patches here means that there were no
    // statements at all.
    if (site.land.patches == 0) Fail(path, "is empty");
    return std::move(site.land);
}
