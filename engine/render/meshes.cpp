// Mesh instances into samples.
#include <array>
#include <span>
#include <vector>

#include "base/matrix.h"
#include "base/units.h"
#include "engine/render/internal/lines.h"
#include "engine/render/internal/rasterizer.h"
#include "engine/render/internal/renderer.h"
#include "engine/world/mesh.h"

namespace {

/// Meshes get this much more light than terrain does.
constexpr float kMeshExtraLight = 0.5f;

/// An affine matrix with each column in lanes. It sums in double and rounds once, just as Product does.
struct Transform {
    Double4 x_axis, y_axis, z_axis, origin;

    explicit Transform(const double m[16])
        : x_axis{m[0], m[1], m[2]}, y_axis{m[4], m[5], m[6]}, z_axis{m[8], m[9], m[10]}, origin{m[12], m[13], m[14]} {}

    Float4 Direction(double x, double y, double z) const { return ToFloat(x_axis * x + y_axis * y + z_axis * z); }
    Float4 Point(double x, double y, double z) const { return ToFloat(x_axis * x + y_axis * y + z_axis * z + origin); }
};

/// Blends the colours of a face's corners.
struct FaceShader {
    CornerValues red, green, blue;
    Int4 light_and_flags;

    SampleBlock Shade(const Weights& weights, Float4 height) const {
        // Outside the triangle a blend can be of any size, and To5Bits would overflow.
        const auto level = [&](const CornerValues& channel) {
            return To5Bits(Truncate(weights.Blend(channel)) & 0xFF);
        };
        return {.height = height, .look = level(red) | level(green) << 5 | level(blue) << 10 | light_and_flags};
    }
};

/// The triangles of a mesh instance, for Rasterize.
struct MeshTriangles {
    using Shader = FaceShader;

    MeshGeometry geometry;
    const Vertex* projected;
    Transform inst_tm;
    Light light;
    bool mirrored;

    size_t Count() const { return geometry.faces.size(); }
    bool DoubleSided(size_t face) const { return geometry.faces[face].visual & kVisualDoubleSided; }

    /// A mirror turns a triangle over, so its corners are taken in reverse.
    std::array<uint32_t, 3> Indices(size_t face) const {
        const auto& v = geometry.faces[face].v;
        return {v[mirrored ? 2 : 0], v[1], v[mirrored ? 0 : 2]};
    }

    Triangle Corners(size_t face) const {
        const auto [a, b, c] = Indices(face);
        return {projected[a], projected[b], projected[c]};
    }

    int Diffuse(size_t face) const {
        const auto& v = geometry.faces[face].v;
        const MeshVert &p0 = geometry.verts[v[0]], &p1 = geometry.verts[v[1]], &p2 = geometry.verts[v[2]];
        const float a[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const float b[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        const Float4 normal =
            inst_tm.Direction(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
        return light.Diffuse(normal[0], normal[1], normal[2] / HEIGHT_SCALE, kMeshExtraLight);
    }

    Shader MakeShader(size_t face) const {
        const auto [i, j, k] = Indices(face);
        const MeshVert &a = geometry.verts[i], &b = geometry.verts[j], &c = geometry.verts[k];
        const int32_t kind = mirrored ? Sample::kKindReflection : Sample::kKindMeshOrEvenPatch;
        return {.red = AtCorners(a.r, b.r, c.r),
                .green = AtCorners(a.g, b.g, c.g),
                .blue = AtCorners(a.b, b.b, c.b),
                .light_and_flags = SpreadBits(Sample::Make(0, Diffuse(face), Sample::kColor | kind).bits)};
    }
};

/// The matrix that takes the vertices of an instance placed by `tm` to samples and depths.
Transform ComposeMeshMatrix(const View& view, WaterLine water, const double tm[16]) {
    constexpr double kUnit = kViewUnitsPerWorldUnit;
    const double up = water.mirrored ? -1 : 1;
    const double oz = water.mirrored ? 2 * water.level : 0;
    // clang-format off
    const double to_samples[16] = {
        view.xx * kUnit, view.yx * kUnit, 0,  0,
        view.xy * kUnit, view.yy * kUnit, 0,  0,
        0,               view.yz,         up, 0,
        view.ox,         view.oy,         oz, 1,
    };
    // clang-format on
    double mesh_tm[16];
    MatProduct(to_samples, tm, mesh_tm);
    return Transform(mesh_tm);
}

Vertex ProjectVertex(const Transform& mesh_tm, const MeshVert& vert) {
    return Floor(ClampCoordinates(mesh_tm.Point(vert.x, vert.y, vert.z) + 0.5f));
}

}  // namespace

void Renderer::RenderMesh(Mesh* mesh, const double tm[16], void* cookie) {
    Renderer& renderer = *static_cast<Renderer*>(cookie);
    const MeshGeometry geometry = GetMeshGeometry(mesh);
    if (geometry.verts.empty() || renderer.mesh_work_left <= 0) return;
    renderer.mesh_work_left -= std::ssize(geometry.verts) + std::ssize(geometry.faces);

    const Transform mesh_tm = ComposeMeshMatrix(renderer.view, renderer.CurrentTarget().water, tm);
    std::vector<Vertex>& projected = renderer.mesh_vertices;
    projected.resize(geometry.verts.size());
    for (size_t i = 0; i < projected.size(); ++i) projected[i] = ProjectVertex(mesh_tm, geometry.verts[i]);
    renderer.RenderFaces(geometry, projected, tm);
}

void Renderer::RenderFaces(const MeshGeometry& geometry, std::span<const Vertex> projected, const double inst_tm[16]) {
    const Target target = CurrentTarget();
    const MeshTriangles triangles{geometry, projected.data(), Transform(inst_tm), light, target.water.mirrored};
    if (target.MayShow(Bounds::Of(projected))) mesh_work_left -= Rasterize(target, triangles, mesh_work_left);
    // Lines pay no heed to the water, so a mirrored one may show on land too.
    for (const MeshLine& line : geometry.lines) {
        if (mesh_work_left <= 0) return;
        const std::array ends = {projected[line.v[0]], projected[line.v[1]]};
        const BlockRect rect = target.BlocksUnder(Bounds::Of(ends));
        mesh_work_left -= 1 + (rect.x1 - rect.x0) + (rect.y1 - rect.y0);
        MarkLine(samples, ends[0], ends[1], Sample::kMeshLine);
    }
}
