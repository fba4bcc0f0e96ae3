/*
 * Checks how sprites reach the grid: how one cell merges with what is under it, which frame a yaw
 * picks, where the player and its reflection stand, and which items and characters are listed as
 * near. Most frames hold a single cell with a letter, so the text gathered from the grid tells
 * which frames were drawn and in what order from the bottom up. The merging test calls
 * RenderSprite on one cell; the others draw whole scenes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/internal/renderer.h"
#include "tests/support/scene.h"

namespace {

constexpr uint8_t kNone = kTransparent;

/// A frame of one opaque cell that shows `glyph`.
Sprite::Frame Letter(uint8_t glyph) { return {1, 1, {1, 0, 0}, {{20, 21, glyph, 0}}}; }

/// The letters in a grid, from the bottom row up.
std::string Letters(const std::vector<AnsiCell>& cells) {
    // Ink 20 is the mark of Letter. Cells in another ink are passed over.
    std::string letters;
    for (const AnsiCell& cell : cells)
        if (cell.fg == 20) letters += static_cast<char>(cell.gl);
    return letters;
}

TEST(FrameSprites, MergeWithTheCellByTheQuartersTheyWin) {
    // The cell under the sprite shows 40 above and 41 below.
    constexpr AnsiCell kUnder{40, 41, kGlyphUpperHalf, 7};
    // A quarter is hidden where its bit is set. What the sprite wins takes one colour, and what is
    // left of the cell takes the colour with more quarters remaining, with 41 on a tie. Hiding the
    // upper left leaves one quarter of 40, hence 21 on 40 in the dark shade. A lower half block
    // with its lower left hidden wins one quarter, so two of 40 outnumber one of 41 and the light
    // shade stands on 40. A spare of 255 in the source means no height, and then nothing hides it.
    const struct {
        const char* what;
        AnsiCell source;
        int hidden;
        AnsiCell result;
    } cases[] = {
        {"opaque, in front", {20, 21, 'x', 0}, 0, {20, 21, 'x', 0}},
        {"opaque, behind", {20, 21, 'x', 0}, kWholeCell, kUnder},
        {"over a wall", {20, 21, kGlyphUpperHalf, 0}, kLowerHalf, {20, 41, kGlyphUpperHalf, 7}},
        {"beside a wall", {20, 21, 'x', 0}, kLeftHalf, {21, 41, kGlyphRightHalf, 7}},
        {"three quarters", {20, 21, 'x', 0}, kUpperLeft, {21, 40, kGlyphDarkShade, 7}},
        {"a diagonal", {20, 21, 'x', 0}, kUpperLeft | kLowerRight, {21, 41, kGlyphMediumShade, 7}},
        {"without a height it is in front", {20, 21, 'x', 255}, kWholeCell, {20, 21, 'x', 255}},
        {"wholly transparent", {kNone, kNone, 'x', 0}, 0, kUnder},
        {"ink of a space", {20, kNone, ' ', 0}, 0, kUnder},
        {"ink of a full block", {20, kNone, kGlyphFullBlock, 0}, 0, {20, 41, kGlyphFullBlock, 7}},
        {"ink of a half block", {20, kNone, kGlyphLowerHalf, 0}, 0, {20, 40, kGlyphLowerHalf, 7}},
        {"a quarter of that", {20, kNone, kGlyphLowerHalf, 0}, kLowerLeft, {20, 40, kGlyphLightShade, 7}},
        {"ink of a letter", {20, kNone, 'x', 0}, 0, {20, 41, 'x', 7}},
        {"background of a full block", {kNone, 21, kGlyphFullBlock, 0}, 0, kUnder},
        {"background of a blank", {kNone, 21, 0, 0}, 0, {21, 41, kGlyphFullBlock, 7}},
        {"background of a half block", {kNone, 21, kGlyphLowerHalf, 0}, 0, {21, 41, kGlyphUpperHalf, 7}},
        {"background of a letter", {kNone, 21, 'x', 0}, 0, {41, 21, 'x', 7}},
    };
    for (const auto& c : cases) {
        Scene scene;
        const Sprite* const sprite = scene.AddSprite({{1, 1, {1, 0, 0}, {c.source}}});
        Renderer& renderer = *scene.renderer;
        renderer.samples.Clear(1, 1);
        // At equal depth the sprite wins.
        for (int lane = 0; lane < 4; ++lane)
            renderer.samples.BlockOfCell(0, 0).height[lane] = c.hidden >> lane & 1 ? 101 : 100;
        // The 7 in `spare` tells a merge from a copy: it survives a merge, while an opaque sprite
        // that wins the whole cell brings its own value.
        AnsiCell cell = kUnder;
        renderer.RenderSprite({&cell, 1, 1}, sprite, false, 0, 0, 0, {0, 0, 100});
        EXPECT_EQ(cell, c.result) << c.what;
    }
}

TEST(FrameSprites, TurnWithTheViewAndAreMirroredOnlyWithFramesForIt) {
    // Four angles are 90 degrees apart, so 46 is nearer to the second than to the first. Turning
    // the view by 90 counts as -90 for the sprite and picks the last. A yaw of -900 is two and a
    // half turns, which leaves 180 and the third.
    const struct {
        const char* what;
        int projs;
        float yaw, view_yaw, z;
        const char* letters;
    } cases[] = {
        {"facing us", 2, 0, 0, 40, "aA"},
        {"the nearest angle", 2, 46, 0, 40, "bB"},
        {"the view turns the other way", 2, 0, 90, 40, "dD"},
        {"many turns", 2, -900, 0, 40, "cC"},
        {"no frames for a reflection", 1, 0, 0, 40, "A"},
        {"under water", 2, 0, 0, -10, ""},
    };
    for (const auto& c : cases) {
        for (const bool is_player : {false, true}) {
            Scene scene;
            std::vector<Sprite::Frame> frames;
            // Capitals are the upright frames and small letters the mirrored ones, which follow
            // after all the angles. With one projection only the first four letters are taken.
            for (const char glyph : std::string("ABCDabcd", 4 * c.projs)) frames.push_back(Letter(glyph));
            Inst* const inst = scene.Stand(scene.AddSprite(frames, 4, c.projs), {0, 0, c.z}, c.yaw);
            if (is_player) scene.player = inst;
            scene.Draw({.pos = {0, 0, c.z}, .yaw = c.view_yaw, .w = 20, .h = 20});
            EXPECT_EQ(Letters(scene.cells), c.letters) << c.what << ", player " << is_player;
            // The flag does not depend on a letter being drawn: the case under water expects none
            // and still wants it set.
            EXPECT_TRUE(GetInstFlags(inst) & INST_VISIBLE);
        }
    }
}

TEST(FrameSprites, ThePlayerStandsOnTheMiddleCellWithItsReflectionBelow) {
    Scene scene;
    scene.player = scene.Stand(scene.AddSprite({Letter('A'), Letter('a')}, 1, 2), {5, 5, 37});
    // 37 height units are three rows, and twice as many at twice the zoom.
    for (const int zoom : {1, 2}) {
        const CellGrid grid =
            scene.Draw({.pos = {5, 5, 37}, .zoom = static_cast<float>(zoom), .w = 21, .h = 30, .scroll = {3, 1}});
        // The middle of 21 by 30 cells is (10, 15), and the scroll adds (3, 1).
        EXPECT_EQ(grid.At(13, 16).gl, 'A');
        // The reflection is as far below the water as the player is above it, so the two are twice
        // three rows apart, and 12 rows at zoom 2.
        EXPECT_EQ(grid.At(13, 16 - 6 * zoom).gl, 'a');
    }
}

TEST(FrameSprites, APoseThatTheSpriteLacksDrawsNothing) {
    Scene scene;
    Sprite* const sprite = scene.AddSprite({Letter('A'), Letter('B')});
    const std::pair<int, int> poses[] = {{1, 0}, {0, 2}, {0, -1}, {kItemAnim, Item::WORLD}, {INT_MAX, INT_MIN}};
    // Each pass makes a new instance the player, and the earlier ones remain as ordinary
    // instances. Both ways of drawing a sprite thus meet a pose that does not exist.
    for (const auto& [anim, frame] : poses) scene.player = scene.Stand(sprite, {0, 0, 40}, 0, anim, frame);
    // The one valid pose, the second frame, must be drawn even though its yaw is not a number.
    scene.Stand(sprite, {3, 0, 40}, NAN, 0, 1);
    scene.Draw({.w = 20, .h = 20});
    EXPECT_EQ(Letters(scene.cells), "B");
    // An instance that merely has the pose of an item in the world must not be listed as one.
    EXPECT_EQ(GetNearbyItems(scene.renderer)[0], nullptr);
}

template <typename Thing>
std::vector<Thing*> UpToNull(Thing** list) {
    // The lists have no count and end with a null pointer.
    std::vector<Thing*> things;
    while (*list) things.push_back(*list++);
    return things;
}

TEST(FrameSprites, TheNearestItemsAndCharactersAreListed) {
    Scene scene;
    Sprite* const sprite = scene.AddSprite({Letter('A'), Letter('a')}, 1, 2);
    const Shot shot{.pos = {0, 0, 20}, .w = 60, .h = 40};

    // Distances count from three units above the centre, so an item on the same ground is in reach up to 3.3 units.
    Item* const at_feet = scene.Lay(sprite, {3, 0, 20});
    scene.Lay(sprite, {4, 0, 20});
    Item* const at_eyes = scene.Lay(sprite, {4, 0, 68});
    scene.Lay(sprite, {0, 0, 68}, Item::EDIT);
    scene.player = scene.Stand(sprite, shot.pos);
    // Characters are listed from farther off: 9 units on the ground, or 9.49 in all, is within
    // reach, and 10 units, or 10.44, is not. The farther one is made first, so the expected order
    // comes from sorting.
    Inst* const far = scene.Stand(sprite, {9, 0, 20});
    Inst* const near = scene.Stand(sprite, {0, 2, 20});
    scene.Stand(sprite, {10, 0, 20});
    scene.Draw(shot);
    EXPECT_EQ(UpToNull(GetNearbyItems(scene.renderer)), (std::vector{at_eyes, at_feet}));
    EXPECT_EQ(UpToNull(GetNearbyCharacters(scene.renderer)), (std::vector{near, far}));

    std::vector<Item*> heap;
    // All twelve are one unit away, nearer than the two items found before, which they push off
    // the list. Among equals those laid first are kept, in their order, up to the limit.
    for (int i = 0; i < 12; ++i) heap.push_back(scene.Lay(sprite, {1, 0, 68}));
    heap.resize(kMaxNearbyItems);
    scene.Draw(shot);
    EXPECT_EQ(UpToNull(GetNearbyItems(scene.renderer)), heap);
}

}  // namespace
