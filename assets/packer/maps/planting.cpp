// The statements that paint the ground and put things on it.
#include <algorithm>

#include "assets/packer/internal/maps/site.h"

namespace {

/// What is kept free of scattered things around a sprite, and around an item so that it can be seen; in world units.
constexpr double kSpriteRoom = 1;
constexpr double kItemRoom = 5;
/// The share of a mesh's radius that is kept free: the crowns of a wood may touch.
constexpr double kMeshRoom = 0.9;
constexpr double kMinSize = 0.1;

/// The options by which a statement keeps to some of the cells of its area.
struct Conditions {
    std::vector<GroundKind> on;  ///< Any ground when empty.
    double above = -HUGE_VAL;
    double below = HUGE_VAL;
    double steeper = 0;
    double flatter = HUGE_VAL;
    double chance = 1;
    double patch_size = 0;
    double patch_share = 1;
};

Conditions TakeConditions(const Site& site, Statement& statement) {
    static const Named<double Conditions::*> kLimits = {
        {"above", &Conditions::above},     {"below", &Conditions::below},   {"steeper", &Conditions::steeper},
        {"flatter", &Conditions::flatter}, {"chance", &Conditions::chance},
    };
    Conditions conditions;
    while (statement.HasMore()) {
        if (statement.Take("on")) {
            for (const std::string& name : statement.TakeList())
                conditions.on.push_back(statement.Find(site.materials.kinds, name, "ground"));
        } else if (statement.Take("patches")) {
            conditions.patch_size = statement.TakeNumber(1);
            conditions.patch_share = statement.TakeNumber(0, 1);
        } else {
            double& limit = conditions.*statement.TakeFrom(kLimits, "option");
            limit = statement.TakeNumber();
        }
    }
    return conditions;
}

/// The cheap questions come first, since this is asked of every cell of the island many times over.
bool Meets(const Landscape& land, int cell, const Conditions& conditions, uint64_t seed) {
    const auto is_here = [&](const GroundKind& kind) { return kind.Has(land.cells[cell].material); };
    if (!conditions.on.empty() && std::none_of(conditions.on.begin(), conditions.on.end(), is_here)) return false;
    if (conditions.chance < 1 && Dice{Mix(seed, cell)}.Between(0, 1) >= conditions.chance) return false;
    const Vec3 point = land.cell_grid.Point(cell);
    if (std::isfinite(conditions.above) || std::isfinite(conditions.below)) {
        const double height = land.HeightAt(point);
        if (height < conditions.above || height >= conditions.below) return false;
    }
    if (conditions.steeper > 0 || std::isfinite(conditions.flatter)) {
        const double slope = land.SlopeAt(point);
        if (slope < conditions.steeper || slope >= conditions.flatter) return false;
    }
    if (conditions.patch_size == 0) return true;
    // Noise seldom leaves -0.5..0.5, so this limit lets through about the share that was asked for.
    const Vec3 place = point / conditions.patch_size;
    return Noise(seed, place.x, place.y) < conditions.patch_share - 0.5;
}

void Reserve(Landscape& land, const Area& area) {
    Cover(land.cell_grid, area, 0, [&](int index, double) { land.cells[index].taken = true; });
}

double Room(const Site& site, const Placement& thing) {
    if (thing.kind != Placement::Kind::kMesh) return thing.kind == Placement::Kind::kItem ? kItemRoom : kSpriteRoom;
    double radius = 0;
    for (const Facet& facet : site.models.at(thing.name))
        for (const Facet::Corner& corner : facet.corners)
            radius = std::max(radius, Length({corner.pos.x, corner.pos.y}));
    return kMeshRoom * radius * thing.size;
}

void Place(Site& site, const Placement& thing) {
    Reserve(site.land, {.line = {thing.pos}, .radius = Room(site, thing)});
    site.land.placements.push_back(thing);
}

/// Meshes by their names, and sprites by those of their files. One that is repeated is chosen more often.
std::vector<Placement> TakeThings(const Site& site, Statement& statement) {
    std::vector<Placement> things;
    for (const std::string& name : statement.TakeList()) {
        const bool is_sprite = name.ends_with(".xp");
        if (!is_sprite) statement.Find(site.models, name, "mesh");
        things.push_back({statement.place, is_sprite ? Placement::Kind::kSprite : Placement::Kind::kMesh, name});
    }
    return things;
}

}  // namespace

/// `paint GROUND CONDITION...`
void PaintGround(Site& site, Statement& statement) {
    const GroundKind& kind = statement.TakeFrom(site.materials.kinds, "ground");
    const Conditions conditions = TakeConditions(site, statement);
    const uint64_t seed = site.SeedOf(statement);
    Cover(site.land.cell_grid, site.area, 0, [&](int index, double) {
        if (!Meets(site.land, index, conditions, seed)) return;
        Landscape::Cell& cell = site.land.cells[index];
        cell.material = static_cast<uint8_t>(kind.first + Dice{Mix(site.seed, index)}.Pick(kind.count));
        cell.raised = kind.raised;
    });
}

/// `clear [MARGIN]`
void KeepClear(Site& site, Statement& statement) {
    Area area = site.area;
    if (statement.HasMore()) area.radius += statement.TakeNumber();
    Reserve(site.land, area);
}

/// `scatter THINGS SPACING [size MIN MAX] [at HEIGHT] CONDITION...`: at most one in each square of that side.
void Scatter(Site& site, Statement& statement) {
    const std::vector<Placement> things = TakeThings(site, statement);
    const Grid& grid = site.land.cell_grid;
    const int spacing = statement.TakeInteger(1, grid.side);
    const bool sized = statement.Take("size");
    const double min_size = sized ? statement.TakeNumber(kMinSize) : 1;
    const double max_size = sized ? statement.TakeNumber(min_size) : 1;
    std::optional<double> height;
    if (statement.Take("at")) height = statement.TakeNumber();
    const Conditions conditions = TakeConditions(site, statement);
    const uint64_t seed = site.SeedOf(statement);

    Cover(grid, site.area, 0, [&](int index, double) {
        const int column = index % grid.side, row = index / grid.side;
        Dice dice = DiceAt(seed, column / spacing, row / spacing);
        if (static_cast<int>(dice.Pick(spacing * spacing)) != row % spacing * spacing + column % spacing) return;
        if (site.land.cells[index].taken || !Meets(site.land, index, conditions, seed)) return;
        Placement thing = things[dice.Pick(things.size())];
        thing.pos = grid.Point(index);
        thing.height = height;
        thing.turn = dice.Between(0, kFullTurnDegrees);
        thing.size = dice.Between(min_size, max_size);
        Place(site, thing);
    });
}

/// `line THINGS SPACING CONDITION...`: along the area's line, each with its x axis pointing the way.
void LineUp(Site& site, Statement& statement) {
    const std::vector<Placement> things = TakeThings(site, statement);
    const double spacing = statement.TakeNumber(1);
    const Conditions conditions = TakeConditions(site, statement);
    const uint64_t seed = site.SeedOf(statement);
    Dice dice{seed};
    double ahead = spacing / 2;
    for (size_t i = 1; i < site.area.line.size(); ++i) {
        const Vec3 from = site.area.line[i - 1], span = site.area.line[i] - from;
        for (; ahead < Length(span); ahead += spacing) {
            Placement thing = things[dice.Pick(things.size())];
            thing.pos = from + span * (ahead / Length(span));
            thing.turn = std::atan2(span.y, span.x) / kRadiansPerDegree;
            if (Meets(site.land, site.land.cell_grid.IndexNear(thing.pos), conditions, seed)) Place(site, thing);
        }
        ahead -= Length(span);
    }
}

/// `put THING X Y [turn DEGREES] [size FACTOR] [at HEIGHT]`
void Put(Site& site, Statement& statement) {
    const std::vector<Placement> things = TakeThings(site, statement);
    if (things.size() != 1) statement.Fail("only one thing can be put in a place");
    Placement thing = things.front();
    thing.pos = site.TakePoint(statement);
    thing.turn = site.heading;
    while (statement.HasMore()) {
        if (statement.Take("turn"))
            thing.turn += statement.TakeNumber();
        else if (statement.Take("size"))
            thing.size = statement.TakeNumber(kMinSize);
        else if (statement.Take("at"))
            thing.height = statement.TakeNumber();
        else
            statement.Reject();
    }
    Place(site, thing);
}

/// `item X Y NAME...`, by the name that the game shows.
void PutItem(Site& site, Statement& statement) {
    Placement item{.place = statement.place, .kind = Placement::Kind::kItem};
    item.pos = site.TakePoint(statement);
    item.name = statement.TakeWord();
    while (statement.HasMore()) item.name.append(" ").append(statement.TakeWord());
    Place(site, item);
}
