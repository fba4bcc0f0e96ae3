#include "engine/physics/physics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "base/numeric.h"
#include "base/units.h"
#include "engine/physics/internal/collision.h"
#include "engine/terrain/terrain.h"

/// All in double precision: in single, the body sinks through jagged ground and loses its footing far from the origin.
struct Physics {
    Obstacles obstacles;
    uint64_t stamp;  ///< Of the last step, in microseconds.
    Vec3 pos;
    Vec3 vel;  ///< Per tick: xy_speed world units along x and y, height units along z.
    double dir;
    double yaw;
    double yaw_vel = 0;
    double slope = 0;  ///< How steeply the last step climbed, in radians.
    int walk_counter = -1;
};

namespace {

/// Microseconds in a step. They are fixed so that a jump is equally high at any frame rate.
constexpr uint64_t interval = 15'000;
/// After a longer pause the body does not try to catch up.
constexpr uint64_t kMaxPauseUs = 500'000;
/// The length of a step in ticks of 1/60 s, which is what every rate below counts in.
constexpr double kStepTicks = 0.9;

/// Height units above the ground at which a new body appears.
constexpr double kDropHeight = 200;

/// World units per tick in one unit of horizontal velocity.
constexpr double xy_speed = 0.13;
/// The share of a walking speed that is left after a tick.
constexpr double kWalkDamping = 0.9;
/// A weaker force is no force.
constexpr double kMinForce = 0.01;
/// Squares of the top speed on land and in water as deep as the body is high.
constexpr double kLandSpeedSquared = 27;
constexpr double kWadingSpeedSquared = 10;
/// What `walk_counter` gains in a step for each unit of speed.
constexpr double kWalkCountsPerSpeed = 64;
/// Climbs count this many times steeper than they are when they weaken the walking force.
constexpr double kSlopeExaggeration = 4;
constexpr double kJumpSpeed = 10;

constexpr double kMaxYawVel = 10;
/// Degrees per tick in one unit of `yaw_vel`.
constexpr double kYawSpeed = 0.5;
/// The share of a turning speed that is left after a tick.
constexpr double kYawDamping = 0.81;

/// The share of its height to which a floating body is submerged, and by how much the waves change that.
constexpr double kDraught = 0.78;
constexpr double kSwellAtRest = 0.05;
constexpr double kSwellWalking = 0.1;
/// A wave passes in 2048 beats of 1024 microseconds.
constexpr uint64_t kWaveBeatUs = 1024;
constexpr uint64_t kWaveBeats = 2048;
/// The shares of its speed that a body under water loses in a tick.
constexpr double kWaterDragXY = 0.5;
constexpr double kWaterDragZ = 0.1;

/// A body that is left alone on the ground and is no faster than this stays put, so that it does not creep down slopes.
constexpr double kRestingSpeedXY = 0.1;
constexpr double kRestingSpeedZ = 1.6;

void Turn(Physics& body, const PhysicsIO& io) {
    if (io.torque >= kTorqueSetsYaw) {
        body.yaw = io.yaw;
        body.yaw_vel = 0;
        return;
    }
    body.yaw_vel = std::clamp(body.yaw_vel + io.torque * kStepTicks, -kMaxYawVel, kMaxYawVel);
    if (std::abs(body.yaw_vel) < 1 && io.torque == 0) body.yaw_vel = 0;
    body.yaw += kStepTicks * kYawSpeed * body.yaw_vel;
    body.yaw_vel *= std::pow(kYawDamping, kStepTicks);
}

/// How hard the player walks: 0, or from kMinForce to 1.
double WalkingEffort(const PhysicsIO& io) {
    const double force = Length({io.x_force, io.y_force, 0});
    return force >= kMinForce ? std::min(force, 1.0) : 0;
}

void Push(Physics& body, const PhysicsIO& io) {
    const double x = io.x_force, y = io.y_force;
    body.dir = body.yaw + std::atan2(y, x) / kRadiansPerDegree + 90;

    const double gain = std::cos(body.slope) * kStepTicks;
    const double cos_yaw = std::cos(body.yaw * kRadiansPerDegree), sin_yaw = std::sin(body.yaw * kRadiansPerDegree);
    body.vel.x += (cos_yaw * x - sin_yaw * y) * gain;
    body.vel.y += (sin_yaw * x + cos_yaw * y) * gain;
}

double HorizontalSpeed(const Physics& body) { return Length({body.vel.x, body.vel.y, 0}); }

void ScaleHorizontalSpeed(Physics& body, double factor) {
    body.vel.x *= factor;
    body.vel.y *= factor;
}

/// `depth` is how far the feet are under water, in body heights.
void LimitPace(Physics& body, double effort, double depth) {
    double speed = HorizontalSpeed(body);
    if (speed < 1 && effort == 0) {
        body.vel.x = body.vel.y = 0;
        body.walk_counter = -1;
        return;
    }
    const double water_allows = kLandSpeedSquared - depth * (kLandSpeedSquared - kWadingSpeedSquared);
    const double effort_allows = kLandSpeedSquared * effort * effort * effort;
    const double top_speed = std::sqrt(std::min(std::max(water_allows, kWadingSpeedSquared), effort_allows));
    if (speed > top_speed) {
        ScaleHorizontalSpeed(body, top_speed / speed);
        speed = top_speed;
    }
    const int64_t counted = int64_t{std::max(body.walk_counter, 0)} + Saturate(kWalkCountsPerSpeed * speed);
    body.walk_counter = static_cast<int>(counted & INT_MAX);
    ScaleHorizontalSpeed(body, std::pow(kWalkDamping, kStepTicks));
}

/// One force pulls the body towards its floating depth. Its limit downwards, reached in the air, is gravity.
void FloatOrFall(Physics& body, bool walking, double depth) {
    const double phase = 2 * std::numbers::pi * static_cast<double>(body.stamp / kWaveBeatUs % kWaveBeats) / kWaveBeats;
    const double draught = kDraught + std::sin(phase) * (walking ? kSwellWalking : kSwellAtRest);
    body.vel.z += kStepTicks * std::clamp((depth - draught) / (2 * draught), -draught, 1 - draught);
}

void DragInWater(Physics& body, double depth) {
    const double submerged = std::clamp(depth, 0.0, 1.0);
    ScaleHorizontalSpeed(body, std::pow(1 - kWaterDragXY * submerged, kStepTicks));
    body.vel.z *= std::pow(1 - kWaterDragZ * submerged, kStepTicks);
}

bool IsNearlyAtRest(const Vec3& vel) {
    return std::abs(vel.x) <= kRestingSpeedXY && std::abs(vel.y) <= kRestingSpeedXY &&
           std::abs(vel.z) <= kRestingSpeedZ;
}

/// Moves the body as far as it gets, and leaves it with the velocity that it really had. True on the ground.
bool Move(Physics& body, bool walking) {
    constexpr double kStepXY = xy_speed * kStepTicks;
    const Vec3 wanted = {body.vel.x * kStepXY, body.vel.y * kStepXY, body.vel.z * kStepTicks};
    const Slide slide = SlideBody(body.obstacles, body.pos, wanted);

    const Vec3 moved = slide.feet - body.pos;
    body.vel = {moved.x / kStepXY, moved.y / kStepXY, moved.z / kStepTicks};
    const double climb = std::max(0.0, body.vel.z) / HEIGHT_SCALE;
    body.slope = std::atan2(climb * kSlopeExaggeration, xy_speed * HorizontalSpeed(body));

    if (!walking && slide.grounded && IsNearlyAtRest(body.vel))
        body.vel = {};
    else
        body.pos = slide.feet;
    return slide.grounded;
}

void Step(Physics& body, PhysicsIO& io) {
    const double effort = WalkingEffort(io);
    const bool walking = effort > 0;
    const double depth = (io.water - body.pos.z) / world_height;

    body.stamp += interval;
    Turn(body, io);
    if (walking) Push(body, io);
    LimitPace(body, effort, depth);
    FloatOrFall(body, walking, depth);
    DragInWater(body, depth);
    const bool grounded = Move(body, walking);
    if (grounded && io.jump) {
        body.vel.z += kJumpSpeed;
        io.jump = false;
    }
}

}  // namespace

Physics* CreatePhysics(const Terrain* terrain, const World* world, const float pos[3], float dir, float yaw,
                       uint64_t stamp) {
    Vec3 feet = LoadVec3(pos);
    const double below[3] = {feet.x, feet.y, -1}, down[3] = {0, 0, -1};
    double ground[3];
    if (HitTerrain(terrain, below, down, ground)) feet.z = ground[2] + kDropHeight;
    return new Physics{.obstacles = {terrain, world}, .stamp = stamp, .pos = feet, .dir = dir, .yaw = yaw};
}

void DeletePhysics(Physics* physics) { delete physics; }

void SetPhysicsPos(Physics* physics, const float pos[3], const float vel[3]) {
    if (pos) physics->pos = LoadVec3(pos);
    if (vel) physics->vel = LoadVec3(vel);
}

void SetPhysicsYaw(Physics* physics, float yaw, float yaw_vel) {
    physics->yaw = yaw;
    physics->yaw_vel = yaw_vel;
}

int Animate(Physics* physics, uint64_t now, PhysicsIO* io) {
    if (now - physics->stamp > kMaxPauseUs) physics->stamp = now;
    int steps = 0;
    for (; now - physics->stamp >= interval; ++steps) Step(*physics, *io);

    StoreVec3(physics->pos, io->pos);
    io->yaw = static_cast<float>(physics->yaw);
    io->dir = static_cast<float>(physics->dir);
    io->walk_counter = physics->walk_counter;
    return steps;
}
