// The view's orthographic camera: the wheel zooms it, the right button orbits it and the middle button pans it.
//
// x and y are world units and z is height units.
#pragma once

#include <optional>

#include "base/transform.h"
#include "editor/tools/input.h"

struct Editor;

constexpr float kMinPitch = 30;  ///< Degrees.
constexpr float kMaxPitch = 90;  ///< Degrees: straight down.
/// Pixels to a world unit. The wheel goes far beyond the slider, but stops while the arithmetic still holds.
constexpr float kMinZoom = 0.01f;
constexpr float kMaxZoom = 10'000;

/// A place on the ground plane, or a step across it.
struct GroundPoint {
    double x = 0, y = 0;
};

/// The drags that are moving the camera, each with the place of the pointer at its last step.
struct CameraDrag {
    std::optional<Pixel> spinning;
    std::optional<Pixel> panning;
    GroundPoint panned_to;  ///< The target, more finely than `pos_x` and `pos_y` hold it.
};

/// The line of sight through a pixel. It starts below all ground and points down.
struct PickRay {
    double origin[3];
    double dir[3];
};

/// Zooms, orbits and pans as the mouse asks, unless the UI has it. Leaves the camera within the limits above.
void MoveCamera(Editor& editor, const ViewInput& input);
/// One frame's turn of the view while `spin_anim` is on.
void SpinCamera(const Editor& editor);

/// From the world to clip space, with the target in the middle and heights 0..65535 at depths -1..1.
Matrix ViewMatrix(const Editor& editor, int width, int height);
/// The way across level ground from what lies under one pixel to what lies under another.
GroundPoint GroundMotion(const Editor& editor, Pixel from, Pixel to);
/// `tm` is the view matrix for the size in `input`.
PickRay RayThroughPointer(const Matrix& tm, const ViewInput& input);
