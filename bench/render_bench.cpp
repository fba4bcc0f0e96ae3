// Whole frames of a busy landscape, against Mesa's llvmpipe drawing only their triangles; and the same frames on a map
// 16 times as large.
#include <GL/osmesa.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/matrix.h"
#include "base/numeric.h"
#include "bench/measure.h"
#include "engine/render/internal/view.h"
#include "tests/support/scene.h"

namespace {

constexpr int kFrames = 48;
constexpr int kRounds = 21;
constexpr double kGoalSpeedUp = 2.5;
constexpr double kGoalLargeMapCost = 1.15;

constexpr int kSampleW = SampleBuffer::SamplesFor(Shot{}.w);
constexpr int kSampleH = SampleBuffer::SamplesFor(Shot{}.h);
/// Beyond every depth of the landscape, in height units.
constexpr double kDepthRange = 2048;

/// A round trip about the middle of the landscape that turns on every other step.
Shot TourShot(Scene& scene, int frame) {
    const float angle = 6.28f * static_cast<float>(frame) / kFrames;
    Shot shot = VisitLandscape(scene, 256 + 140 * std::cos(angle), 256 + 140 * std::sin(angle),
                               static_cast<float>(45 + 13 * (frame / 2)));
    shot.stamp = frame * uint64_t{16'666};
    return shot;
}

void DrawTour(Scene& scene) {
    for (int frame = 0; frame < kFrames; ++frame) scene.Draw(TourShot(scene, frame));
}

struct GlVertex {
    float x, y, z;
    uint8_t rgba[4];
};

/// The triangles that the clip planes let through in both passes of a frame. All work but the drawing is done ahead,
/// in llvmpipe's favour: they are found, projected and indexed, and go to it in one call.
struct TriangleList {
    std::vector<GlVertex> vertices;
    std::vector<uint32_t> indices;
};

struct Collector {
    TriangleList& list;
    View view;
    float water;
    bool mirrored;

    uint32_t NextIndex() const { return static_cast<uint32_t>(list.vertices.size()); }

    void AddVertex(double x, double y, double z, uint8_t r, uint8_t g, uint8_t b) {
        x *= kViewUnitsPerWorldUnit;
        y *= kViewUnitsPerWorldUnit;
        list.vertices.push_back({.x = static_cast<float>(RoundToInt(view.xx * x + view.xy * y + view.ox)),
                                 .y = static_cast<float>(RoundToInt(view.yx * x + view.yy * y + view.yz * z + view.oy)),
                                 .z = static_cast<float>(mirrored ? 2 * water - z : z),
                                 .rgba = {r, g, b, 255}});
    }

    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
        list.indices.insert(list.indices.end(), {mirrored ? c : a, b, mirrored ? a : c});
    }
};

void CollectPatch(Patch* patch, int x, int y, int /*edges*/, void* cookie) {
    Collector& collector = *static_cast<Collector*>(cookie);
    const uint32_t first = collector.NextIndex();
    for (int i = 0; i < kHeightMapSize; ++i)
        collector.AddVertex(x + i % kHeightSamples * kHeightCellSize, y + i / kHeightSamples * kHeightCellSize,
                            GetTerrainHeightMap(patch)[i], 60, 170, 60);
    for (const auto& triangle : GetTerrainTriangles(patch, 0, 0)) {
        const auto index = [&](Vec3 p) {
            return first + static_cast<uint32_t>(p.y * kHeightSamples + p.x) / kHeightCellSize;
        };
        collector.AddTriangle(index(triangle[0]), index(triangle[1]), index(triangle[2]));
    }
}

void CollectMesh(Mesh* mesh, const double tm[16], void* cookie) {
    Collector& collector = *static_cast<Collector*>(cookie);
    const uint32_t first = collector.NextIndex();
    const MeshGeometry geometry = GetMeshGeometry(mesh);
    for (const MeshVert& vert : geometry.verts) {
        const Vec3 placed = TransformPoint(tm, {vert.x, vert.y, vert.z});
        collector.AddVertex(placed.x, placed.y, placed.z, vert.r, vert.g, vert.b);
    }
    for (const MeshFace& face : geometry.faces)
        collector.AddTriangle(first + face.v[0], first + face.v[1], first + face.v[2]);
}

TriangleList CollectTriangles(const Scene& scene, const Shot& shot) {
    const Camera camera{.pos = shot.pos,
                        .yaw = shot.yaw,
                        .zoom = shot.zoom,
                        .w = shot.w,
                        .h = shot.h,
                        .water = WaterLevelInRows(shot.water, shot.zoom)};
    TriangleList list;
    for (const bool mirrored : {false, true}) {
        Collector collector{list, MakeView(camera, mirrored), camera.water, mirrored};
        const Frustum frustum = MakeFrustum(camera, mirrored);
        const QueryWorldCB callbacks{.mesh_cb = CollectMesh};
        QueryTerrain(scene.terrain, Frustum::kCount, frustum.plane, kAllSides, CollectPatch, &collector);
        QueryWorld(scene.world, Frustum::kCount, frustum.plane, &callbacks, &collector);
    }
    return list;
}

/// Makes a context current that draws into `pixels` on the calling thread. Null unless it is llvmpipe's.
OSMesaContext StartLlvmpipe(std::vector<uint32_t>& pixels) {
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", "0", 1);
    // It allocates megabytes in each frame. Handing them back each time would cost it page faults and flatter us.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    const OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kSampleW, kSampleH)) return nullptr;
    if (!std::string_view(reinterpret_cast<const char*>(glGetString(GL_RENDERER))).starts_with("llvmpipe"))
        return nullptr;

    glMatrixMode(GL_PROJECTION);
    glOrtho(0, kSampleW, 0, kSampleH, -kDepthRange, kDepthRange);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    return context;
}

/// Finishing is what reads the picture back into the context's pixels.
void DrawWithGl(const TriangleList& list) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glVertexPointer(3, GL_FLOAT, sizeof(GlVertex), &list.vertices[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), list.vertices[0].rgba);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(list.indices.size()), GL_UNSIGNED_INT, list.indices.data());
    glFinish();
}

Times PerFrame(Times tour) { return {tour.ours / kFrames, tour.yardstick / kFrames}; }

bool CompareWithLlvmpipe(Scene& scene) {
    std::vector<uint32_t> pixels(kSampleW * kSampleH);
    const OSMesaContext context = StartLlvmpipe(pixels);
    if (!context) {
        std::fprintf(stderr, "OSMesa does not offer llvmpipe\n");
        return false;
    }

    std::vector<TriangleList> lists;
    size_t triangles = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        lists.push_back(CollectTriangles(scene, TourShot(scene, frame)));
        triangles += lists.back().indices.size() / 3;
    }
    const Times times = MeasureSideBySide(
        kRounds, [&] { DrawTour(scene); },
        [&] {
            for (const TriangleList& list : lists) DrawWithGl(list);
        });
    const bool drew = std::count(pixels.begin(), pixels.end(), 0) < kSampleW * kSampleH / 2;
    OSMesaDestroyContext(context);

    if (!drew) std::fprintf(stderr, "llvmpipe left most of its picture empty\n");
    std::printf("%zu triangles in a frame\n", triangles / kFrames);
    return ReportSpeedUp("frame of 160 x 90 cells", PerFrame(times), "llvmpipe, one thread", kGoalSpeedUp) && drew;
}

/// The large map repeats the small one, so the tour sees the same in both.
bool CompareWithLargeMap(Scene& scene) {
    Scene large;
    BuildLandscape(large, {.repeats = 4});
    const auto tour_large = [&] { DrawTour(large); };
    const auto tour_first = [&] { DrawTour(scene); };
    const Times times = MeasureSideBySide(kRounds, tour_large, tour_first);
    return ReportCost("frame on a map 16 times as large", PerFrame(times), "the first map", kGoalLargeMapCost);
}

}  // namespace

int main() {
    Scene scene;
    BuildLandscape(scene, {});
    const bool fast = CompareWithLlvmpipe(scene);
    const bool follows_view = CompareWithLargeMap(scene);
    return fast && follows_view ? 0 : 1;
}
