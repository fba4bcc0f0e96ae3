#include "engine/physics/internal/collision.h"

#include <algorithm>
#include <cmath>

#include "base/assertion.h"
#include "base/matrix.h"
#include "engine/terrain/terrain.h"
#include "engine/world/world.h"

namespace {

/// From the units of the scene to the space in which the body is a unit sphere.
constexpr double scale_xy = 1 / world_radius;
constexpr double scale_z = 2 / world_height;
constexpr Vec3 kFeetToCentre = {0, 0, world_height / 2};

/// A face blocks only when none of its vertices has a greater alpha.
constexpr int kMaxSolidAlpha = 128;
/// Mesh faces within reach of one step. Only a map made to exhaust memory has more, and the rest then do not block.
constexpr size_t kMaxMeshFaces = 1 << 16;

/// In body radii: how much further than the body can get obstacles are looked for, as their boxes are rounded.
constexpr double kReachMargin = 0.1;
/// Contacts that one move may slide along.
constexpr int kMaxRounds = 10;
/// In body radii: how far short of a contact the body stops, so that rounding never puts it inside.
constexpr double kSkin = 0.01;
/// At most this much of a move goes on after a contact, so that a body wedged in a corner runs out of it.
constexpr double kMaxCarryOver = 0.99;
/// In body radii: what is left of a move when it is no longer worth making.
constexpr double kNegligibleXY = 0.002;
constexpr double kNegligibleZ = 0.001;
/// A contact lies 1 from the centre. A point on an edge is found as a fraction of the edge's length, so on an edge of
/// some 1e15 body radii it is off by a good part of a radius. A mesh file or a matrix of the map can make such an edge
/// with finite numbers, so this is not our mistake to assert on: a contact further out than this is skipped, and that
/// edge does not stop the body.
constexpr double kMaxContactDistanceSquared = 1.001;

Vec3 ToScaled(const Vec3& v) { return {v.x * scale_xy, v.y * scale_xy, v.z * scale_z}; }
Vec3 FromScaled(const Vec3& v) { return {v.x / scale_xy, v.y / scale_xy, v.z / scale_z}; }

/// The cookie of the queries that fill a soup.
struct Collector {
    std::vector<SoupItem>& soup;
    Box reach;  ///< Nothing outside it can be touched in this step. In the units of the scene.
    size_t max_shapes_searched;
    const double* collect_tm = nullptr;  ///< Of the mesh instance whose faces are arriving.
    size_t shapes_searched = 0;
};

bool MayOverlap(const Box& box, const std::array<Vec3, 3>& corners) {
    using Axis = double Vec3::*;
    const auto overlaps = [&](Axis axis) {
        const auto [low, high] = std::minmax({corners[0].*axis, corners[1].*axis, corners[2].*axis});
        return low <= box.max.*axis && high >= box.min.*axis;
    };
    return overlaps(&Vec3::x) && overlaps(&Vec3::y) && overlaps(&Vec3::z);
}

void CollectTriangle(Collector& collector, const std::array<Vec3, 3>& corners, bool is_ground) {
    if (!MayOverlap(collector.reach, corners)) return;
    const std::array<Vec3, 3> v = {ToScaled(corners[0]), ToScaled(corners[1]), ToScaled(corners[2])};
    const Vec3 normal = CrossProduct(v[1] - v[0], v[2] - v[0]);
    const double twice_area = Length(normal);
    if (!std::isnormal(twice_area)) return;
    const Vec3 nrm = normal / twice_area;
    collector.soup.push_back({v, nrm, -Dot(nrm, v[0]), is_ground});
}

void PatchCollect(Patch* patch, int x, int y, int /*edges*/, void* cookie) {
    for (const auto& corners : GetTerrainTriangles(patch, x, y))
        CollectTriangle(*static_cast<Collector*>(cookie), corners, /*is_ground=*/true);
}

void FaceCollect(const float coords[9], const uint8_t colors[12], uint32_t visual, void* cookie) {
    Collector& collector = *static_cast<Collector*>(cookie);
    const int max_alpha = std::max({colors[3], colors[7], colors[11]});
    if (visual & kVisualLine || max_alpha > kMaxSolidAlpha || collector.soup.size() >= kMaxMeshFaces) return;

    const auto place = [&](const float* xyz) { return TransformPoint(collector.collect_tm, LoadVec3(xyz)); };
    CollectTriangle(collector, {place(coords), place(coords + 3), place(coords + 6)}, /*is_ground=*/false);
}

void MeshCollect(Mesh* mesh, const double tm[16], void* cookie) {
    Collector& collector = *static_cast<Collector*>(cookie);
    if (collector.soup.size() >= kMaxMeshFaces || collector.shapes_searched >= collector.max_shapes_searched) return;
    const MeshGeometry geometry = GetMeshGeometry(mesh);
    collector.shapes_searched += geometry.faces.size() + geometry.lines.size();
    collector.collect_tm = tm;
    QueryMesh(mesh, FaceCollect, cookie);
}

/// The box that the sphere stays in. A slide may turn the move any way, a fall too, but never makes it longer.
Box ReachOf(const Vec3& centre, const Vec3& move) {
    const double radius = 1 + Length(move) + kReachMargin;
    const Vec3 half_size = {radius, radius, radius};
    return {FromScaled(centre - half_size), FromScaled(centre + half_size)};
}

void GatherSoup(Obstacles& obstacles, const Box& reach) {
    constexpr int kFaces = 6;
    const double faces[kFaces][4] = {{1, 0, 0, -reach.min.x}, {-1, 0, 0, reach.max.x}, {0, 1, 0, -reach.min.y},
                                     {0, -1, 0, reach.max.y}, {0, 0, 1, -reach.min.z}, {0, 0, -1, reach.max.z}};
    const QueryWorldCB meshes_only = {.mesh_cb = MeshCollect};
    Collector collector = {obstacles.soup, reach, obstacles.max_shapes_searched};
    obstacles.soup.clear();
    QueryWorld(obstacles.world, kFaces, faces, &meshes_only, &collector);
    QueryTerrain(obstacles.terrain, kFaces, faces, 0, PatchCollect, &collector);
    obstacles.shapes_searched = collector.shapes_searched;
}

/// The direction in which a contact pushes back.
Vec3 ContactNormal(const SphereContact& contact, const Vec3& centre, const Vec3& move) {
    return centre + move * contact.time - contact.point;
}

SphereContact FirstContact(const std::vector<SoupItem>& soup, const Vec3& centre, const Vec3& move) {
    SphereContact first;
    for (const SoupItem& item : soup) {
        const SphereContact contact = item.CheckCollision(centre, move);
        const double time = contact.time;
        ASSERT(time >= 0);
        if (time >= first.time) continue;
        const Vec3 normal = ContactNormal(contact, centre, move);
        if (Dot(normal, normal) <= kMaxContactDistanceSquared) first = contact;
    }
    return first;
}

bool IsNegligible(const Vec3& move) {
    return std::abs(move.x) <= kNegligibleXY && std::abs(move.y) <= kNegligibleXY && std::abs(move.z) <= kNegligibleZ;
}

}  // namespace

Slide SlideBody(Obstacles& obstacles, const Vec3& feet, const Vec3& move) {
    Vec3 centre = ToScaled(feet + kFeetToCentre);
    Vec3 rest = ToScaled(move);
    GatherSoup(obstacles, ReachOf(centre, rest));

    bool grounded = false;
    for (int round = 0; round < kMaxRounds && !IsNegligible(rest); ++round) {
        const SphereContact contact = FirstContact(obstacles.soup, centre, rest);
        if (contact.time == kNoContact) {
            centre = centre + rest;
            break;
        }
        const Vec3 normal = ContactNormal(contact, centre, rest);
        const Vec3 free_path = rest * contact.time;
        const double distance = Length(free_path);
        if (distance > kSkin) centre = centre + free_path * (distance - kSkin) / distance;

        rest = rest * std::min(1 - contact.time, kMaxCarryOver);
        rest = rest - normal * Dot(rest, normal);
        grounded = grounded || normal.z > 0;
    }
    return {FromScaled(centre) - kFeetToCentre, grounded};
}
