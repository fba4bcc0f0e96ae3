/*
 * Builds a landscape from a seed: integer noise gives each point its height and material, patches
 * copy both into the terrain, and dice started from the same seed place meshes, figures and items
 * on it. Placement reads heights from the noise, while VisitLandscape asks the finished terrain
 * and needs the player that Populate made. A Scene owns the sprites and item prototypes that its
 * world points to, and reuses one cell buffer for its pictures. The order of the dice draws is
 * part of the result: another order gives another scene.
 */
#include "tests/support/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <string>

#include "base/assertion.h"
#include "base/bytes.h"
#include "engine/host/host.h"
#include "engine/map/material.h"
#include "tests/support/ply.h"

namespace {

using Rgb = std::array<int, 3>;

// The values index kColors and the material table, and are the material part of a visual cell, so
// their order must match the colours.
enum Material { kSand, kGrass, kMeadow, kRock, kMaterialsUsed };

/// Raw numbers of a generator that the standard fixes, unlike its distributions.
struct Dice {
    std::minstd_rand engine;

    // Drops the low four bits of the raw number. `count` must be above zero.
    int Below(int count) { return static_cast<int>(engine() / 16 % count); }
    // Picks one of 4096 equal steps, so `high` itself is left out: Between(0, 6) ends near 5.9985.
    float Between(float low, float high) { return low + (high - low) * static_cast<float>(Below(4096)) / 4096; }
};

/// Noise of 0..255 that repeats every `period` units, straight between its knots `spacing` apart.
int Noise(uint32_t seed, int x, int y, int spacing, int period) {
    const auto knot = [&](int i, int j) {
        // Indices wrap at the period, so the last knot joins the first without a seam. This needs
        // `period` to be a multiple of `spacing`, and x and y not to be negative.
        uint32_t hash = seed + 7919 * (i % (period / spacing)) + 104729 * (j % (period / spacing));
        for (int round = 0; round < 3; ++round) hash = (hash ^ hash >> 15) * 0x2C1B3C6D;
        return static_cast<int>(hash >> 24);
    };
    const int i = x / spacing, j = y / spacing, u = x % spacing, v = y % spacing;
    // The result is still multiplied by `spacing`, and blending two rows multiplies it again,
    // hence the one division by the square. With spacing 32, x = 40 gives i = 1 and u = 8: knots
    // of 100 and 200 blend to (100 * 24 + 200 * 8) / 32 = 125.
    const auto across = [&](int row) { return knot(i, row) * (spacing - u) + knot(i + 1, row) * u; };
    return (across(j) * (spacing - v) + across(j + 1) * v) / (spacing * spacing);
}

struct Land {
    uint32_t seed;
    int period;

    bool OnPlateau(int x, int y) const { return Noise(seed + 1, x, y, 16, period) > 195; }

    int Height(int x, int y) const {
        // A plateau adds its 90 all at once, which makes the cliffs. The sum is at most 382 + 51 +
        // 90 = 523, so it fits the uint16_t of the height map.
        return 3 * Noise(seed, x, y, 32, period) / 2 + Noise(seed + 2, x, y, 8, period) / 5 + 90 * OnPlateau(x, y);
    }

    uint16_t Visual(int x, int y) const {
        const int growth = Noise(seed + 3, x, y, 8, period);
        const int shade = growth / 8 << kVisualShadeShift;
        // Rounding down to even makes each 2 by 2 block decide alike: (5, 7) compares (4, 6) with
        // (6, 8). Rock is tested before sand, so a cliff at the waterline stays rock.
        if (OnPlateau(x - x % 2, y - y % 2) != OnPlateau(x - x % 2 + 2, y - y % 2 + 2)) return kRock | shade;
        if (Height(x, y) < kLandscapeWater + 12) return kSand | shade;
        return (growth > 170 ? kMeadow | kVisualElevatedBit : kGrass) | shade;
    }
};

void PaintMaterials() {
    constexpr Rgb kColors[kMaterialsUsed] = {{220, 210, 150}, {60, 170, 60}, {150, 170, 50}, {150, 150, 160}};
    constexpr std::string_view kGlyphs = " .,'\":;vw^%#";
    for (int id = 0; id < kMaterialsUsed; ++id) {
        for (int ramp = 0; ramp < kMaterialRamps; ++ramp) {
            for (int shade = 0; shade < kMaterialShades; ++shade) {
                MatCell& entry = GetMaterialArr()[id].shade[ramp][shade];
                entry.gl = kGlyphs[(id * 3 + ramp * 2 + shade / 3) % kGlyphs.size()];
                for (int c = 0; c < 3; ++c) {
                    // Shade and ramp together set the brightness, full where they add up to 16:
                    // red 220 at shade 5, ramp 0 gives 220 * 11 / 22 = 110. The foreground is
                    // derived from this stored value, so it must come second.
                    entry.bg[c] = static_cast<uint8_t>(kColors[id][c] * (shade + 6 + ramp) / 22);
                    entry.fg[c] = static_cast<uint8_t>(std::min(255, entry.bg[c] + 45));
                }
            }
        }
    }
}

void AddPatch(Terrain* ground, const Land& land, int patch_x, int patch_y) {
    Patch* const patch = AddTerrainPatch(ground, patch_x, patch_y, 0);
    // Both maps are sampled at world positions, so neighbouring patches agree where they meet, and
    // patches beyond the period repeat the land.
    const int x = patch_x * VISUAL_CELLS, y = patch_y * VISUAL_CELLS;
    for (int i = 0; i < kHeightMapSize; ++i)
        GetTerrainHeightMap(patch)[i] = static_cast<uint16_t>(
            land.Height(x + i % kHeightSamples * kHeightCellSize, y + i / kHeightSamples * kHeightCellSize));
    for (int i = 0; i < kVisualMapSize; ++i)
        GetTerrainVisualMap(patch)[i] = land.Visual(x + i % VISUAL_CELLS, y + i / VISUAL_CELLS);
    UpdateTerrainHeightMap(patch);
}

std::string PlyLine(std::initializer_list<double> numbers) {
    std::string line;
    // Whole numbers are written without decimals, as colours, counts and indices must be; 0.5
    // becomes "0.500000".
    for (const double number : numbers)
        line += (number == std::floor(number) ? std::to_string(std::lround(number)) : std::to_string(number)) + " ";
    return line + "\n";
}

struct Ring {
    double radius, z;
    double r, g, b;
};

/// Six rings of ten vertices, so 100 triangles; `flag` adds a pole, a stay and a two-sided pennant.
Mesh* AddTurnedMesh(Scene& scene, const std::array<Ring, 6>& rings, bool flag) {
    constexpr int kSides = 10;
    std::string vertices, faces;
    for (const Ring& ring : rings) {
        for (int side = 0; side < kSides; ++side) {
            const double angle = 2 * std::numbers::pi * side / kSides;
            vertices += PlyLine({ring.radius * std::cos(angle), ring.radius * std::sin(angle), ring.z, ring.r,
                                 ring.g + side % 3 * 10, ring.b, 255});
        }
    }
    for (int i = 0; i < kSides * 5; ++i) {
        // `next` stays within its ring: after 19 comes 19 - 9 + 0 = 10, which closes the ring.
        // Adding kSides gives the same side of the ring above.
        const double here = i, next = i - i % kSides + (i + 1) % kSides;
        faces += PlyLine({4, here, next, next + kSides, here + kSides});
    }
    if (flag) {
        // The rings take indices 0 to 59, so these are 60 to 63. The pole runs from 50, in the top
        // ring, to 60, the stay from 61 to 63, and the pennant is the face with count -3.
        vertices += "0 0 8 255 255 0 255\n0 0 6 255 255 0 255\n3 0 7 255 0 255 255\n7 1 0 0 0 0 255\n";
        faces += "2 50 60\n2 61 63\n-3 60 61 62\n";
    }
    return scene.AddMesh(vertices, faces);
}

// Populate chooses by position in this array, where only the last has a flag. Rings go from the
// bottom up, and start at z = -1, below the point where the mesh is placed.
std::array<Mesh*, 4> AddMeshes(Scene& scene) {
    // clang-format off
    return {
        AddTurnedMesh(scene, {{{0.5, -1, 90, 50, 20}, {0.4, 2.5, 120, 70, 30}, {2.4, 3.2, 170, 110, 20},
                               {3, 5, 210, 140, 30}, {2, 7, 240, 170, 40}, {0, 7.8, 255, 200, 60}}}, false),
        AddTurnedMesh(scene, {{{0.4, -1, 90, 50, 20}, {0.4, 1.5, 90, 50, 20}, {3, 1.5, 0, 70, 40},
                               {1.2, 5, 0, 110, 50}, {2, 5, 0, 80, 40}, {0, 10, 20, 150, 70}}}, false),
        AddTurnedMesh(scene, {{{1.4, -1, 90, 90, 100}, {1.8, 0, 110, 110, 120}, {1.7, 0.7, 130, 120, 140},
                               {1.3, 1.3, 150, 140, 160}, {0.7, 1.7, 170, 160, 170}, {0, 1.8, 190, 180, 190}}}, false),
        AddTurnedMesh(scene, {{{2.5, -1, 200, 180, 150}, {2.5, 1, 220, 200, 170}, {2.5, 2.5, 220, 200, 170},
                               {3.2, 2.5, 150, 20, 20}, {1.5, 4, 190, 30, 30}, {0, 5, 220, 50, 40}}}, true),
    };
    // clang-format on
}

/// A sprite whose cells are of every sort that is drawn differently.
Sprite* AddMotleySprite(Scene& scene, Dice& dice, int width, int height, int angles, int projs) {
    constexpr uint8_t kGlyphs[] = {0,
                                   ' ',
                                   'o',
                                   '@',
                                   kGlyphDarkShade,
                                   kGlyphFullBlock,
                                   kGlyphLowerHalf,
                                   kGlyphLeftHalf,
                                   kGlyphRightHalf,
                                   kGlyphUpperHalf};
    const auto color = [&] { return dice.Below(4) ? PaletteIndex(5, 0, 0) + dice.Below(36) : kTransparent; };
    std::vector<Sprite::Frame> frames;
    for (int i = 0; i < angles * projs; ++i) {
        // The first `angles` frames are one projection and the rest its reflection, the order that
        // AddSprite expects, so `projs` is 1 or 2.
        const bool reflection = i >= angles;
        Sprite::Frame frame{width, height, {width, reflection ? 2 * height - 1 : 1, reflection ? -2 * height : -1}};
        // Each cell draws its two colours and then its glyph; a braced list is evaluated from left
        // to right, which keeps that order fixed.
        for (int cell = 0; cell < width * height; ++cell)
            frame.cells.push_back({static_cast<uint8_t>(color()), static_cast<uint8_t>(color()),
                                   kGlyphs[dice.Below(std::size(kGlyphs))], static_cast<uint8_t>(cell / width)});
        frames.push_back(frame);
    }
    return scene.AddSprite(frames, angles, projs);
}

std::array<float, 3> PickDrySpot(const Land& land, Dice& dice) {
    for (;;) {
        const float x = dice.Between(0, static_cast<float>(land.period));
        const float y = dice.Between(0, static_cast<float>(land.period));
        const auto z = static_cast<float>(land.Height(static_cast<int>(x), static_cast<int>(y)));
        // Ground less than HEIGHT_SCALE under the water still passes. The loop ends only on a hit,
        // so the land must have such ground.
        if (z > kLandscapeWater - HEIGHT_SCALE) return {x, y, z};
    }
}

void Populate(Scene& scene, const Land& land, const LandscapePlan& plan) {
    Dice dice{std::minstd_rand(plan.seed)};
    const std::array<Mesh*, 4> meshes = AddMeshes(scene);
    Sprite* const figure = AddMotleySprite(scene, dice, 5, 6, 8, 2);
    Sprite* const trinket = AddMotleySprite(scene, dice, 3, 2, 1, 1);
    scene.player = scene.Stand(figure, {});

    for (int copy = 0; copy < plan.repeats * plan.repeats; ++copy) {
        // Every copy starts from the same dice state and so repeats the same layout, moved by
        // whole periods: with 3 repeats, copy 5 lies 2 periods along x and 1 along y.
        Dice placing = dice;
        const auto pick_spot = [&] {
            const auto [x, y, z] = PickDrySpot(land, placing);
            return std::array{x + static_cast<float>(copy % plan.repeats * land.period),
                              y + static_cast<float>(copy / plan.repeats * land.period), z};
        };
        for (int i = 0; i < plan.meshes; ++i) {
            const auto [x, y, z] = pick_spot();
            const double size = placing.Between(0.7f, 1.3f), turn = placing.Between(0, 6);
            const double c = size * std::cos(turn), s = size * std::sin(turn);
            // Column by column: a turn about z with scaling, then the position in the last four
            // numbers. Only z is also scaled by HEIGHT_SCALE.
            const double tm[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, size * HEIGHT_SCALE, 0, x, y, z, 1};
            // Of every ten, three each are of the first three meshes and one is of the fourth: i =
            // 9 gives 9 / 3 = 3.
            CreateInst(meshes[i % 10 / 3], kPlacedInstFlags, tm, nullptr, kNoStoryId);
        }
        for (int i = 0; i < plan.meshes / 10; ++i) {
            // Drawn in its own statement, because the order in which a call's arguments are
            // evaluated is not fixed.
            const float yaw = placing.Between(-360, 360);
            scene.Stand(figure, pick_spot(), yaw);
            scene.Lay(trinket, pick_spot());
        }
    }
    RebuildWorld(scene.world, false);
}

}  // namespace

// The members `sprites` and `protos` are destroyed after this body, so they outlive the world
// whose instances point to them.
Scene::~Scene() {
    DeleteRenderer(renderer);
    DeleteWorld(world);
    DeleteTerrain(terrain);
}

Mesh* Scene::AddMesh(std::string_view vertex_lines, std::string_view face_lines) {
    Mesh* const mesh = CreateMesh(world, "mesh");
    ASSERT(ParseMesh(mesh, AsBytes(ColouredPly(vertex_lines, face_lines))));
    return mesh;
}

Sprite* Scene::AddSprite(std::vector<Sprite::Frame> frames, int angles, int projs) {
    // Taken before `frames` is moved away. There must be at least one frame, as the first gives
    // the box its size.
    const int count = static_cast<int>(frames.size());
    const auto reach = static_cast<float>(frames[0].width) / 3, top = static_cast<float>(frames[0].height) * 12;
    // Frames are played in the order given; 16 of them with 8 angles and 2 projections make a
    // length of 1.
    Sprite::Anim anim{.length = count / (angles * projs), .frame_idx = std::vector<int>(count)};
    std::iota(anim.frame_idx.begin(), anim.frame_idx.end(), 0);
    // Held by pointer, so that the address returned stays valid when the vector grows.
    sprites.push_back(std::make_unique<Sprite>(Sprite{.box = {-reach, reach, -reach, reach, 0, top},
                                                      .projs = projs,
                                                      .anims = 1,
                                                      .frames = count,
                                                      .angles = angles,
                                                      .atlas = std::move(frames),
                                                      .anim = {anim}}));
    return sprites.back().get();
}

Inst* Scene::Stand(Sprite* sprite, std::array<float, 3> pos, float yaw, int anim, int frame) {
    return CreateInst(world, sprite, kLiveInstFlags, pos.data(), yaw, anim, frame, kNoReps, nullptr, kNoStoryId);
}

Item* Scene::Lay(Sprite* sprite, std::array<float, 3> pos, Item::Purpose purpose) {
    protos.push_back(std::make_unique<ItemProto>(ItemProto{.sprite_3d = sprite}));
    // The assignment resets the members it does not name, so `inst` is set after it.
    Item* const item = CreateItem();
    *item = {.proto = protos.back().get(), .count = 1, .purpose = purpose};
    item->inst = CreateInst(world, item, kLiveInstFlags, pos.data(), 0, kNoStoryId);
    return item;
}

CellGrid Scene::Draw(const Shot& shot) {
    // The view returned points into this buffer: the next Draw overwrites it and may move it.
    cells.resize(static_cast<size_t>(shot.w) * shot.h);
    Render(renderer, shot.stamp, terrain, world, shot.water, shot.zoom, shot.yaw, shot.pos.data(), shot.light.data(),
           shot.w, shot.h, cells.data(), player, shot.scroll.data());
    return {cells.data(), shot.w, shot.h};
}

void BuildLandscape(Scene& scene, const LandscapePlan& plan) {
    // Land uses four seeds from this one on, so the factor keeps plans apart: seed 1 uses 16 to
    // 19, seed 2 uses 32 to 35.
    const Land land{.seed = plan.seed * 16, .period = plan.patches * VISUAL_CELLS};
    PaintMaterials();
    for (int y = 0; y < plan.patches * plan.repeats; ++y)
        for (int x = 0; x < plan.patches * plan.repeats; ++x) AddPatch(scene.terrain, land, x, y);
    Populate(scene, land, plan);
}

Shot VisitLandscape(Scene& scene, float x, float y, float yaw) {
    const double below[3] = {x, y, -1}, down[3] = {0, 0, -1};
    double hit[3];
    // The result is not checked, so (x, y) must lie on the terrain. Over a lake the water level
    // replaces the lower ground: 180 becomes 222.
    HitTerrain(scene.terrain, below, down, hit);
    const Shot shot{
        .pos = {x, y, std::max(static_cast<float>(hit[2]), kLandscapeWater)}, .yaw = yaw, .water = kLandscapeWater};
    Sprite* const figure = GetInstSprite(scene.player, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The player gets the position of the shot but not its yaw.
    UpdateSpriteInst(scene.world, scene.player, figure, shot.pos.data(), 0, 0, 0, kNoReps);
    return shot;
}
