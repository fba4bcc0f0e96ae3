/*
 * Draws a few triangles or a line into a small sample buffer and compares the outcome with a
 * picture of '#' and '.'. PlainTriangles hands Rasterize the corners and a shader that marks what
 * it draws. Canvas owns the buffer, surveys the water before each draw and turns one flag of the
 * samples into text. Heights pass through the buffer's blocks, which a test may fill beforehand
 * and read afterwards.
 */
#include "engine/render/internal/rasterizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/internal/lines.h"

namespace {

constexpr int32_t kDrawn = Sample::kKindMeshOrEvenPatch;

struct PlainTriangles {
    struct Shader {
        // Passes the height on as it comes, so a test can read from the buffer what the rasterizer
        // made of the depth.
        SampleBlock Shade(const Weights&, Float4 height) const { return {height, SpreadBits(kDrawn)}; }
    };

    std::vector<Triangle> triangles;
    bool double_sided = false;

    size_t Count() const { return triangles.size(); }
    Triangle Corners(size_t i) const { return triangles[i]; }
    bool DoubleSided(size_t) const { return double_sided; }
    Shader MakeShader(size_t) const { return {}; }
};

/// A buffer of `w` x 6 samples.
struct Canvas {
    // Clear adds a margin of two samples on each side: w / 2 - 2 cells are w - 4 samples plus 4,
    // and one row of cells gives the 6 rows. `w` must be even.
    explicit Canvas(int w = 6) { buffer.Clear(w / 2 - 2, 1); }

    void Draw(const PlainTriangles& triangles, WaterLine water = {.level = -100}) {
        OpenWater open_water;
        // The survey reads the buffer as it stands, so heights that a test wants there must be set
        // before Draw.
        open_water.Survey(buffer, water.level);
        Rasterize({buffer, water, open_water}, triangles);
    }

    /// The rows from the top, with '#' for the samples that have `flag`.
    std::string Picture(int32_t flag) {
        std::string picture;
        for (int y = buffer.sample_h - 1; y >= 0; --y) {
            for (int x = 0; x < buffer.sample_w; ++x)
                picture += buffer.BlockOfSample(x, y).look[SampleBuffer::Lane(x, y)] & flag ? '#' : '.';
            if (y > 0) picture += ' ';
        }
        return picture;
    }

    SampleBuffer buffer;
};

constexpr const char* kNothing = "...... ...... ...... ...... ...... ......";

TEST(Rasterizer, CoversTheCentresInsideAndGivesASharedEdgeToOneSide) {
    constexpr float kFar = 1 << 24;
    // The first two triangles share a diagonal. They take 10 and 6 samples, which fill the 4 by 4
    // square between them, so none is lost or drawn twice. The far corners span 2 to the 25 each
    // way. Products of such sides reach 2 to the 50, far more than 32 bits hold.
    const struct {
        const char* what;
        Triangle triangle;
        const char* picture;
    } cases[] = {
        {"an edge to the left keeps its centres",
         {{{1, 1}, {5, 1}, {1, 5}}},
         "...... .#.... .##... .###.. .####. ......"},
        {"its neighbour leaves them", {{{5, 1}, {5, 5}, {1, 5}}}, "...... ..###. ...##. ....#. ...... ......"},
        {"cut by the buffer", {{{-9, 3}, {3, -9}, {3, 3}}}, "...... ...... ...... ###... ###... ###..."},
        {"far corners", {{{-kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}}}, "#####. ####.. ###... ##.... #..... ......"},
        {"left of the buffer", {{{-5, 0}, {0, 0}, {0, 5}}}, kNothing},
        {"above the buffer", {{{0, 6}, {5, 6}, {0, 9}}}, kNothing},
        {"no area", {{{0, 0}, {3, 3}, {6, 6}}}, kNothing},
    };
    for (const auto& c : cases) {
        // Swapping the outer corners reverses the winding. Such a triangle must vanish or, when
        // double sided, give exactly the picture of the front, samples on its edges included.
        const Triangle reversed{c.triangle[2], c.triangle[1], c.triangle[0]};
        Canvas front, back, both_sides;
        front.Draw({{c.triangle}});
        back.Draw({{reversed}});
        both_sides.Draw({{reversed}, true});
        EXPECT_EQ(front.Picture(kDrawn), c.picture) << c.what;
        EXPECT_EQ(back.Picture(kDrawn), kNothing) << c.what;
        EXPECT_EQ(both_sides.Picture(kDrawn), c.picture) << c.what;
    }
}

TEST(Rasterizer, LosesNothingOfWideTrianglesOrLongLists) {
    // A step of 2 makes a list of 1024 triangles, a step of 1024 makes two that are as wide as the
    // buffer. Each band tiles the canvas, so a single '.' is a lost sample.
    for (const float step : {2.0f, 256.0f, 1024.0f}) {
        PlainTriangles band;
        for (float x = 0; x < 1024; x += step) {
            band.triangles.push_back(Triangle{{{x, 0}, {x + step, 0}, {x, 6}}});
            band.triangles.push_back(Triangle{{{x + step, 0}, {x + step, 6}, {x, 6}}});
        }
        Canvas canvas(1024);
        canvas.Draw(band);
        EXPECT_EQ(canvas.Picture(kDrawn).find('.'), std::string::npos) << step;
    }
}

TEST(Rasterizer, KeepsEachPassToItsSideOfTheWater) {
    // The water is at 50. A surface 1 below it is lifted to 50 and one 3 below is dropped; for
    // reflections the same holds from above. Otherwise the greater height stays, as 70 does
    // against 60. The exception is a reflection pressed down to 50, which replaces a shore at
    // 50.5.
    const struct {
        const char* what;
        bool mirrored;
        float before, depth, after;
    } cases[] = {
        {"above the water", false, kClearHeight, 60, 60},
        {"just under it is lifted", false, kClearHeight, 49, 50},
        {"deeper is left out", false, kClearHeight, 47, kClearHeight},
        {"behind what is there", false, 70, 60, 70},
        {"a reflection below the water", true, kClearHeight, 20, 20},
        {"just above it is pressed down, even over the shore", true, 50.5, 51, 50},
        {"higher is left out", true, kClearHeight, 53, kClearHeight},
        {"land hides a reflection", true, 60, 20, 60},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        canvas.buffer.Block(0, 0).height = Spread(c.before);
        const Triangle level{{{0, 0, c.depth}, {6, 0, c.depth}, {0, 6, c.depth}}};
        canvas.Draw({{level}}, {.level = 50, .mirrored = c.mirrored});
        EXPECT_NEAR(canvas.buffer.Block(0, 0).height[3], c.after, 1e-3) << c.what;
    }
}

TEST(Rasterizer, WalksALineAlongItsLongerAxis) {
    constexpr float kFar = 1 << 29;
    // A steep line marks one sample a row: from (1, 0) to (3, 4), x is 1, 1.5, 2 and 2.5, marked
    // at 1, 2, 2 and 3. A flat one marks two columns at a time, starting at an even one. The
    // sinking line lies at -4 - 2y over ground at 0: it still shows at -8 in row 2 and is gone at
    // -10 in row 3.
    const struct {
        const char* what;
        Vertex from, to;
        const char* picture;
    } cases[] = {
        {"steep, halves round up", {1, 0}, {3, 4}, "...... ...... ...#.. ..#... ..#... .#...."},
        {"45 degrees is steep", {4, 1}, {1, 4}, "...... ...... ..#... ...#.. ....#. ......"},
        {"flat, from the even column before it", {1, 1}, {5, 3}, "...... ...... ....## ..##.. ##.... ......"},
        {"no length", {2, 2}, {2, 2}, kNothing},
        {"long and flat", {-kFar, 2}, {kFar, 2}, "...... ...... ...... ###### ...... ......"},
        {"long and steep", {-kFar, -kFar}, {kFar, kFar}, ".....# ....#. ...#.. ..#... .#.... #....."},
        {"sinking out of sight", {0, 0, -4}, {0, 6, -16}, "...... ...... ...... #..... #..... #....."},
    };
    for (const auto& c : cases) {
        // Either end may come first. The top row of a steep line is left out both ways, so a line
        // from row 0 to row 4 marks rows 0 to 3.
        for (const bool swapped : {false, true}) {
            Canvas canvas;
            for (SampleBlock& block : canvas.buffer.blocks) block.height = Spread(0);
            MarkLine(canvas.buffer, swapped ? c.to : c.from, swapped ? c.from : c.to, Sample::kMeshLine);
            EXPECT_EQ(canvas.Picture(Sample::kMeshLine), c.picture) << c.what;
        }
    }
}

}  // namespace
