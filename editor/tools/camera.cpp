/*
 * Turns mouse drags and wheel steps into the camera's yaw, pitch, zoom and target, and those into
 * the view matrix and the pick ray. The state is partly global, the yaw and the target, and partly
 * in the editor, the pitch, the zoom and the drags. MoveCamera should run before ViewMatrix in a
 * frame, as it also brings the zoom and pitch into range. GroundMotion and RayThroughPointer go
 * the opposite way, from pixels back to the world.
 */
#include "editor/tools/camera.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/assertion.h"
#include "base/matrix.h"
#include "editor/tools/editor.h"

namespace {

constexpr double kZoomPerWheelStep = 1.1;
// A drag of 900 pixels makes a quarter turn.
constexpr double kOrbitDegreesPerPixel = 0.1;
constexpr double kSpinDegreesPerFrame = 0.1;
/// World units. No terrain lies further out.
constexpr double kMaxTarget = double{kMaxPatchCoordinate} * VISUAL_CELLS;

/// The pick ray starts at this depth, just below height 0, and its direction is one step further.
constexpr double kRayDepth = -1.1;
constexpr double kRayStep = -0.1;

struct Angle {
    explicit Angle(double degrees)
        : sin(std::sin(degrees * kRadiansPerDegree)), cos(std::cos(degrees * kRadiansPerDegree)) {}

    double sin, cos;
};

/// Leaves the yaw in -180..180.
void Turn(double degrees) { rot_yaw = static_cast<float>(std::remainder(rot_yaw + degrees, kFullTurnDegrees)); }

void Tilt(Editor& editor, double degrees) {
    editor.rot_pitch = static_cast<float>(std::clamp<double>(editor.rot_pitch + degrees, kMinPitch, kMaxPitch));
}

void Zoom(Editor& editor, double wheel_steps) {
    // The old zoom is clamped first because it may have been set out of range. From twice
    // kMaxZoom, one step back then gives kMaxZoom / 1.1 and not kMaxZoom again.
    const double zoom = std::clamp(editor.font_size, kMinZoom, kMaxZoom) * std::pow(kZoomPerWheelStep, wheel_steps);
    editor.font_size = static_cast<float>(std::clamp<double>(zoom, kMinZoom, kMaxZoom));
}

void Orbit(Editor& editor, Pixel to) {
    // The first frame of a drag has no earlier point, so it just remembers this one and the view
    // does not jump.
    const auto from = std::exchange(editor.camera_drag.spinning, to);
    if (!from) return;
    Turn((static_cast<double>(from->x) - to.x) * kOrbitDegreesPerPixel);
    Tilt(editor, (static_cast<double>(to.y) - from->y) * kOrbitDegreesPerPixel);
}

void Pan(Editor& editor, Pixel to) {
    // The target is kept in double precision during the drag. Near 100000 a float moves in steps
    // of about 0.008, and small motions added to pos_x itself would be lost or rounded.
    GroundPoint& target = editor.camera_drag.panned_to;
    const auto from = std::exchange(editor.camera_drag.panning, to);
    if (!from) {
        target = {pos_x, pos_y};
        return;
    }
    const GroundPoint motion = GroundMotion(editor, *from, to);
    // The target moves against the pointer, so that the ground seems to stick to it.
    target.x = std::clamp(target.x - motion.x, -kMaxTarget, kMaxTarget);
    target.y = std::clamp(target.y - motion.y, -kMaxTarget, kMaxTarget);
    pos_x = static_cast<float>(target.x);
    pos_y = static_cast<float>(target.y);
}

/// A minimised window may have no pixels at all.
double HalfOf(int pixels) { return std::max(pixels, 1) / 2.0; }

}  // namespace

void MoveCamera(Editor& editor, const ViewInput& input) {
    const Pointer& pointer = input.pointer;
    // Released buttons end their drags even while the interface has the mouse; otherwise the next
    // press would go on from the old point.
    if (!pointer.right) editor.camera_drag.spinning.reset();
    if (!pointer.middle) editor.camera_drag.panning.reset();

    // A zoom or tilt by nothing still brings what the panels have set into its range.
    const float wheel_steps = std::exchange(editor.mouse.zoom_wheel, 0);
    // Steps made over the interface are dropped, as the counter was emptied above.
    Zoom(editor, input.ui_wants_mouse ? 0 : wheel_steps);
    Tilt(editor, 0);
    if (input.ui_wants_mouse) return;

    if (pointer.right) Orbit(editor, pointer.at);
    if (pointer.middle) Pan(editor, pointer.at);
}

void SpinCamera(const Editor& editor) {
    if (editor.spin_anim) Turn(kSpinDegreesPerFrame);
}

Matrix ViewMatrix(const Editor& editor, int width, int height) {
    const Angle yaw(rot_yaw), pitch(editor.rot_pitch);
    // In a window 800 pixels wide, at a font size of 10, one world unit is 10 / 400 = 0.025 of the
    // half width, so the edge is 40 units from the target.
    const Vec3 right = Vec3{yaw.cos, yaw.sin, 0} / (HalfOf(width) / editor.font_size);
    const Vec3 up =
        Vec3{-yaw.sin * pitch.sin, yaw.cos * pitch.sin, pitch.cos / HEIGHT_SCALE} / (HalfOf(height) / editor.font_size);
    // The target lands in the middle of the window. Depth ignores it and the pitch: height 0 gives
    // -1 and 65535 gives 1.
    const Vec3 target = {pos_x, pos_y, pos_z};
    // clang-format off
    return {right.x,             up.x,             0,                0,
            right.y,             up.y,             0,                0,
            0,                   up.z,             2.0 / UINT16_MAX, 0,
            -Dot(right, target), -Dot(up, target), -1,               1};
    // clang-format on
}

GroundPoint GroundMotion(const Editor& editor, Pixel from, Pixel to) {
    const Angle yaw(rot_yaw), pitch(editor.rot_pitch);
    const double rightwards = (static_cast<double>(to.x) - from.x) / editor.font_size;
    // Level ground looks shorter by the sine of the pitch. At 30 degrees and a font size of 10, 10
    // pixels down the window are 2 units towards the viewer. The pitch must not be 0.
    const double nearer = (static_cast<double>(to.y) - from.y) / pitch.sin / editor.font_size;
    return {yaw.cos * rightwards + yaw.sin * nearer, yaw.sin * rightwards - yaw.cos * nearer};
}

PickRay RayThroughPointer(const Matrix& tm, const ViewInput& input) {
    Matrix inverse;
    // At a pitch of 0 the ground shrinks to a line and the matrix has no inverse.
    const bool inverted = Invert(tm.data(), inverse.data());
    ASSERT(inverted);

    const Pixel at = input.pointer.at;
    // In a window of 800 x 600 the pointer at (200, 150) gives (-0.5, 0.5), as y runs down in
    // pixels and up here. The depth of -1.1 is a height of about -3277.
    const double start[4] = {at.x / HalfOf(input.width) - 1, 1 - at.y / HalfOf(input.height), kRayDepth, 1};
    // The last element is 0, so the direction is not shifted by the target. The matrix has no
    // perspective, so neither result needs a division.
    const double step[4] = {0, 0, kRayStep, 0};
    double origin[4], dir[4];
    Product(inverse.data(), start, origin);
    Product(inverse.data(), step, dir);
    return {{origin[0], origin[1], origin[2]}, {dir[0], dir[1], dir[2]}};
}
