/*
 * Draws one frame in passes over a shared Renderer, which carries the camera, view, samples and
 * noted sprites from step to step. Terrain and meshes go into the samples at once, while sprites
 * are only noted during the walks. The player's shadow is laid on the samples before the mirrored
 * pass. The samples then become cells, and the sprites are drawn over those last.
 */
#include "engine/render/render.h"

#include "engine/host/host.h"
#include "engine/render/internal/renderer.h"
#include "engine/terrain/terrain.h"
#include "engine/world/world.h"

namespace {

/// The picture moves in whole cells from the moment that the view moves until it turns, since a turning picture
/// rounded to cells would jump about.
bool ShouldSnap(const Camera& last, const Camera& next) {
    if (next.w != last.w || next.h != last.h) return true;
    // Snapping outlasts the movement: a view that stops keeps last.snap, so the picture does not
    // slip by part of a cell as it comes to rest.
    return next.yaw == last.yaw && (last.snap || next.pos != last.pos);
}

void BeginFrame(Renderer& renderer, uint64_t stamp, Camera camera, const float light[4]) {
    // The difference is unsigned, so a stamp earlier than the last wraps to nearly 2^64, about
    // 2.2e13 in shimmer time. That is past kTimeLimit, and the shimmer restarts at 0.
    renderer.shimmer.Advance(stamp - renderer.stamp);
    renderer.stamp = stamp;
    // Must come before the next line overwrites the last frame's camera.
    camera.snap = ShouldSnap(renderer.camera, camera);
    renderer.camera = camera;
    renderer.light = {light[0], light[1], light[2], light[3]};
    renderer.samples.Clear(camera.w, camera.h);
    // Filled once a frame, so the upright and mirrored passes share it.
    renderer.mesh_work_left = renderer.mesh_work_limit;
    renderer.sprites.clear();
    renderer.items = {};
    renderer.chars = {};
}

/// Draws the terrain and the meshes in view, and notes the sprites.
void DrawScene(Renderer& renderer, const Terrain* terrain, const World* world) {
    constexpr QueryWorldCB kCallbacks{.mesh_cb = Renderer::RenderMesh, .sprite_cb = Renderer::RenderSprite};
    renderer.view = MakeView(renderer.camera, renderer.refl_mode);
    const Frustum clip = MakeFrustum(renderer.camera, renderer.refl_mode);
    QueryTerrain(terrain, Frustum::kCount, clip.plane, kAllSides, Renderer::RenderPatch, &renderer);
    QueryWorld(world, Frustum::kCount, clip.plane, &kCallbacks, &renderer);
}

void DrawReflection(Renderer& renderer, const Terrain* terrain, const World* world) {
    // ProjectCoords reads the view after the frame, so the upright one has to be put back.
    const View unmirrored = renderer.view;
    renderer.open_water.Survey(renderer.samples, renderer.camera.water);
    renderer.refl_mode = true;
    DrawScene(renderer, terrain, world);
    renderer.refl_mode = false;
    renderer.view = unmirrored;
}

}  // namespace

Renderer* CreateRenderer(uint64_t stamp) { return new Renderer{.stamp = stamp}; }

void DeleteRenderer(Renderer* renderer) { delete renderer; }

void Render(Renderer* renderer, uint64_t stamp, Terrain* terrain, World* world, float water, float zoom, float yaw,
            const float pos[3], const float light[4], int w, int h, AnsiCell* out, Inst* player, const int scroll[2]) {
    // Returns before any state changes: the cells, the nearby lists and the stamp stay as they
    // were.
    if (w < 1 || h < 1) return;
    const Camera camera{.pos = {pos[0], pos[1], pos[2]},
                        .yaw = yaw,
                        .zoom = zoom,
                        .w = w,
                        .h = h,
                        .scroll = {FloorCoordinate(scroll[0]), FloorCoordinate(scroll[1])},
                        .water = WaterLevelInRows(water, zoom)};
    const InverseView inverse = MakeInverseView(camera);
    const MyMaterial* const materials = GetMaterialArr();
    const CellGrid grid{out, w, h};

    HideInst(player);  // It has its own place in the picture, so the walks must not find it.
    BeginFrame(*renderer, stamp, camera, light);
    DrawScene(*renderer, terrain, world);
    DrawShadow(renderer->samples, camera, inverse, materials);
    DrawReflection(*renderer, terrain, world);
    ConvertSamples(*renderer, inverse, materials, grid);
    DrawSprites(*renderer, player, grid);
    ShowInst(player);
}

void ProjectCoords(Renderer* renderer, const float pos[3], int out[3]) {
    // The depth includes the forward bias that ProjectToCell gives sprites.
    const CellPoint cell = ProjectToCell(renderer->view, pos);
    out[0] = cell.x;
    out[1] = cell.y;
    out[2] = cell.z;
}

// Points into the renderer's own storage, which the caller must not free.
Item** GetNearbyItems(Renderer* renderer) { return renderer->items.things.data(); }

Inst** GetNearbyCharacters(Renderer* renderer) { return renderer->chars.things.data(); }
