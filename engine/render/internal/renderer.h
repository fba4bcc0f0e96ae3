// What the stages of a frame share. Private to the renderer; render.cpp tells the order in which they run.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/cell.h"
#include "engine/map/material.h"
#include "engine/render/internal/light.h"
#include "engine/render/internal/open_water.h"
#include "engine/render/internal/samples.h"
#include "engine/render/internal/shimmer.h"
#include "engine/render/internal/target.h"
#include "engine/render/internal/view.h"
#include "engine/render/render.h"
#include "engine/sprite/sprite.h"

struct Mesh;
struct MeshGeometry;
struct Patch;

/// The `kCapacity` nearest of the things offered to it, nearest first.
template <typename Thing, int kCapacity>
struct NearestList {
    std::array<Thing*, kCapacity + 1> things{};  ///< Ended by null.
    std::array<float, kCapacity + 1> distances{};
    int count = 0;

    /// Of two things equally far, the one offered first stays ahead.
    void Offer(Thing* thing, float distance) {
        int place = count;
        for (; place > 0 && distances[place - 1] > distance; --place) {
            things[place] = things[place - 1];
            distances[place] = distances[place - 1];
        }
        things[place] = thing;
        distances[place] = distance;
        count = std::min(count + 1, kCapacity);
        things[count] = nullptr;
    }
};

/// A sprite that a walk of the scene has found. It waits until there are cells to draw it on.
struct DeferredSprite {
    const Sprite* sprite;
    CellPoint pos;  ///< Of the frame's reference point.
    int angle, anim, frame;
    bool refl;
};

/// Instances multiply their mesh, so a small map can put more in view than could be drawn in an hour. This much takes
/// a fifth of a second or so, hundreds of times what a crowded scene needs. The meshes beyond it are left out.
constexpr int64_t kMaxMeshWork = 1 << 25;

struct Renderer {
    uint64_t stamp = 0;  ///< Of the last frame.
    Shimmer shimmer;
    Camera camera{};
    Light light{};
    View view{};  ///< Of the pass being drawn; between frames, the unmirrored one.
    /// True while the scene is walked for the second time, to draw its mirror image in the water.
    bool refl_mode = false;

    SampleBuffer samples;
    OpenWater open_water;
    std::vector<Vertex> mesh_vertices;  ///< Of the mesh being drawn.
    /// Vertices, faces and scanned blocks that a frame may spend on meshes.
    int64_t mesh_work_limit = kMaxMeshWork;
    int64_t mesh_work_left = 0;  ///< What this frame may still spend.
    std::vector<DeferredSprite> sprites;
    NearestList<Item, kMaxNearbyItems> items;
    NearestList<Inst, kMaxNearbyCharacters> chars;

    /// By the last frame. The limit is looked at before each mesh, each batch of its triangles and each of its lines,
    /// so this passes it by no more than one of those costs.
    int64_t MeshWorkSpent() const { return mesh_work_limit - mesh_work_left; }

    Target CurrentTarget() { return {samples, {.level = camera.water, .mirrored = refl_mode}, open_water}; }

    // The callbacks of the walks over the terrain and the world, whose cookie is the renderer

    static void RenderPatch(Patch* patch, int x, int y, int edges, void* cookie);
    static void RenderMesh(Mesh* mesh, const double tm[16], void* cookie);
    static void RenderSprite(Inst* inst, Sprite* sprite, const float pos[3], float yaw, int anim, int frame,
                             const int reps[4], void* cookie);

    // What is drawn for them

    /// Draws the triangles and then the lines of a mesh instance, given where each of its vertices lands.
    void RenderFaces(const MeshGeometry& geometry, std::span<const Vertex> projected, const double inst_tm[16]);

    /// Draws one frame of a sprite over finished cells, or nothing if the sprite has no such frame.
    void RenderSprite(CellGrid grid, const Sprite* sprite, bool refl, int anim, int frame, int angle, CellPoint pos);
};

/// Darkens the samples of the ground around the centre of the view.
void DrawShadow(SampleBuffer& samples, const Camera& camera, const InverseView& inverse, const MyMaterial* materials);

/// Makes every cell of `grid` from its samples.
void ConvertSamples(const Renderer& renderer, const InverseView& inverse, const MyMaterial* materials, CellGrid grid);

/// Draws the player and its reflection, then the deferred sprites in the order in which they were found.
void DrawSprites(Renderer& renderer, const Inst* player, CellGrid grid);
