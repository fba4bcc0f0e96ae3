// The view: an oblique projection that looks down at 30 degrees, turned by a yaw. It takes a point of the world to a
// position in samples, and keeps its height as its depth.
#pragma once

#include <array>

#include "engine/render/internal/samples.h"

/// Projected coordinates are held within this of zero, so that a few of them can be added as ints.
constexpr int kCoordinateLimit = 1 << 29;

/// Holds lanes within kCoordinateLimit. What is not a number ends up far outside every buffer.
auto ClampCoordinates(auto lanes) { return Clamp(lanes, -kCoordinateLimit, kCoordinateLimit); }

inline int FloorCoordinate(double value) { return static_cast<int>(Floor(ClampCoordinates(Double2{value}))[0]); }

/// The view measures x and y in quarters of a world unit.
constexpr int kViewUnitsPerWorldUnit = 4;

/// What the caller chose for a frame.
struct Camera {
    std::array<float, 3> pos;
    float yaw;
    float zoom;
    int w, h;                   ///< The size of the grid in cells.
    std::array<int, 2> scroll;  ///< In cells.
    float water;                ///< Already rounded by WaterLevelInRows.
    bool snap;                  ///< The offsets of the view are rounded to whole cells.
};

/// With X and Y in view units, a point lands on sample (xx X + xy Y + ox, yx X + yy Y + yz z + oy).
struct View {
    double xx, xy, ox;
    double yx, yy, yz, oy;
};

/// A cell's column and row, and a depth.
struct CellPoint {
    int x, y, z;
};

/// The four sides of the picture and the water's surface, as QueryTerrain and QueryWorld take them.
struct Frustum {
    static constexpr int kCount = 5;
    double plane[kCount][4];
};

/// Takes a position in samples and a height back to x and y in view units.
struct InverseView {
    double m[16];

    Double2 Apply(double column, double row, double height) const {
        return Double2{m[0], m[1]} * column + Double2{m[4], m[5]} * row + Double2{m[8], m[9]} * height +
               Double2{m[12], m[13]};
    }
};

/// `water` rounded down to a whole row of samples, so that a reflection meets what it mirrors without a seam.
float WaterLevelInRows(float water, float zoom);

/// The view to draw with. A `mirrored` one shows each point where the other shows its mirror image in the water.
View MakeView(const Camera& camera, bool mirrored);
Frustum MakeFrustum(const Camera& camera, bool mirrored);
/// The inverse of the unmirrored view before its offsets are rounded; all zeros when the zoom leaves it none.
InverseView MakeInverseView(const Camera& camera);

/// Where a sprite that stands at `pos` is drawn.
CellPoint ProjectToCell(const View& view, const float pos[3]);

/// How many rows of cells lie between a point at height `z` and its mirror image.
int RowsToMirrorImage(const Camera& camera, float z);
