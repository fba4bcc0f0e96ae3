// Moving the body through the scene without passing through it.
//
// Space is scaled so that the body becomes a sphere of radius 1. That sphere is swept against a soup of the triangles
// around it, and whatever is left of its move after a contact slides along the plane of that contact.
#pragma once

#include <array>
#include <vector>

#include "base/units.h"
#include "base/vec3.h"

struct Terrain;
struct World;

/// The body's size in character cells, `patch_cells` of which span the `world_patch` world units of a patch.
constexpr int radius_cells = 2;
constexpr int height_cells = 7;
constexpr int patch_cells = 12;
constexpr double world_patch = 8;

/// The same in the units of the scene: world units from the middle to the side, and height units from feet to head.
constexpr double world_radius = radius_cells * world_patch / patch_cells;
constexpr double world_height = height_cells * world_patch / patch_cells / kCosTilt * HEIGHT_SCALE;

/// Later than any contact, whose time is a fraction of the move.
constexpr double kNoContact = 2;

/// Where the swept sphere first touches a triangle, and when: `time` is a fraction of the move.
struct SphereContact {
    double time = kNoContact;
    Vec3 point;
};

/// A triangle in the scaled space. It blocks only what moves against its normal.
struct SoupItem {
    std::array<Vec3, 3> v;
    Vec3 nrm;  ///< Of length 1.
    double d;  ///< Dot(nrm, point) + d is 0 in the triangle's plane.
    /// The edges of the ground also block a sphere whose centre is behind the plane. Beside a sharp crest it can be
    /// behind one flank while it moves away from the other, and would otherwise pass into the hill between the two.
    bool is_ground = false;

    /// Where the unit sphere at `centre` first touches the triangle as it moves by `move`.
    SphereContact CheckCollision(const Vec3& centre, const Vec3& move) const;
};

/// Faces and lines of meshes that a step looks through to find those that block. It skips further meshes, so that it
/// never takes seconds.
constexpr size_t kMaxShapesSearched = 1 << 21;

/// What a body collides with.
struct Obstacles {
    const Terrain* terrain;
    const World* world;
    std::vector<SoupItem> soup;  ///< Of the current step; kept between steps only for its memory.
    size_t max_shapes_searched = kMaxShapesSearched;
    /// By the last step. The limit is looked at before each mesh, so this passes it by less than one mesh has.
    size_t shapes_searched = 0;
};

struct Slide {
    Vec3 feet;
    bool grounded;  ///< Whether the body touched something below its middle.
};

/// Moves a body from `feet` by as much of `move` as the scene allows. All of it is in the units of the scene.
Slide SlideBody(Obstacles& obstacles, const Vec3& feet, const Vec3& move);
