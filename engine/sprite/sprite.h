// A sprite is a piece of animated character art: frames of cells for several view angles and animations and,
// optionally, a darker upside-down copy of each frame to show in water. docs/formats.md describes the files.
//
// Sprites are kept in one list in load order and shared by name: each successful LoadSprite is paired with one
// FreeSprite. All of this is for one thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/cell.h"

/// The `spare` of a sprite's cell is its height digit, 0..35, or this.
constexpr uint8_t kNoHeightDigit = 255;

struct Sprite {
    struct Frame {
        int width;
        int height;
        /// The point that stands on the ground, in half cells: from the left edge, from the bottom edge, and in depth.
        int ref[3];
        std::vector<AnsiCell> cells;  ///< Bottom row first. A colour may be kTransparent.
    };

    struct Anim {
        int length;                  ///< Frames per angle and projection.
        std::vector<int> frame_idx;  ///< Atlas index at [(projection * angles + angle) * length + frame].
    };

    int refs = 1;
    float box[6] = {};  ///< xmin, xmax, ymin, ymax, zmin, zmax around the reference point, in the units of the scene.
    int projs = 1;      ///< 2 when there are reflection frames, else 1.
    int anims = 0;      ///< Entries of `anim`, 1..16.
    int frames = 0;     ///< Entries of `atlas`.
    int angles = 0;     ///< At least 1.
    std::vector<Frame> atlas;
    std::vector<Anim> anim;

    Sprite* next = nullptr;
    Sprite* prev = nullptr;
    std::optional<std::string> name;
    void* cookie = nullptr;
};

/// Returns the listed sprite called `name` with one more reference, or else reads `path` and lists the result. A
/// `detached` sprite is always read and never listed. Null when the file is missing or is no sprite file.
///
/// `recolor` is null, or a count followed by that many substitutions {from r, g, b, to r, g, b}, applied in order.
Sprite* LoadSprite(const char* path, const char* name, const uint8_t* recolor = nullptr, bool detached = false);
/// A detached sprite called "player".
Sprite* LoadPlayer(const char* path);
/// A detached, nameless sprite from the bytes of a sprite file, or null.
Sprite* DecodeSprite(std::span<const uint8_t> file, const uint8_t* recolor = nullptr);
/// Drops one reference, and with the last one the sprite.
void FreeSprite(Sprite* spr);

Sprite* GetFirstSprite();
Sprite* GetNextSprite(const Sprite* sprite);
Sprite* GetPrevSprite(const Sprite* sprite);
/// The first listed sprite of that name, or null. It gains no reference.
Sprite* FindSprite(std::string_view name);

/// Fills the `size` bytes of `buf` with as much of the name as fits, always terminated. Returns the size that the
/// whole name needs, or 0 for a null sprite.
int GetSpriteName(const Sprite* sprite, char* buf, int size);

/// A place for the caller's own data. A null sprite takes and gives nothing.
void SetSpriteCookie(Sprite* sprite, void* cookie);
void* GetSpriteCookie(const Sprite* sprite);

/// One frame of an animation (`projection` 1 is its reflection), or null when the sprite is null or has no such frame.
const Sprite::Frame* GetSpriteFrame(const Sprite* sprite, int anim, int frame, int angle = 0, int projection = 0);
/// The view angle, 0..angles-1, that shows the sprite turned by `degrees`: its own heading less the view's.
int GetSpriteAngle(const Sprite* sprite, double degrees);
