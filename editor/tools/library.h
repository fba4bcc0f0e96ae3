// What the editor finds in the data folders: meshes and sprites, each with the settings by which it is placed, and
// palettes. Folders are read in the order of their names; what is missing or does not load is skipped silently.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/image/image.h"

struct Mesh;
struct Sprite;
struct World;

/// How a mesh is placed. Each `Rand` spreads the value before it; angles are degrees.
struct MeshCookie {
    float ScaleValue[3] = {};  ///< Exponents of 2 along x, y and z.
    float ScaleRand[3] = {};   ///< The most that is added to or taken from each.
    float RotateLocZValue = 0;
    float RotateLocZRand = 0;     ///< 1 is a whole turn wide.
    float RotateXYValue[2] = {};  ///< The tilt: its direction is the axis, and its length the angle.
    float RotateXYRand[2] = {};   ///< 1 is 180 degrees either way.
    float RotateAlign = 0;        ///< 0..1: how far the mesh leans to the ground's normal.
};

/// How a sprite is placed.
struct SpriteCookie {
    float yaw = 0;  ///< Degrees.
    int anim = 0;
    int frame = 0;                 ///< The still frame.
    std::array<int, 4> reps = {};  ///< How long it rests on the first frame, plays, rests on the last, and plays back.
    bool rand_anim = false;
    bool rand_frame = false;
    bool rand_yaw = false;
};

/// Null for null, and for what the scans below have not seen.
MeshCookie* CookieOf(const Mesh* mesh);
SpriteCookie* CookieOf(const Sprite* sprite);

/// Loads the files of `folder` whose names no mesh of `world` has, and gives every mesh a cookie.
void MeshScan(World* world, const std::string& folder);
void FreeMeshCookies(World* world);

/// Loads the files of `folder`, and gives every listed sprite a cookie.
void SpriteScan(const std::string& folder);
/// Call it before the sprites are freed.
void FreeSpriteCookies();

constexpr int kPaletteCount = 256;
constexpr int kPaletteSide = 16;  ///< Swatches along the side of a palette's image.

struct MyPalette {
    std::array<uint8_t, kPaletteSide * kPaletteSide * 3> rgb;  ///< Red, green and blue of each entry.

    /// A vykLoadImage callback that takes the middle of each swatch into the palette at `cookie`.
    static void Load(void* cookie, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                     const void* palette);
};

/// Overwrites `palettes`, from the first, with the images of `folder`. Returns how many.
int PaletteScan(std::span<MyPalette> palettes, const std::string& folder);
