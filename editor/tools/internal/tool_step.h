// What the files behind StepView share. Private to this folder.
#pragma once

#include <optional>

#include "editor/tools/view.h"

/// One frame as a tool sees it: the editor and the input that it reads, and the previews that it fills in.
struct ToolStep {
    Editor& editor;
    const ViewInput& input;
    ViewFrame& frame;
};

/// What lies under the pointer.
struct Aim {
    PickRay ray;
    Patch* patch;  ///< Null where there is no ground.
    Vec3 point;    ///< On the ground, or else the ray's origin.
    Vec3 normal;   ///< Of the ground: of length 1, with all three axes in world units.
};

/// The patch that holds `point`, unless that is beyond the reach of a terrain.
std::optional<PatchPlace> PlaceOf(GroundPoint point);

// strokes.cpp

/// The tools that work with a brush: they show it or, at a press, begin a stroke.
void UseSculptBrush(const ToolStep& step, GroundPoint point);
void UsePaintBrush(const ToolStep& step, GroundPoint point);
void BeginPatchDrag(const ToolStep& step, Creating creating, GroundPoint point);
/// Follows the pointer to `to`, and ends the stroke if the button is up.
void ContinueStroke(const ToolStep& step, Pixel to);

// placing.cpp

void UseMeshTool(const ToolStep& step, const Aim& aim);
void UseSpriteOrItemTool(const ToolStep& step, const Aim& aim);
/// Lays down a template, which is journaled and saved, and a live copy for the game windows, which is neither.
void PlaceItem(const ItemProto* proto, int count, const float pos[3], float yaw);
