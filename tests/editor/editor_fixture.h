// An editor without a window, and a hand to work its mouse.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor/tools/urdo.h"
#include "editor/tools/view.h"
#include "tests/support/scratch_dir.h"

/// Every patch and every instance as a map file stores it, sorted, since their order in the file means nothing.
using Records = std::vector<std::string>;
Records SavedRecords();

/// Started in a folder with the meshes "a.yrx" and "b.yrx" (pyramids on 4 x 4 world units about the origin, 2 tall) and
/// a sprite with animations of 2 and 3 frames. The view is 800 x 600 and looks straight down, north up, at (64, 64).
struct Workbench : testing::Test {
    Workbench();
    ~Workbench() override;

    /// One frame with `input`.
    const ViewFrame& Step() { return frame = StepView(editor, input); }
    /// One frame with the pointer over a point of the world.
    const ViewFrame& MoveTo(double x, double y, double z = 0);
    void Press(double x, double y, double z = 0);
    void Release();
    void Click(double x, double y, double z = 0);

    /// Writes an 8-bit PNG file with one channel or three.
    void WriteImage(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) const;

    ScratchDir dir;
    Editor& editor;
    std::array<ItemProto, 3> protos{};  ///< A complete one, one without sprites, and the end of the table.
    ViewInput input = {.width = 800, .height = 600};
    ViewFrame frame = {};
};

/// The height sample at even world coordinates, and the visual cell at any.
uint16_t& HeightAt(int x, int y);
uint16_t& VisualCellAt(int x, int y);
/// Gives every sample of the start terrain the height `height(x, y)`, past the journal.
void ShapeGround(int (*height)(int x, int y));

struct Census {
    std::vector<Matrix> meshes;
    std::vector<Inst*> sprites, templates, live_items;
};
Census TakeCensus();
