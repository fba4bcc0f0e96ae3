// Terrain patches into samples.
#include <array>
#include <cmath>

#include "engine/render/internal/lines.h"
#include "engine/render/internal/rasterizer.h"
#include "engine/render/internal/renderer.h"
#include "engine/terrain/terrain.h"

namespace {

using PatchVertices = std::array<Vertex, kHeightMapSize>;

/// The grid is drawn this many height units above the ground, so that it also shows on elevated cells.
constexpr float kGridLift = HEIGHT_SCALE / 2.0f;

/// A corner of a height cell.
struct Corner {
    int x, y;
};
constexpr Corner kBottomLeft{0, 0}, kBottomRight{1, 0}, kTopLeft{0, 1}, kTopRight{1, 1};

/// The two triangles of a height cell for each value of its diagonal bit: counter-clockwise, from the right angle.
constexpr std::array<Corner, 3> kCellTriangles[2][2] = {
    {{kBottomRight, kTopRight, kBottomLeft}, {kTopLeft, kBottomLeft, kTopRight}},
    {{kBottomLeft, kBottomRight, kTopLeft}, {kTopRight, kTopLeft, kBottomRight}},
};

constexpr uint8_t SampleIndex(int x, int y) { return static_cast<uint8_t>(y * kHeightSamples + x); }

/// One of the ways in which a triangle can lie in a patch. Places in the height map are given as indices.
struct TrianglePlace {
    std::array<uint8_t, 3> corners;
    std::array<uint8_t, 2> along_x, along_y;  ///< The ends of its two short sides, the lower one first.
    CornerValues u, v;                        ///< Its corners, in visual cells.
};

constexpr TrianglePlace PlaceTriangle(int triangle, int diagonal, bool mirrored) {
    const int cx = triangle / 2 % HEIGHT_CELLS, cy = triangle / 2 / HEIGHT_CELLS;
    const std::array<Corner, 3>& corners = kCellTriangles[diagonal][triangle % 2];
    const int x0 = cx + corners[0].x, y0 = cy + corners[0].y;
    TrianglePlace place{.along_x = {SampleIndex(cx, y0), SampleIndex(cx + 1, y0)},
                        .along_y = {SampleIndex(x0, cy), SampleIndex(x0, cy + 1)}};
    for (int i = 0; i < 3; ++i) {
        // A mirror turns a triangle over, so its corners are taken in reverse.
        const Corner corner = corners[mirrored ? 2 - i : i];
        place.corners[i] = SampleIndex(cx + corner.x, cy + corner.y);
        place.u[i] = Spread(static_cast<float>((cx + corner.x) * kHeightCellSize));
        place.v[i] = Spread(static_cast<float>((cy + corner.y) * kHeightCellSize));
    }
    return place;
}

/// By the triangle's number, two to a height cell and row by row, and then by the diagonal bit of its cell.
using TrianglePlaces = std::array<std::array<TrianglePlace, 2>, kPatchTriangles>;

constexpr TrianglePlaces PlaceTriangles(bool mirrored) {
    TrianglePlaces places{};
    for (int i = 0; i < kPatchTriangles; ++i)
        places[i] = {PlaceTriangle(i, 0, mirrored), PlaceTriangle(i, 1, mirrored)};
    return places;
}

constexpr TrianglePlaces kPlaces = PlaceTriangles(false);
constexpr TrianglePlaces kMirroredPlaces = PlaceTriangles(true);

/// Gives a sample the visual cell of the patch that it shows.
struct PatchShader {
    const uint16_t* visual_map;
    const TrianglePlace* place;
    Int4 light_and_kind;
    Float4 elevation;  ///< How much nearer an elevated cell is drawn.

    SampleBlock Shade(const Weights& weights, Float4 height) const {
        // Rounding can bring the sum of the weights up to 1, and so a coordinate to the far edge of the patch.
        const Int4 column = Truncate(Clamp(weights.Blend(place->u), 0, VISUAL_CELLS - 1));
        const Int4 row = Truncate(Clamp(weights.Blend(place->v), 0, VISUAL_CELLS - 1));
        const Int4 cell = row * VISUAL_CELLS + column;
        const Int4 visual{visual_map[cell[0]], visual_map[cell[1]], visual_map[cell[2]], visual_map[cell[3]]};
        return {.height = height + Select((visual & kVisualElevatedBit) != 0, elevation, Spread(0)),
                .look = visual | light_and_kind};
    }
};

/// The triangles of a patch, for Rasterize.
struct PatchTriangles {
    using Shader = PatchShader;

    const PatchVertices& vertices;
    const uint16_t* heights;
    const uint16_t* visual_map;
    uint16_t diagonals;
    Light light;
    int32_t kind;
    bool mirrored;

    size_t Count() const { return kPatchTriangles; }
    bool DoubleSided(size_t) const { return false; }

    const TrianglePlace& Place(size_t i) const {
        return (mirrored ? kMirroredPlaces : kPlaces)[i][diagonals >> i / 2 & 1];
    }

    Triangle Corners(size_t i) const {
        const auto [a, b, c] = Place(i).corners;
        return {vertices[a], vertices[b], vertices[c]};
    }

    Shader MakeShader(size_t i) const {
        const TrianglePlace& place = Place(i);
        const auto fall = [&](std::array<uint8_t, 2> side) {
            return static_cast<float>(heights[side[0]] - heights[side[1]]);
        };
        const int diffuse = light.Diffuse(fall(place.along_x), fall(place.along_y), HEIGHT_SCALE, 0);
        return {.visual_map = visual_map,
                .place = &place,
                .light_and_kind = SpreadBits(Sample::Make(0, diffuse, kind).bits),
                .elevation = Spread(mirrored ? 0 : HEIGHT_SCALE)};
    }
};

/// A vertex is rounded to a sample by itself and then shifted by whole samples, so the ground keeps its shape as the
/// view moves.
PatchVertices ProjectPatch(const Renderer& renderer, const uint16_t* heights, int patch_x, int patch_y) {
    const View& view = renderer.view;
    const Double2 per_x{view.xx, view.yx}, per_y{view.xy, view.yy}, per_z{0, view.yz};
    const Double2 offset{std::trunc(view.ox), std::trunc(view.oy)};
    const bool snap = renderer.camera.snap, mirrored = renderer.refl_mode;
    const auto mirror_depth = static_cast<float>(FloorCoordinate(std::trunc(2 * renderer.camera.water)));

    PatchVertices vertices;
    for (int j = 0; j < kHeightSamples; ++j) {
        for (int i = 0; i < kHeightSamples; ++i) {
            const double x = static_cast<double>(patch_x + i * kHeightCellSize) * kViewUnitsPerWorldUnit;
            const double y = static_cast<double>(patch_y + j * kHeightCellSize) * kViewUnitsPerWorldUnit;
            const float z = heights[SampleIndex(i, j)];
            const Double2 unshifted = per_x * x + per_y * y + per_z * double{z} + 0.5;
            const Double2 place = snap ? Floor(unshifted + offset) : Floor(unshifted) + offset;
            const Vertex depth{0, 0, mirrored ? mirror_depth - z : z};
            vertices[SampleIndex(i, j)] = ClampCoordinates(Narrow(place)) + depth;
        }
    }
    return vertices;
}

/// The grid is a cross through the middle of each patch.
void DrawGrid(SampleBuffer& samples, const PatchVertices& vertices) {
    constexpr int kMiddle = HEIGHT_CELLS / 2;
    const auto lifted = [&](int x, int y) { return vertices[SampleIndex(x, y)] + Vertex{0, 0, kGridLift}; };
    for (int i = 0; i < HEIGHT_CELLS; ++i) {
        MarkLine(samples, lifted(kMiddle, i), lifted(kMiddle, i + 1), Sample::kGridLine);
        MarkLine(samples, lifted(i, kMiddle), lifted(i + 1, kMiddle), Sample::kGridLine);
    }
}

}  // namespace

void Renderer::RenderPatch(Patch* patch, int x, int y, int /*edges*/, void* cookie) {
    Renderer& renderer = *static_cast<Renderer*>(cookie);
    const Target target = renderer.CurrentTarget();
    const uint16_t* const heights = GetTerrainHeightMap(patch);
    const PatchVertices vertices = ProjectPatch(renderer, heights, x, y);

    const int32_t parity = (x ^ y) & VISUAL_CELLS ? Sample::kKindOddPatch : Sample::kKindMeshOrEvenPatch;
    if (target.MayShow(Bounds::Of(vertices)))
        Rasterize(target, PatchTriangles{.vertices = vertices,
                                         .heights = heights,
                                         .visual_map = GetTerrainVisualMap(patch),
                                         .diagonals = GetTerrainDiag(patch),
                                         .light = renderer.light,
                                         .kind = renderer.refl_mode ? Sample::kKindReflection : parity,
                                         .mirrored = renderer.refl_mode});
    if (!renderer.refl_mode) DrawGrid(renderer.samples, vertices);
}
