#include "engine/render/internal/view.h"

#include <cmath>
#include <numbers>

#include "base/matrix.h"
#include "base/units.h"

namespace {

/// At zoom 1 a world unit is three samples wide.
constexpr double kSamplesPerViewUnit = 0.75;

/// The highest height there is; the clip planes are stated with heights scaled from 0..this to -1..1.
constexpr double kTopHeight = 65535;

/// A sprite is brought this many height units forward, so that the ground does not hide its feet.
constexpr int kSpriteDepthBias = HEIGHT_SCALE / 2;

double Scale(float zoom) { return zoom * kSamplesPerViewUnit; }

/// The view without offsets.
View MakeAxes(const Camera& camera, bool mirrored) {
    const double scale = Scale(camera.zoom);
    const double angle = camera.yaw * std::numbers::pi / 180;  // kRadiansPerDegree would round differently.
    const double xx = scale * std::cos(angle);
    const double xy = scale * std::sin(angle);
    const double yz = scale * (kCosTilt * kViewUnitsPerWorldUnit / HEIGHT_SCALE);
    return {.xx = xx, .xy = xy, .yx = -kSinTilt * xy, .yy = kSinTilt * xx, .yz = mirrored ? -yz : yz};
}

/// Where `axes` put the centre of the view, in samples.
std::array<double, 2> ProjectCentre(const View& axes, const Camera& camera, bool mirrored) {
    const double x = double{camera.pos[0]} * kViewUnitsPerWorldUnit;
    const double y = double{camera.pos[1]} * kViewUnitsPerWorldUnit;
    const double z = mirrored ? 2 * camera.water - camera.pos[2] : camera.pos[2];
    return {axes.xx * x + axes.xy * y, axes.yx * x + axes.yy * y + axes.yz * z};
}

double HalfBuffer(int cells) { return SampleBuffer::SamplesFor(cells) / 2.0; }

View MakeUnroundedView(const Camera& camera, bool mirrored) {
    View view = MakeAxes(camera, mirrored);
    const auto [x, y] = ProjectCentre(view, camera, mirrored);
    view.ox = HalfBuffer(camera.w) - x + 2.0 * camera.scroll[0];
    view.oy = HalfBuffer(camera.h) - y + 2.0 * camera.scroll[1];
    return view;
}

double FloorToEven(double value) { return 2 * std::floor(value / 2); }

}  // namespace

float WaterLevelInRows(float water, float zoom) {
    const auto row = static_cast<float>(HEIGHT_SCALE / (kViewUnitsPerWorldUnit * Scale(zoom) * kCosTilt));
    return std::floor(water / row) * row;
}

View MakeView(const Camera& camera, bool mirrored) {
    View view = MakeUnroundedView(camera, mirrored);
    if (camera.snap) {
        view.ox = FloorToEven(view.ox + 0.5);
        view.oy = FloorToEven(view.oy + 1.0);
    } else {
        view.oy += 0.5;
    }
    return view;
}

Frustum MakeFrustum(const Camera& camera, bool mirrored) {
    const View axes = MakeAxes(camera, mirrored);
    const auto [centre_x, centre_y] = ProjectCentre(axes, camera, mirrored);
    const double half_w = HalfBuffer(camera.w);
    const double half_h = HalfBuffer(camera.h);
    const double shift_x = -centre_x / half_w + 2.0 * camera.scroll[0] / camera.w;
    const double shift_y = -centre_y / half_h + 2.0 * camera.scroll[1] / camera.h;
    const double up = mirrored ? -1 : 1;
    constexpr double kUnit = kViewUnitsPerWorldUnit;

    // clang-format off
    const double to_unit_cube[16] = {
        axes.xx * kUnit / half_w, axes.yx * kUnit / half_h, 0,                   0,
        axes.xy * kUnit / half_w, axes.yy * kUnit / half_h, 0,                   0,
        0,                        axes.yz / half_h,         up * 2 / kTopHeight, 0,
        shift_x,                  shift_y,                  -up,                 1,
    };
    // clang-format on

    // What lies just under the water is still drawn, but only what stands clear of it is mirrored.
    const double lowest = camera.water - up;
    const double in_unit_cube[Frustum::kCount][4] = {
        {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, up, 1 - 2 * lowest / kTopHeight},
    };

    Frustum planes;
    for (int i = 0; i < Frustum::kCount; ++i) TransposeProduct(to_unit_cube, in_unit_cube[i], planes.plane[i]);
    return planes;
}

InverseView MakeInverseView(const Camera& camera) {
    const View view = MakeUnroundedView(camera, false);
    // clang-format off
    const double matrix[16] = {
        view.xx, view.yx, 0, 0,
        view.xy, view.yy, 0, 0,
        0,       view.yz, 1, 0,
        view.ox, view.oy, 0, 1,
    };
    // clang-format on
    InverseView inverse{};
    Invert(matrix, inverse.m);
    return inverse;
}

CellPoint ProjectToCell(const View& view, const float pos[3]) {
    const double x = pos[0] * kViewUnitsPerWorldUnit;
    const double y = pos[1] * kViewUnitsPerWorldUnit;
    const double z = pos[2];
    const int column = FloorCoordinate(view.xx * x + view.xy * y + 0.5 + view.ox);
    const int row = FloorCoordinate(view.yx * x + view.yy * y + view.yz * z + 0.5 + view.oy);
    return {(column - 1) >> 1, (row - 1) >> 1, FloorCoordinate(z + 0.5) + kSpriteDepthBias};
}

int RowsToMirrorImage(const Camera& camera, float z) {
    const double dy_dz = MakeAxes(camera, false).yz / 2;  // Rows of cells to a height unit.
    return FloorCoordinate(dy_dz * 2 * (z - camera.water) + 0.5);
}
