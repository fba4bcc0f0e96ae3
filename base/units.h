// The measures that the scene, the physics, the renderer and the editor have in common.
//
// x and y count in world units and z in height units. Headings are in degrees.
#pragma once

#include <cstdint>
#include <numbers>

/// Time stamps count in microseconds.
constexpr uint64_t kUsPerMs = 1000;

/// Height units in a world unit.
constexpr int HEIGHT_SCALE = 16;
/// Height units in one grey level of an image of heights.
constexpr int kHeightPerGrey = 4;

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

/// The game's view looks down by 30 degrees, which shortens distances by the sine and heights by the cosine.
constexpr double kSinTilt = 0.5;
constexpr double kCosTilt = 0.8660254037844387;

/// The size of a sprite's cell, which is square in that view: world units across and height units up.
constexpr float kSpriteCellWidth = 2.0f / 3;
constexpr float kSpriteCellHeight = 2.0 / 3 / kCosTilt * HEIGHT_SCALE;
