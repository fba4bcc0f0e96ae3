// What the sources in sprites/ describe, with every name looked up. assets/README.md explains how they are written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/packer/internal/statement.h"
#include "base/cell.h"

/// Pixels along each side of a cell.
constexpr int kPixelsPerCell = 2;
/// A picture that turns is drawn from the front, round to the right, to the back. The other headings are mirrored.
constexpr int kDrawnViews = 5;

/// A quarter of a cell. The four pixels of a cell that shows a glyph all carry it.
struct SpritePixel {
    uint8_t color = kTransparent;
    std::optional<uint8_t> glyph;
    uint8_t ink = kTransparent;
};

/// A picture as seen from one side.
struct SpriteView {
    int left = 0;    ///< Pixels to the right of the point where the sprite stands.
    int bottom = 0;  ///< Pixels above that point.
    int width = 0;
    int height = 0;
    bool behind = false;              ///< Goes under the parts before it rather than over them.
    std::vector<SpritePixel> pixels;  ///< Bottom row first.
};

/// One view that serves every heading, or kDrawnViews of them.
using Picture = std::vector<SpriteView>;
/// Pictures laid over one another, first to last.
using SpritePose = std::vector<Picture>;
using Animation = std::vector<SpritePose>;

struct SpriteDesign {
    std::string place;      ///< Where the sources define it.
    bool in_world = false;  ///< Stands in the scene, and so needs heights and a reflection.
    std::vector<Animation> animations;
};

Named<SpriteDesign> ReadSpriteDesigns(const std::filesystem::path& folder);
