// Sprites in the frame. They are noted while the scene is walked, and drawn over the finished cells, where each of
// their cells competes by depth with the four samples under it.
#include <algorithm>
#include <bit>
#include <cmath>

#include "base/units.h"
#include "engine/render/internal/renderer.h"
#include "engine/sprite/paint.h"
#include "engine/world/world.h"

namespace {

/// What is near is measured from this many height units above the centre of the view, in square world units.
constexpr float kEyeHeight = 3 * HEIGHT_SCALE;
constexpr float kItemReachSquared = 20;
constexpr float kCharacterReachSquared = 100;

/// The player is brought this many height units forward: less than other sprites, so what lies at its feet shows.
constexpr int kPlayerDepthBias = HEIGHT_SCALE / 4;

constexpr uint8_t kShadeGlyphs[] = {kGlyphLightShade, kGlyphMediumShade, kGlyphDarkShade};

float DistanceSquared(const Camera& camera, const float pos[3]) {
    const float dx = pos[0] - camera.pos[0];
    const float dy = pos[1] - camera.pos[1];
    const float dz = (camera.pos[2] + kEyeHeight - pos[2]) / HEIGHT_SCALE;
    return dx * dx + dy * dy + dz * dz;
}

void NoteIfNear(Renderer& renderer, Inst* inst, Item* item, const float pos[3]) {
    const float distance = DistanceSquared(renderer.camera, pos);
    if (item && distance < kItemReachSquared) renderer.items.Offer(item, distance);
    if (!item && distance < kCharacterReachSquared) renderer.chars.Offer(inst, distance);
}

/// The glyph that comes nearest to inking just some `quarters`.
uint8_t GlyphOfQuarters(int quarters) {
    switch (quarters) {
        case kLowerHalf: return kGlyphLowerHalf;
        case kUpperHalf: return kGlyphUpperHalf;
        case kLeftHalf: return kGlyphLeftHalf;
        case kRightHalf: return kGlyphRightHalf;
        default: return kShadeGlyphs[std::popcount(static_cast<unsigned>(quarters)) - 1];
    }
}

/// Moves those of `quarters` that are not in front of `depth` to it, and returns them.
int WinQuarters(SampleBlock& block, int quarters, float depth) {
    const Int4 tested = (Int4{kLowerLeft, kLowerRight, kUpperLeft, kUpperRight} & quarters) != 0;
    const Int4 won = tested & (depth >= block.height);
    block.height = Select(won, Spread(depth), block.height);
    return SignBits(won);
}

/// `target` with a sprite's cell in front of the quarters `won`. What is transparent takes the colour that was there.
AnsiCell Overlay(AnsiCell target, AnsiCell source, int won) {
    if (won != kWholeCell) {
        const int lost = kWholeCell & ~won;
        return {AverageGlyph(&source, won), AverageGlyph(&target, lost), GlyphOfQuarters(won), target.spare};
    }
    if (source.fg != kTransparent && source.bk != kTransparent) return source;
    if (source.gl == kGlyphFullBlock) return {source.fg, target.bk, kGlyphFullBlock, target.spare};
    if (IsBlankGlyph(source.gl)) return {source.bk, target.bk, kGlyphFullBlock, target.spare};

    const uint8_t behind = AverageGlyph(&target, kWholeCell);
    if (source.bk == kTransparent) return {source.fg, behind, source.gl, target.spare};
    return {behind, source.bk, source.gl, target.spare};
}

/// The player stands on the middle cell, wherever rounding would put it, so that it does not shake as it walks.
void DrawPlayer(Renderer& renderer, const Inst* player, CellGrid grid) {
    float pos[3], yaw;
    int anim, frame;
    const Sprite* const sprite = GetInstSprite(player, pos, &yaw, &anim, &frame, nullptr);
    if (!sprite) return;

    const Camera& camera = renderer.camera;
    const CellPoint standing{.x = camera.scroll[0] + grid.width / 2,
                             .y = camera.scroll[1] + grid.height / 2,
                             .z = FloorCoordinate(pos[2] + 0.5) + kPlayerDepthBias};
    const CellPoint mirrored{.x = standing.x,
                             .y = standing.y - RowsToMirrorImage(camera, pos[2]),
                             .z = FloorCoordinate(2 * camera.water - pos[2] + 0.5) - kPlayerDepthBias};
    const int angle = GetSpriteAngle(sprite, yaw - camera.yaw);
    renderer.RenderSprite(grid, sprite, false, anim, frame, angle, standing);
    renderer.RenderSprite(grid, sprite, true, anim, frame, angle, mirrored);
}

}  // namespace

void Renderer::RenderSprite(Inst* inst, Sprite* sprite, const float pos[3], float yaw, int anim, int frame,
                            const int* /*reps*/, void* cookie) {
    Renderer& renderer = *static_cast<Renderer*>(cookie);
    // The instance is asked, since a map can give a plain sprite the `anim` of an item.
    Item* const item = GetInstItem(inst, nullptr, nullptr);
    if (item) {
        if (item->purpose != Item::WORLD) return;
        anim = frame = 0;
    }

    CellPoint cell = ProjectToCell(renderer.view, pos);
    if (renderer.refl_mode)
        cell.z = FloorCoordinate(std::trunc(2 * renderer.camera.water - static_cast<float>(cell.z)));
    else
        NoteIfNear(renderer, inst, item, pos);
    renderer.sprites.push_back({.sprite = sprite,
                                .pos = cell,
                                .angle = GetSpriteAngle(sprite, yaw - renderer.camera.yaw),
                                .anim = anim,
                                .frame = frame,
                                .refl = renderer.refl_mode});
}

void Renderer::RenderSprite(CellGrid grid, const Sprite* sprite, bool refl, int anim, int frame, int angle,
                            CellPoint pos) {
    const Sprite::Frame* const art = GetSpriteFrame(sprite, anim, frame, angle, refl);
    if (!art) return;
    const int left = pos.x - art->ref[0] / 2;
    const int bottom = pos.y - art->ref[1] / 2;

    for (int y = std::max(bottom, 0); y < std::min(bottom + art->height, grid.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(left + art->width, grid.width); ++x) {
            const AnsiCell source = art->cells[(y - bottom) * art->width + (x - left)];
            const auto half_cells = static_cast<float>(art->ref[2] + 2 * source.spare);
            const float depth = half_cells * 0.5f * kSpriteCellHeight + static_cast<float>(pos.z);
            if (refl ? depth > camera.water : depth < camera.water) continue;

            const int won = WinQuarters(samples.BlockOfCell(x, y), ShownQuarters(source), depth);
            if (won) grid.At(x, y) = Overlay(grid.At(x, y), source, won);
        }
    }
}

void DrawSprites(Renderer& renderer, const Inst* player, CellGrid grid) {
    DrawPlayer(renderer, player, grid);
    for (const DeferredSprite& found : renderer.sprites)
        renderer.RenderSprite(grid, found.sprite, found.refl, found.anim, found.frame, found.angle, found.pos);
}
