/*
 * Tests the editor's setting defaults, palette loading, material ramp editing, coverage tables and
 * mouse event queue against worked-out values. The Settings tests use the Workbench fixture's
 * editor, terrain and directory, and edit that editor in place, so later expectations in a test
 * rest on the cells left by earlier steps. The Coverage and MouseQueue tests need no fixture: they
 * build their own pixels or Mouse, then check what comes out.
 */
#include <array>
#include <optional>
#include <vector>

#include "editor/tools/coverage.h"
#include "editor/tools/materials.h"
#include "editor_fixture.h"

namespace {

using Settings = Workbench;

TEST_F(Settings, TheDefaultsAreTheSameOnEveryStart) {
    EXPECT_EQ(editor.mat[0].shade[2][15], (MatCell{{100, 100, 100}, '!', {207, 207, 207}}));
    EXPECT_EQ(editor.mat[1].shade[0][0], (MatCell{{104, 209, 199}, 69, {46, 120, 153}}));
    EXPECT_EQ(editor.pal[0].rgb[0], 152);
    EXPECT_EQ(editor.pal[0].rgb[2], 238);
    for (int i = 0; i < 256; ++i) EXPECT_NE(GetTerrainPatch(terrain, i % 16, i / 16), nullptr) << i;
}

TEST_F(Settings, APaletteTakesTheMiddleOfEachSwatch) {
    // Red is a pixel's column and green its row.
    for (const int side : {1, 16, 64}) {
        // Three bytes per pixel, so the colour read back tells which pixel was sampled.
        std::vector<uint8_t> pixels;
        for (int i = 0; i < side * side; ++i)
            for (const int channel : {i % side, i / side, 0}) pixels.push_back(channel);
        WriteImage("palettes/" + std::to_string(100 + side) + ".png", side, side, pixels);
    }
    dir.Write("palettes/0.txt", "no image");
    ASSERT_EQ(PaletteScan(editor.pal, "palettes"), 3);
    const auto swatch = [&](int palette) {
        // The swatch in column 3, row 15 of a 16 by 16 grid. With side 64 a swatch is 4 pixels
        // wide, so its middle is 3 * 4 + 2 = 14 across and 15 * 4 + 2 = 62 down.
        const uint8_t* rgb = &editor.pal[palette].rgb[(15 * 16 + 3) * 3];
        return std::pair<int, int>(rgb[0], rgb[1]);
    };
    EXPECT_EQ(swatch(0), std::pair(0, 0));
    EXPECT_EQ(swatch(1), std::pair(3, 15));
    EXPECT_EQ(swatch(2), std::pair(14, 62));
    // The span's length caps the scan: three images are present but only two fit.
    EXPECT_EQ(PaletteScan(std::span(editor.pal).first(2), "palettes"), 2);
}

TEST_F(Settings, RampsArePaintedFilledAndRotated) {
    editor.active_material = 9;
    editor.mat[9] = {};
    // Cleared so that the count below covers just the paint call.
    editor.changed_materials.reset();
    auto& ramps = editor.mat[9].shade;

    editor.paint_mat_fg = {1, 0.2f, 0};
    editor.paint_mat_background = false;
    PaintMatEntry(editor, {2, 5});
    EXPECT_EQ(ramps[2][5], (MatCell{{255, 51, 0}, '@'}));
    EXPECT_TRUE(editor.changed_materials[9] && editor.changed_materials.count() == 1);

    // The corners come in descending order. Row 2 runs from the blank cell at 1 to the painted one
    // at 5, so cell 2 is a quarter of the way: 255 / 4 rounds to 64 and 51 / 4 to 13. The glyph
    // does not blend; it switches at the halfway cell.
    FillMatGradient(editor, {3, 5}, {1, 1});
    EXPECT_EQ(ramps[2][1], MatCell{});
    EXPECT_EQ(ramps[2][2], (MatCell{{64, 13, 0}, 0}));
    EXPECT_EQ(ramps[2][3], (MatCell{{128, 26, 0}, '@'}));
    PickMatEntry(editor, {2, 2});
    EXPECT_EQ(editor.active_glyph, 0);
    EXPECT_FLOAT_EQ(editor.paint_mat_fg[0], 64 / 255.0f);
    // With background painting off, picking leaves the background colour alone; the cell's own is
    // 0.
    EXPECT_EQ(editor.paint_mat_bg[0], 0.2f);

    CopyRamp(editor, 2);
    PasteRamp(editor, 0);
    RotateRamp(editor, 0, -1);
    EXPECT_EQ(ramps[0][4], ramps[2][5]);
    RotateRamp(editor, 0, +1);
    EXPECT_EQ(ramps[0], ramps[2]);
}

TEST(Coverage, PrintsQuartersAndDarkerColors) {
    // Quarters of 2 x 2 pixels, and a last column that belongs to none.
    std::vector<uint8_t> alpha(65 * 64);
    // Three pixels of the first quarter and one of the diagonal quarter give the digits 3 and 1.
    // Pixel 64 lies in the spare column and must not count.
    for (const int pixel : {0, 1, 65, 2 * 65 + 2, 64}) alpha[pixel] = 255;
    const std::string tables = CoverageTables(alpha, 65, 64);
    EXPECT_EQ(tables.substr(0, 14), "0x0310,0x0000,");
    const std::string darken = tables.substr(tables.find(",\n--------\ndarken\n") + 18);
    // An entry takes 5 characters and a row of 16 takes 81 with its newline, so offset 75 is the
    // last entry of the first row.
    EXPECT_EQ(darken.substr(75, 21), "0xFF,\n0x10,0x10,0x11,");
    EXPECT_EQ(darken.substr(14 * 81 + 7 * 5, 10), "0xBC,0xFF,");
    // A width of 31 is too small for 32 quarters, which yields an empty string.
    EXPECT_EQ(CoverageTables(alpha, 31, 64), "");
}

TEST(MouseQueue, EachClickGetsAFrameOfItsOwn) {
    Mouse mouse;
    int x = 0;
    for (const int info :
         std::initializer_list<int>{ENTER, MOVE, WHEEL_UP, 0, 0, WHEEL_UP, LEFT_DN | LEFT, LEFT_UP, LEAVE})
        QueueMouseEvent(mouse, ++x, 0, static_cast<MouseInfo>(info));
    EXPECT_EQ(mouse.mouse_queue.size(), 8u);

    EXPECT_EQ(DrainMouseQueue(mouse), 0);
    EXPECT_TRUE(mouse.mouse_in);
    // Both wheel steps are summed into the frame that takes the press; the release waits for the
    // next drain.
    EXPECT_EQ(DrainMouseQueue(mouse), 2);
    EXPECT_TRUE(mouse.pointer.left && mouse.zoom_wheel == 2);
    DrainMouseQueue(mouse);
    EXPECT_TRUE(!mouse.pointer.left && mouse.mouse_in);
    DrainMouseQueue(mouse);
    // Leaving at x = 9 keeps the pointer where the release put it.
    EXPECT_TRUE(!mouse.mouse_in && mouse.pointer.at.x == 8);
}

TEST(MouseQueue, TellsWhereTheNextPressIsAwayFromThePointer) {
    struct Case {
        std::vector<std::array<int, 2>> events;  ///< x and MouseInfo
        std::optional<int> place;
    };
    // A release or an enter queued ahead of the press hides it, as those take a frame first.
    const Case cases[] = {
        {{{1, MOVE}, {4, LEFT_DN | LEFT}}, 4},
        {{{7, MOVE}, {2, RIGHT_DN | RIGHT}}, 2},
        {{{0, MIDDLE_DN | MIDDLE}}, std::nullopt},  // where the pointer already is
        {{{3, MOVE}, {3, LEFT_UP}, {5, LEFT_DN | LEFT}}, std::nullopt},
        {{{3, ENTER}, {5, LEFT_DN | LEFT}}, std::nullopt},
        {{{6, MOVE}, {6, WHEEL_UP}}, std::nullopt},
    };
    for (const Case& c : cases) {
        Mouse mouse;
        for (const auto [x, info] : c.events) QueueMouseEvent(mouse, x, 0, static_cast<MouseInfo>(info));
        const std::optional<Pixel> place = PressAwayFromPointer(mouse);
        EXPECT_EQ(place ? std::optional(place->x) : std::nullopt, c.place) << c.events.size() << " events";
    }
}

TEST(MouseQueue, AFloodCostsNoClick) {
    for (const MouseInfo flood : {MOVE, WHEEL_DN}) {
        Mouse mouse;
        QueueMouseEvent(mouse, 5, 0, RIGHT_DN);
        for (int x = 0; x <= 1000; ++x) QueueMouseEvent(mouse, x, 0, flood);
        // The queue stays at its limit, yet keeps the oldest press and the newest position.
        EXPECT_EQ(mouse.mouse_queue.size(), kMouseQueueSize);
        DrainMouseQueue(mouse);
        EXPECT_TRUE(mouse.pointer.right && mouse.pointer.at.x == 5);
        DrainMouseQueue(mouse);
        EXPECT_EQ(mouse.pointer.at.x, 1000);
    }
}

}  // namespace
