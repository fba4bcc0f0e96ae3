// The terrain's brushes. Each call is one stamp at a point of the ground, and one group of the journal; a stamp that
// reaches no patch, or is too weak to move a sample, records nothing.
#pragma once

#include <optional>
#include <vector>

#include "editor/tools/camera.h"
#include "engine/terrain/terrain.h"

/// Its weight falls from 1 at the centre to 0 at the rim, as the square of a cosine bell.
struct HeightBrush {
    GroundPoint centre;
    double radius;             ///< World units, above zero.
    double alpha;              ///< Strength, -0.5..0.5.
    std::optional<int> limit;  ///< A height that sculpting does not cross. Blurring ignores it.
};

/// The working space of the blurring brush, kept so that a stroke allocates it once.
struct Gather {
    /// The index in `patch` of the patch whose low corner is at world (x, y), which must lie on the grid.
    int GetPatchIdx(int x, int y) const;

    double x0 = 0, y0 = 0;      ///< The low corner of the grid, in world units.
    int size = 0;               ///< Patches along a side.
    int count = 0;              ///< Patches found.
    std::vector<int> pass1;     ///< The samples smoothed along their rows,
    std::vector<int> pass2;     ///< and then along their columns.
    std::vector<Patch*> patch;  ///< Row by row; null where there is none.
};

/// Which side of the probe's height a material stamp paints.
enum class PaintSide { kBelow = -1, kBoth = 0, kAbove = 1 };

struct MatIDStamp {
    PaintSide mode;
    double probe;   ///< Height units.
    double radius;  ///< World units. A cell is painted when its low corner lies within.
    GroundPoint centre;
    uint16_t mask;  ///< The field of a visual cell to paint: kVisualMaterialMask or kVisualElevatedBit.
    uint16_t bits;  ///< Its new value, within `mask`.

    /// The query's callback; `cookie` is the stamp.
    static void SetMatCB(Patch* patch, int x, int y, int edges, void* cookie);
};

/// Raises the centre by `alpha` x `radius` world units.
void SculptStamp(Terrain* terrain, HeightBrush brush);
/// Pulls the heights towards a smoothed copy of themselves or, with a negative `alpha`, pushes them away from it.
void BlurStamp(Terrain* terrain, const HeightBrush& brush, Gather& gather);
void MaterialStamp(Terrain* terrain, MatIDStamp stamp);
