/*
 * Builds meshes from text recipes. ReadModels splits each source into paints and recipes, and
 * DefineRecipe runs a recipe through Build, which makes one piece for each statement: a shape, a
 * line or an earlier recipe. Options then change that piece in the order they are written, before
 * it joins the model. Paints, recipes and finished meshes gather in one Workshop for all files, so
 * what a file can use depends on what was read before it.
 */
#include "assets/packer/internal/meshes/models.h"

#include <algorithm>

#include "assets/packer/internal/noise.h"
#include "base/numeric.h"
#include "base/transform.h"

namespace {

constexpr int kMaxCopies = 64;
constexpr int kMaxSides = 32;
// The smallest factor for `size`. Its square is also the limit below which AddPolygon drops a
// triangle.
constexpr double kMinSize = 0.01;

/// The colour of a shape runs from `bottom` to `top`.
struct Paint {
    Rgb bottom, top;
};
using Paints = Named<Paint>;

/// The statements of a mesh or a part. They are run again at every use, with the paints of the user.
using Recipe = std::vector<Statement>;
using Recipes = Named<Recipe>;

using Outline = std::vector<Vec3>;

// Shapes

/// Adds a convex polygon as a fan, less the triangles that have shrunk to nothing.
void AddPolygon(Model& model, const Outline& points) {
    // Five points give three triangles, all sharing the first point; fewer than three give none.
    for (size_t i = 2; i < points.size(); ++i) {
        const Vec3 &a = points[0], &b = points[i - 1], &c = points[i];
        // The length of the cross product is twice the triangle's area. Shapes rely on this test
        // when a level shrinks to a ridge or a point, where some triangles have corners that
        // coincide.
        if (Length(CrossProduct(b - a, c - a)) > kMinSize * kMinSize) model.push_back({.corners = {{a}, {b}, {c}}});
    }
}

/// The closed body around a stack of counter-clockwise outlines, the lowest first.
Model Loft(const std::vector<Outline>& stack) {
    Model model;
    // The lowest outline is reversed so that its face looks down, out of the body. All outlines
    // need the same number of points, because the sides join them index by index.
    AddPolygon(model, Outline(stack.front().rbegin(), stack.front().rend()));
    for (size_t level = 1; level < stack.size(); ++level) {
        const Outline &below = stack[level - 1], &above = stack[level];
        for (size_t i = 0; i < below.size(); ++i) {
            const size_t next = (i + 1) % below.size();
            AddPolygon(model, {below[i], below[next], above[next], above[i]});
        }
    }
    AddPolygon(model, stack.back());
    return model;
}

/// `box PAINT` and the width, depth and height of each level.
Model TakeBox(Statement& statement) {
    std::vector<Outline> stack;
    do {
        const double x = statement.TakeNumber(0) / 2, y = statement.TakeNumber(0) / 2, z = statement.TakeNumber();
        stack.push_back({{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}});
    } while (statement.HasNumber());
    // A single level is the top of a plain box, so a copy of it at height 0 becomes the bottom: `2
    // 3 4` is a box 2 wide, 3 deep and 4 high.
    if (stack.size() == 1) {
        stack.insert(stack.begin(), stack.front());
        for (Vec3& corner : stack.front()) corner.z = 0;
    }
    return Loft(stack);
}

/// `lathe PAINT SIDES` and the radius and height of each level.
Model TakeLathe(Statement& statement) {
    const int sides = statement.TakeInteger(3, kMaxSides);
    std::vector<Outline> stack;
    // One ring has no sides, so two are required. A radius of 0 is allowed and closes the body in
    // a tip.
    while (stack.size() < 2 || statement.HasNumber()) {
        const Vec3 front{0, -statement.TakeNumber(0), statement.TakeNumber()};
        Outline& ring = stack.emplace_back();
        // The half step turns a flat side to the front instead of an edge: with 4 sides the
        // corners stand at 45, 135, 225 and 315 degrees from it.
        for (int i = 0; i < sides; ++i) ring.push_back(Turned(kUp, kFullTurnDegrees * (i + 0.5) / sides) * front);
    }
    return Loft(stack);
}

Vec3 TakePoint(Statement& statement) {
    // Braces guarantee that the numbers are read from left to right; the arguments of a function
    // call would not.
    return {statement.TakeNumber(), statement.TakeNumber(), statement.TakeNumber()};
}

Outline TakePoints(Statement& statement, size_t at_least) {
    Outline points;
    while (points.size() < at_least || statement.HasNumber()) points.push_back(TakePoint(statement));
    return points;
}

/// `panel PAINT WIDTH HEIGHT`: upright, and seen only from the front.
Model TakePanel(Statement& statement) {
    const double x = statement.TakeNumber(0) / 2, z = statement.TakeNumber(0);
    Model model;
    // The corners run counter-clockwise when seen from -y, which makes that side the front.
    AddPolygon(model, {{-x, 0, 0}, {x, 0, 0}, {x, 0, z}, {-x, 0, z}});
    return model;
}

// `face PAINT X Y Z X Y Z X Y Z...`: the points must form a convex polygon, since it is split as a
// fan.
Model TakeFace(Statement& statement) {
    Model model;
    AddPolygon(model, TakePoints(statement, 3));
    return model;
}

// `sheet` takes the same points as `face`, but is seen from both sides.
Model TakeSheet(Statement& statement) {
    Model model = TakeFace(statement);
    for (Facet& facet : model) facet.double_sided = true;
    return model;
}

// `line X Y Z X Y Z...`: each pair of neighbouring points becomes a facet with two corners. It
// takes no paint.
Model TakeLine(Statement& statement) {
    const Outline points = TakePoints(statement, 2);
    Model model;
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i - 1] == points[i]) statement.Fail("a point is repeated");
        model.push_back({.corners = {{points[i - 1]}, {points[i]}}});
    }
    return model;
}

template <typename Visit>
void ForEachCorner(Model& model, Visit visit) {
    for (Facet& facet : model) std::for_each(facet.corners.begin(), facet.corners.end(), visit);
}

Model TakePaintedShape(Statement& statement, const Paints& paints) {
    static const Named<Model (*)(Statement&)> kShapes = {
        {"box", TakeBox}, {"lathe", TakeLathe}, {"panel", TakePanel}, {"face", TakeFace}, {"sheet", TakeSheet}};
    const auto take_shape = statement.TakeFrom(kShapes, "statement");
    const Paint& paint = statement.TakeFrom(paints, "paint");
    Model model = take_shape(statement);
    // The colour follows the height within the shape itself and is set before any option runs, so
    // a later tilt or move carries it along. In a shape from 0 to 4, a corner at 1 is a quarter of
    // the way from `bottom` to `top`. A flat shape has no range to divide by and is all `top`.
    double low = HUGE_VAL, high = -HUGE_VAL;
    ForEachCorner(model, [&](const Facet::Corner& corner) {
        low = std::min(low, corner.pos.z);
        high = std::max(high, corner.pos.z);
    });
    ForEachCorner(model, [&](Facet::Corner& corner) {
        corner.color = Blend(paint.bottom, paint.top, high > low ? (corner.pos.z - low) / (high - low) : 1);
    });
    return model;
}

// Options

void Apply(Model& model, const Matrix& transform) {
    ForEachCorner(model, [&](Facet::Corner& corner) { corner.pos = transform * corner.pos; });
}

/// Adds copies until there are `count`, each one `step` further on than the last.
void Repeat(Model& model, int count, const Matrix& step) {
    // Copied before the model grows, so each round adds the original piece once. The step builds
    // up in `copy`: a ring of 4 adds copies at 90, 180 and 270 degrees.
    Model copy = model;
    for (int i = 1; i < count; ++i) {
        Apply(copy, step);
        model.insert(model.end(), copy.begin(), copy.end());
    }
}

/// Corners that coincide move together, so a closed body stays closed.
void Roughen(Model& model, double reach, uint64_t seed) {
    constexpr double kStepsPerUnit = 64;
    ForEachCorner(model, [&](Facet::Corner& corner) {
        const Vec3 steps = corner.pos * kStepsPerUnit;
        // The dice are seeded by the corner's position in steps of 1/64, not by its index. Corners
        // at 0.5 and 0.5001 both round to step 32 and so get the same shift.
        Dice dice = DiceAt(Mix(seed, RoundToInt(steps.z)), RoundToInt(steps.x), RoundToInt(steps.y));
        corner.pos = corner.pos + Vec3{dice.Between(-1, 1), dice.Between(-1, 1), dice.Between(-1, 1)} * reach;
    });
}

Vec3 TakeSize(Statement& statement) {
    // One number scales all axes alike, three scale each its own. The lower limit rules out zero,
    // which would flatten the piece, and negative factors, which would mirror it and turn its
    // faces inside out.
    const double x = statement.TakeNumber(kMinSize);
    if (!statement.HasNumber()) return {x, x, x};
    return {x, statement.TakeNumber(kMinSize), statement.TakeNumber(kMinSize)};
}

// Each option acts on the piece as the earlier ones left it. `at 5 0 0 ring 4` sets four copies
// around the centre, while `ring 4 at 5 0 0` moves a finished ring aside.
void TakeOption(Statement& statement, Model& model) {
    if (statement.Take("at")) return Apply(model, Moved(TakePoint(statement)));
    if (statement.Take("size")) return Apply(model, Scaled(TakeSize(statement)));
    if (statement.Take("turn")) return Apply(model, Turned(kUp, statement.TakeNumber()));
    if (statement.Take("tilt")) return Apply(model, Turned(kRight, statement.TakeNumber()));
    if (statement.Take("roll")) return Apply(model, Turned(kAhead, statement.TakeNumber()));
    // Seeded by the statement's words alone, so a part is roughened in the same way at every use.
    if (statement.Take("rough")) return Roughen(model, statement.TakeNumber(0), Mix(0, statement.words));
    if (statement.Take("ring")) {
        const int count = statement.TakeInteger(2, kMaxCopies);
        return Repeat(model, count, Turned(kUp, double{kFullTurnDegrees} / count));
    }
    if (statement.Take("row")) {
        const int count = statement.TakeInteger(2, kMaxCopies);
        return Repeat(model, count, Moved(TakePoint(statement)));
    }
    // `solid` is the last option left, so any other word is rejected here. It marks the facets
    // that exist by now, copies included.
    if (!statement.Take("solid")) statement.Reject();
    for (Facet& facet : model) facet.solid = true;
}

// Recipes

/// `paint NAME COLOUR [COLOUR]`
void DefinePaint(Statement& statement, Paints& paints) {
    // A name that is already known is simply given new colours.
    Paint& paint = paints[statement.TakeWord()];
    paint.bottom = statement.TakeColor();
    paint.top = statement.HasMore() ? statement.TakeColor() : paint.bottom;
    statement.Finish();
}

// Both `recipe` and `paints` are copies on purpose: taking words uses up a statement, and paints
// defined inside a recipe must not reach its user. A recipe can name only those in `earlier`, so
// the recursion ends.
Model Build(Recipe recipe, Paints paints, const Recipes& earlier) {
    Model model;
    for (Statement& statement : recipe) {
        if (statement.Take("paint")) {
            DefinePaint(statement, paints);
            continue;
        }
        // The part is built with the paints known at this point, so redefining a paint before
        // `use` recolours the part.
        Model piece = statement.Take("use")    ? Build(statement.TakeFrom(earlier, "part"), paints, earlier)
                      : statement.Take("line") ? TakeLine(statement)
                                               : TakePaintedShape(statement, paints);
        while (statement.HasMore()) TakeOption(statement, piece);
        statement.Finish();
        model.insert(model.end(), piece.begin(), piece.end());
    }
    return model;
}

bool IsBuried(const Facet& facet) {
    // Facets lying exactly at height 0 count as buried, such as the bottom of a box on the ground.
    // One that reaches above it at any corner is kept whole.
    return std::all_of(facet.corners.begin(), facet.corners.end(), [](const auto& c) { return c.pos.z <= 0; });
}

bool IsHeading(const Statement& statement) { return statement.words[0] == "mesh" || statement.words[0] == "part"; }

/// What the files read so far have defined.
struct Workshop {
    Paints paints;
    Recipes recipes;
    Models models;
};

/// `mesh NAME` or `part NAME`
void DefineRecipe(Workshop& shop, Statement& heading, const Recipe& recipe) {
    const bool is_mesh = heading.TakeWord() == "mesh";
    const std::string& name = heading.TakeWord();
    heading.Finish();
    // Building a part too, before it has a name, is what keeps it from using itself.
    Model model = Build(recipe, shop.paints, shop.recipes);
    // Meshes are stored as recipes too, so later ones can `use` them. The recipe keeps its buried
    // facets, which may rise above the ground once it is moved.
    heading.Define(shop.recipes, name, recipe);
    if (!is_mesh) return;
    std::erase_if(model, IsBuried);
    if (model.empty()) heading.Fail("this mesh has nothing above the ground");
    shop.models[name] = std::move(model);
}

}  // namespace

Models ReadModels(const std::filesystem::path& folder) {
    Workshop shop;
    for (const std::filesystem::path& path : ListSources(folder)) {
        std::vector<Statement> statements = ReadSource(path);
        auto next = statements.begin();
        // Paints ahead of the first heading go into the workshop and hold for every recipe from
        // here on, in later files too.
        for (; next != statements.end() && next->Take("paint"); ++next) DefinePaint(*next, shop.paints);
        while (next != statements.end()) {
            const auto heading = next;
            if (!IsHeading(*heading)) heading->Reject();
            // A recipe runs up to the next heading or the end of the file.
            next = std::find_if(heading + 1, statements.end(), IsHeading);
            DefineRecipe(shop, *heading, Recipe(heading + 1, next));
        }
    }
    // A member of a local is not moved on return by itself, so std::move is what avoids copying
    // all the models.
    return std::move(shop.models);
}
