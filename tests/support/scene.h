// Scenes built in code, for the renderer's tests and its benchmark. They need no files and are the same in every run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/cell.h"
#include "engine/render/render.h"
#include "engine/sprite/sprite.h"
#include "engine/terrain/terrain.h"
#include "engine/world/world.h"

/// Where the scene is seen from; the arguments of Render.
struct Shot {
    std::array<float, 3> pos{};
    float yaw = 0;
    float zoom = 1;
    float water = 0;
    std::array<float, 4> light{0.5f, 0, 0.5f, 0.5f};
    int w = 160, h = 90;
    std::array<int, 2> scroll{};
    uint64_t stamp = 0;
};

/// A terrain and a world, empty at first, with what they borrow and a renderer to look at them.
struct Scene {
    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A mesh from the data lines of a PLY file: "x y z red green blue alpha" and "count index...".
    Mesh* AddMesh(std::string_view vertex_lines, std::string_view face_lines);
    /// A sprite of one animation. The frames go by projection, then by angle, then by time.
    Sprite* AddSprite(std::vector<Sprite::Frame> frames, int angles = 1, int projs = 1);
    Inst* Stand(Sprite* sprite, std::array<float, 3> pos, float yaw = 0, int anim = 0, int frame = 0);
    Item* Lay(Sprite* sprite, std::array<float, 3> pos, Item::Purpose purpose = Item::WORLD);

    /// Renders into `cells`, and returns a view of them.
    CellGrid Draw(const Shot& shot);

    Terrain* terrain = CreateTerrain();
    World* world = CreateWorld();
    Renderer* renderer = CreateRenderer(0);
    Inst* player = nullptr;
    std::vector<std::unique_ptr<Sprite>> sprites;
    std::vector<std::unique_ptr<ItemProto>> protos;
    std::vector<AnsiCell> cells;
};

/// The water level at which about a third of a landscape is lakes.
constexpr float kLandscapeWater = 222;

struct LandscapePlan {
    uint32_t seed = 1;
    int patches = 64;   ///< Along each side; a multiple of 8.
    int meshes = 2000;  ///< Of about 100 triangles each. There are a fifth as many sprites and items.
    int repeats = 1;    ///< The whole is laid out this many times along each side.
};

/// Fills an empty scene with hills, cliffs, lakes, trees, flags, figures, items and a player, from world (0, 0)
/// upwards, and the host's material table with what they are painted in.
void BuildLandscape(Scene& scene, const LandscapePlan& plan);

/// A shot of a landscape from the ground, or the water, at (x, y). The player is put there.
Shot VisitLandscape(Scene& scene, float x, float y, float yaw);
