// A stroke lasts from a press of the left button to its release: sculpting, painting, or a drag that adds or removes
// patches. It is one action of the journal, whose group stays open meanwhile. view.h begins and continues strokes.
#pragma once

#include "editor/tools/camera.h"
#include "editor/tools/input.h"

enum class Painting { kNone, kSculpt, kMaterialId, kMaterialElev };
enum class Creating { kRemove = -1, kNone = 0, kAdd = 1 };

struct Stroke {
    Painting painting = Painting::kNone;
    Creating creating = Creating::kNone;
    Pixel pixel;            ///< The pointer at the last step.
    GroundPoint point;      ///< The ground that it stood for.
    double paint_dist = 0;  ///< World units sculpted along since the last stamp.

    bool IsRunning() const { return painting != Painting::kNone || creating != Creating::kNone; }
};

/// Ends the stroke where it is, if one is running.
void EndStroke(Stroke& stroke);
