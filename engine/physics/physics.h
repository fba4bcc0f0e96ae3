// The player's body: an upright ellipsoid that turns, walks, jumps, falls and floats, and slides along the terrain and
// the solid faces of meshes (those whose three vertices have an alpha of 128 or less). Sprites and items do not block
// it, and the terrain has no walls at its rim.
//
// Once a frame, fill in a PhysicsIO, call Animate with the time, and read the block back. The body moves in fixed steps
// of 15 ms, so the same input gives the same path at any frame rate.
//
// A step's work is bounded whatever the map: it looks through about two million faces of the meshes within reach, and
// keeps at most 65,536 to collide with. Mesh faces beyond that do not block in that step; the terrain always does.
// An edge of a face stretched to some 1e15 world units is too coarse for a contact to be found on it, and lets the
// body through.
//
// A position is that of the feet: x and y in world units, z in height units. Angles are in degrees.
#pragma once

#include <cstdint>

struct Physics;
struct Terrain;
struct World;

/// A torque of this or more does not turn the body: it makes PhysicsIO::yaw an input.
constexpr float kTorqueSetsYaw = 1e6f;

struct PhysicsIO {
    // Read by Animate

    float x_force = 0;  ///< To the right of the view. With `y_force` a vector whose length 1 is full speed.
    float y_force = 0;  ///< Into the view.
    float torque = 0;   ///< Turns the view; 1 is the usual rate.
    float water = 0;    ///< The water level.
    bool jump = false;  ///< Waits for a step on the ground, which clears it.

    // Written by Animate

    float pos[3] = {};
    float yaw = 0;          ///< Of the view.
    float dir = 0;          ///< Where the body faces.
    int walk_counter = -1;  ///< -1 while standing; otherwise grows with the distance walked, by 1024 for each frame.
};

/// A body at rest, a little above the terrain at pos.xy, or at `pos` where there is none. `terrain` and `world` may be
/// null, and otherwise must outlast it. `stamp` is the time in microseconds.
Physics* CreatePhysics(const Terrain* terrain, const World* world, const float pos[3], float dir, float yaw,
                       uint64_t stamp);
void DeletePhysics(Physics* physics);

/// Overwrites the position and the velocity, each unless it is null. A velocity counts per tick of 1/60 s, in 0.13
/// world units along x and y and in height units along z.
void SetPhysicsPos(Physics* physics, const float pos[3], const float vel[3]);
/// `yaw_vel` is the turning speed, which then dies away.
void SetPhysicsYaw(Physics* physics, float yaw, float yaw_vel);

/// Takes the steps that are due at `now`, writes the outputs of `io` and returns how many steps that was. After a pause
/// of more than half a second, or a step back in time, it takes none and carries on from `now`.
int Animate(Physics* physics, uint64_t now, PhysicsIO* io);
