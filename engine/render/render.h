// The software renderer: draws the terrain, the world's meshes, sprites and items, the water with its reflections and
// the player's shadow into a grid of character cells.
//
// The view looks down at a fixed tilt, turned by a yaw and centred on a position. Positions mix units as everywhere in
// the scene: x and y in world units, z in height units. A frame is drawn into 2 x 2 samples per cell, once as it is
// and once mirrored in the water; the samples are turned into cells, and the sprites go on top, tested against the
// samples' depths.
//
//     Renderer* renderer = CreateRenderer(now_us);
//     Render(renderer, now_us, terrain, world, water, 1, yaw, pos, light, w, h, cells, player_inst, scroll);
//     Item** within_reach = GetNearbyItems(renderer);
//     DeleteRenderer(renderer);
//
// The same inputs give the same cells on every machine. A frame allocates only when the grid changes its size or more
// is in view than ever before. No value, however wild, makes a frame read or write out of bounds. One thread at a time.
//
// A frame's work on meshes is bounded whatever the map: once it has spent about 33 million vertices, faces and scanned
// cells on them, hundreds of times what a crowded scene needs, the remaining meshes are left out of that frame.
#pragma once

#include <cstdint>

struct AnsiCell;
struct Inst;
struct Item;
struct Renderer;
struct Terrain;
struct World;

/// The most entries of the lists of GetNearbyItems and GetNearbyCharacters.
constexpr int kMaxNearbyItems = 9;
constexpr int kMaxNearbyCharacters = 3;

/// A debugging aid: set it to a cell's column and row and stop a debugger where the next frame resets it to {-1, -1},
/// just before that cell is made from its samples.
extern int render_break_point[2];

/// `stamp` is the time in microseconds from which the water's shimmer is counted.
Renderer* CreateRenderer(uint64_t stamp);
void DeleteRenderer(Renderer* renderer);

/// Draws one frame into all `w` x `h` cells of `out`, row 0 at the bottom. The materials come from GetMaterialArr().
///
/// - `terrain`, `world`: either may be null.
/// - `water`: the water level in height units; it is drawn rounded down to a whole row of samples.
/// - `zoom`: at 1 a world unit is one and a half cells wide. Sprites keep their size.
/// - `yaw`, `pos`: the view's heading in degrees and its centre. While only `pos` changes, the picture moves in whole
///   cells, so that it does not flicker.
/// - `light`: the direction towards the light (used as it is, not normalised) and the ambient share, 0..1.
/// - `player`: a sprite instance that is drawn at the view's centre, or null. It is visible afterwards.
/// - `scroll`: shifts the picture right and up, in cells.
void Render(Renderer* renderer, uint64_t stamp, Terrain* terrain, World* world, float water, float zoom, float yaw,
            const float pos[3], const float light[4], int w, int h, AnsiCell* out, Inst* player, const int scroll[2]);

/// The cell column, cell row and depth at which the last frame shows `pos`. The cell may lie outside the grid, but
/// never so far that adding a grid's size to it could overflow.
void ProjectCoords(Renderer* renderer, const float pos[3], int out[3]);

/// The items that the last frame saw within reach of its centre, nearest first, ended by null. The list lasts until
/// the next frame.
Item** GetNearbyItems(Renderer* renderer);

/// The same for the sprite instances near the centre, the player excepted.
Inst** GetNearbyCharacters(Renderer* renderer);
