/*
 * Draws on small grids of cells and compares the whole picture, mostly as text. A test starts from
 * a fresh Canvas or a single cell, paints it, and reads it back through Text or from the cells.
 * Row 0 is the bottom row of grids and frames, whereas the expected strings start at the top.
 */
#include "engine/sprite/paint.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/cp437.h"

namespace {

struct Canvas {
    Canvas() : cells(5 * 4, {20, 30, '.', 0}) {}

    std::vector<AnsiCell> cells;
    CellGrid grid{cells.data(), 5, 4};

    /// The glyphs from the top, with '|' after each row.
    std::u16string Text() const {
        std::u16string text;
        for (int y = grid.height - 1; y >= 0; --y) {
            for (int x = 0; x < grid.width; ++x) text += CP437[grid.At(x, y).gl];
            text += '|';
        }
        return text;
    }
};

TEST(Paint, FillStaysInsideTheGrid) {
    Canvas canvas;
    // Columns -2 to 2 are cut to 0 to 2. Adding the height INT_MAX to y = 2 would overflow an int,
    // yet rows 2 and 3 must still be filled.
    FillRect(canvas.grid, -2, 2, 5, INT_MAX, {1, 2, '#', 3});
    EXPECT_EQ(canvas.Text(), u"###..|###..|.....|.....|");
}

TEST(Paint, BlitClipsByGridOrFrame) {
    Sprite::Frame frame{3, 2};
    for (const uint8_t glyph : std::string("defabc")) frame.cells.push_back({1, 2, glyph, 0});
    const struct {
        int x, y;
        std::vector<int> clip;
        bool src_clip;
        std::u16string text;
    } cases[] = {
        {-1, -1, {}, false, u".....|.....|.....|bc...|"},
        {1, 1, {2, 0, 9, 2}, false, u".....|.....|..ef.|.....|"},
        {1, 1, {1, 1, 9, 9}, true, u".....|.....|.bc..|.....|"},
        {1, 1, {-2, 0, 1, 2}, true, u".....|...a.|...d.|.....|"},
        {0, 0, {3, 0, 5, 2}, true, u".....|.....|.....|.....|"},
        {INT_MAX, INT_MIN, {}, false, u".....|.....|.....|.....|"},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        // Without src_clip the clip is in grid cells. With it, the clip is in frame cells and its
        // low corner lands on (x, y), so {-2, 0, 1, 2} at x = 1 puts frame column 0 at 1 + 2 = 3.
        // The upper bounds are exclusive.
        BlitSprite(canvas.grid, &frame, c.x, c.y, c.clip.empty() ? nullptr : c.clip.data(), c.src_clip);
        EXPECT_EQ(canvas.Text(), c.text);
    }
}

TEST(Paint, TransparentColoursTakeWhatWasShownThere) {
    // The upper half block shows 40 above and 17 below. A transparent colour, 255, takes the one
    // that lay behind its part of the new glyph, and the last member stays 9 in each case.
    const AnsiCell under = {40, 17, kGlyphUpperHalf, 9};
    const struct {
        const char* what;
        AnsiCell over, result;
    } cases[] = {
        {"ink below shows the old top", {50, 255, kGlyphLowerHalf, 1}, {50, 40, kGlyphLowerHalf, 9}},
        {"a hole below shows the old bottom", {255, 50, kGlyphLowerHalf, 1}, {17, 50, kGlyphLowerHalf, 9}},
        {"exactly half inked counts as background", {50, 255, 'x', 1}, {50, 17, 'x', 9}},
        {"a hole that fills the cell", {255, 50, kGlyphFullBlock, 1}, under},
        {"a space without background", {50, 255, ' ', 1}, under},
    };
    for (const auto& c : cases) {
        AnsiCell cell = under;
        const Sprite::Frame frame{1, 1, {}, {c.over}};
        BlitSprite({&cell, 1, 1}, &frame, 0, 0);
        EXPECT_EQ(cell, c.result) << c.what;
    }
    const AnsiCell white_ink_only = {231, 255, ' ', 0};
    EXPECT_EQ(DarkenGlyph(&white_ink_only), 145);
}

TEST(Paint, FramesJoinAndClip) {
    Canvas canvas;
    const int clip[4] = {0, 0, 5, 3};
    PaintFrame(canvas.grid, 0, 0, 3, 3, nullptr, 1, kTransparent, true);
    // The clip removes row 3 and with it this frame's top, so at (2, 2) a plain side meets the
    // first frame's corner and the two merge into one junction.
    PaintFrame(canvas.grid, 2, 0, 3, 4, clip, 1, kTransparent, true);
    EXPECT_EQ(canvas.Text(), u".....|╔═╣.║|║.║.║|╚═╩═╝|");
    EXPECT_EQ(canvas.cells[0], (AnsiCell{1, 30, 0xC8, 0}));
}

TEST(Paint, AFrameCutToTwoRowsOrColumnsVanishes) {
    const struct {
        const char* what;
        int x, y, w, h;
        std::vector<int> clip;
        std::u16string text;
    } cases[] = {
        {"no inside", 0, 0, 2, 4, {}, u".....|.....|.....|.....|"},
        {"two rows left at the top", 0, 2, 5, 4, {}, u".....|.....|.....|.....|"},
        {"two rows left at the bottom", 0, -2, 5, 4, {}, u".....|.....|.....|.....|"},
        {"two columns left at the left", -2, 0, 4, 4, {}, u".....|.....|.....|.....|"},
        {"two rows left in the clip", 0, 0, 5, 4, {0, 1, 5, 3}, u".....|.....|.....|.....|"},
        {"three rows left at the top", 0, 1, 5, 4, {}, u"║...║|║...║|╚═══╝|.....|"},
        {"three columns left at the left", -2, 0, 5, 4, {}, u"══╗..|..║..|..║..|══╝..|"},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        // Three rows and three columns must be left after clipping. With h = 4, y = 2 leaves rows
        // 2 and 3 and draws nothing, while y = 1 leaves three rows, drawn without a top.
        PaintFrame(canvas.grid, c.x, c.y, c.w, c.h, c.clip.empty() ? nullptr : c.clip.data(), 1, 2, true);
        EXPECT_EQ(canvas.Text(), c.text) << c.what;
    }
}

}  // namespace
