/*
 * Draws small scenes and examines what a frame leaves behind: the cells, the samples, the view and
 * the projection. The helpers lay a flat patch in two plain materials, pick samples by their kind
 * and project a point to a cell. A scene's renderer remembers its last frame, so in several tests
 * the order of the draws is part of the case. The material table is not part of a scene, so
 * AddFlatPatch fills the entries it needs anew.
 */
#include "engine/render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/host/host.h"
#include "engine/render/internal/renderer.h"
#include "tests/support/scene.h"

namespace {

constexpr int kGrass = 0, kRock = 1;
constexpr uint8_t kGreen = PaletteIndex(0, 5, 0);

void FillMaterial(int id, std::array<uint8_t, 3> color) {
    // Ink and background are alike and the glyph is blank, so a cell shows the plain colour
    // whichever ramp and shade it gets.
    for (auto& ramp : GetMaterialArr()[id].shade) ramp.fill({.fg = color, .gl = ' ', .bg = color});
}

Patch* AddFlatPatch(Scene& scene, uint16_t height, uint16_t visual) {
    // The material table outlives the scene. Filling both entries here also takes back what an
    // earlier test painted into them.
    FillMaterial(kGrass, {0, 255, 0});
    FillMaterial(kRock, {255, 255, 255});
    Patch* const patch = AddTerrainPatch(scene.terrain, 0, 0, height);
    std::fill_n(GetTerrainVisualMap(patch), kVisualMapSize, visual);
    return patch;
}

/// The samples of the last frame whose kind is `kind`.
std::vector<Sample> SamplesOfKind(const Scene& scene, int32_t kind) {
    std::vector<Sample> samples;
    // This walks the margin of the buffer too, so the result can hold samples that lie outside the
    // visible cells.
    for (const SampleBlock& block : scene.renderer->samples.blocks)
        for (int lane = 0; lane < 4; ++lane)
            if ((block.look[lane] & Sample::kKindMask) == kind) samples.push_back({block.look[lane]});
    return samples;
}

std::array<int, 3> Project(const Scene& scene, std::array<float, 3> pos) {
    std::array<int, 3> cell;
    ProjectCoords(scene.renderer, pos.data(), cell.data());
    return cell;
}

TEST(Render, WithoutAMapAllIsShimmeringWater) {
    const Shot shot;
    std::vector<AnsiCell> cells(shot.w * shot.h);
    Renderer* const renderer = CreateRenderer(0);
    // Any value but -1 would do. The check at the end wants to see that Render has overwritten the
    // first one.
    render_break_point[0] = render_break_point[1] = 5;
    Render(renderer, 400'000, nullptr, nullptr, 0, 1, 0, shot.pos.data(), shot.light.data(), shot.w, shot.h,
           cells.data(), nullptr, shot.scroll.data());
    DeleteRenderer(renderer);

    std::set<int> inks;
    for (const AnsiCell& cell : cells) {
        ASSERT_EQ(cell, (AnsiCell{cell.fg, 104, '.', 255}));
        inks.insert(cell.fg);
    }
    // The plain ink 105 is (2, 2, 5) in the colour cube. A lighter glint makes it (3, 3, 5), which
    // is 147, since blue is at its end already. A darker one makes it (1, 1, 4), which is 62.
    EXPECT_EQ(inks, (std::set{62, 105, 147}));
    EXPECT_EQ(render_break_point[0], -1);
}

TEST(Render, TheWaterStandsAtAWholeRow) {
    // A row of samples is 6.158 height units at zoom 1 and half of that at zoom 2. The level is
    // rounded down to such a row: 55 is 8.93 rows and becomes 8, or 49.267. At zoom 2 it is 17.86
    // and becomes 17. Below zero it still goes down, so -1 becomes one whole row under 0.
    EXPECT_NEAR(WaterLevelInRows(55, 1), 49.267, 0.001);
    EXPECT_NEAR(WaterLevelInRows(55, 2), 52.346, 0.001);
    EXPECT_NEAR(WaterLevelInRows(-1, 1), -6.158, 0.001);
}

TEST(Render, ProjectsWithTheUnmirroredViewOfTheLastFrame) {
    Scene scene;
    // The buffer is 84 by 44 samples with its margin, so its centre is (42, 22), and two cells of
    // scroll add 4. Taking off the margin of 2 and halving gives the cell: (46 - 2) / 2 is 22.
    scene.Draw({.water = -50, .w = 40, .h = 20, .scroll = {2, 0}});
    // The origin is at sample (46, 22). A unit is 3 samples across, 1.5 into the picture and 2.6 up.
    EXPECT_EQ(Project(scene, {0, 0, 0}), (std::array{22, 10, 8}));
    // Four units along both axes are 12 samples across and 6 up, or 6 and 3 cells.
    EXPECT_EQ(Project(scene, {4, 4, 0}), (std::array{28, 13, 8}));
    // A height of 160 is 26 rows of samples, or 13 cells. The third number is the height plus 8.
    EXPECT_EQ(Project(scene, {0, 0, 160}), (std::array{22, 23, 168}));
    scene.Draw({.yaw = 90, .w = 40, .h = 20});
    EXPECT_EQ(Project(scene, {4, 8, 0}), (std::array{32, 8, 8}));
}

TEST(Render, MovesInWholeCellsFromAStepUntilATurn) {
    // The scene is kept from frame to frame, so each entry is judged against the one before. A
    // step turns the snapping on and it stays on while the view stands still. A turn switches it
    // off, even when a step comes with it. A new size turns it on again although the yaw has
    // changed as well.
    const struct {
        const char* what;
        float x, yaw;
        int w;
        bool snap;
    } frames[] = {
        {"the first frame", 0, 0, 9, true}, {"a turn", 0, 10, 9, false},     {"standing still", 0, 10, 9, false},
        {"a step", 1, 10, 9, true},         {"still again", 1, 10, 9, true}, {"a step and a turn", 2, 20, 9, false},
        {"a new size", 2, 30, 8, true},
    };
    Scene scene;
    for (const auto& frame : frames) {
        scene.Draw({.pos = {frame.x, 0, 0}, .yaw = frame.yaw, .w = frame.w, .h = 9});
        const View& view = scene.renderer->view;
        // A cell is two samples wide and high, so the picture moves by whole cells just when both
        // origins are even.
        EXPECT_EQ(std::fmod(view.ox, 2) == 0 && std::fmod(view.oy, 2) == 0, frame.snap) << frame.what;
    }
}

TEST(Render, LightsTerrainAndFacesWithinAByte) {
    // Lights of 3 and -3 lie far out of range and must end at 255 and 0 instead of wrapping round
    // in the byte. A strength of 0.25 on the face is 63.75 and is cut to 63.
    const struct {
        std::array<float, 4> light;
        int terrain, face;
    } cases[] = {
        {{0.5, 0, 0.5, 0.5}, 159, 255}, {{0, 0, -0.25, 0}, 0, 63}, {{0, 0, 3, 0}, 255, 255}, {{0, 0, -3, 0}, 0, 0}};
    Scene scene;
    AddFlatPatch(scene, 100, kGrass);
    Mesh* const face =
        scene.AddMesh("10 0 100 255 130 0 255\n18 0 100 255 130 0 255\n10 8 100 255 130 0 255\n", "3 0 1 2\n");
    CreateInst(face, kPlacedInstFlags, nullptr, nullptr, kNoStoryId);
    for (const auto& c : cases) {
        scene.Draw({.pos = {-5, 0, 100}, .light = c.light, .w = 80, .h = 20});
        // A set, so the comparison also demands that each of the two surfaces has one look
        // throughout, with the face's 255, 130, 0 as 31, 16, 0 in five bits a channel.
        std::set<std::pair<int, int>> looks;
        for (const Sample sample : SamplesOfKind(scene, Sample::kKindMeshOrEvenPatch))
            looks.insert({sample.Visual(), sample.Diffuse()});
        EXPECT_EQ(looks, (std::set<std::pair<int, int>>{{kGrass, c.terrain}, {Rgb555(31, 16, 0), c.face}}));
    }
}

TEST(Render, MirrorsACliffRatherThanTheGrassBehindIt) {
    Scene scene;
    Patch* const patch = AddFlatPatch(scene, 160, kGrass);
    // Only the first row of heights drops to 0. The ground therefore climbs 160 units, or 26 rows
    // of samples, right behind it, and the first two rows of visual cells dress that climb in
    // rock. The update has to follow the changes to the map.
    std::fill_n(GetTerrainHeightMap(patch), kHeightSamples, 0);
    std::fill_n(GetTerrainVisualMap(patch), 2 * VISUAL_CELLS, kRock);
    UpdateTerrainHeightMap(patch);
    scene.Draw({.pos = {4, 0, 0}, .w = 30, .h = 40});

    const std::vector<Sample> mirrored = SamplesOfKind(scene, Sample::kKindReflection);
    // The cliff is 24 samples wide and hangs 26 - 3 rows deep.
    EXPECT_EQ(mirrored.size(), 24u * 23);
    EXPECT_TRUE(std::all_of(mirrored.begin(), mirrored.end(), [](Sample s) { return s.Visual() == kRock; }));
}

TEST(Render, TheFarEdgeOfAPatchShowsItsLastCell) {
    // One cell too far along a row is the first cell of the next. Those are rock, and lie hidden under the water.
    Scene scene;
    Patch* const patch = AddFlatPatch(scene, 100, kGrass);
    for (int row = 0; row < VISUAL_CELLS; ++row) GetTerrainVisualMap(patch)[row * VISUAL_CELLS] = kRock;
    for (int row = 0; row < kHeightSamples; ++row) GetTerrainHeightMap(patch)[row * kHeightSamples] = 0;
    UpdateTerrainHeightMap(patch);

    // Few views have a sample on the far edge whose weights add up to 1. The second of these has two.
    for (const float yaw : {205.0f, 206.0f}) {
        scene.Draw({.pos = {8, 4, 100}, .yaw = yaw, .zoom = 7.5, .water = 90, .w = 40, .h = 20});
        const std::vector<Sample> samples = SamplesOfKind(scene, Sample::kKindMeshOrEvenPatch);
        // With no samples the loop below would pass without having looked at anything.
        ASSERT_FALSE(samples.empty());
        for (const Sample sample : samples) ASSERT_NE(sample.Visual(), kRock) << yaw;
    }
}

TEST(Render, TheShadowFallsOnGroundWithinReachInItsLastShadeAtMost) {
    Scene scene;
    AddFlatPatch(scene, 100, kGrass | kVisualShadeMask);
    // Only the last shade of this ramp is blue, so a blue cell proves that the shadow chose that
    // shade and went no further. In the shadow blue 5 is dimmed to 3.
    GetMaterialArr()[kGrass].shade[kRampUpper][kMaterialShades - 1].bg = {0, 0, 255};
    constexpr uint8_t kShadedBlue = PaletteIndex(0, 0, 3);

    EXPECT_EQ(scene.Draw({.pos = {4, 4, 100}, .w = 20, .h = 20}).At(10, 10).bk, kShadedBlue);
    // 62 height units are five rows.
    EXPECT_EQ(scene.Draw({.pos = {4, 4, 162}, .w = 20, .h = 20}).At(10, 5).bk, kShadedBlue);
    // Four units higher the ground is out of the shadow's reach and keeps its green, so the limit
    // lies between 62 and 66.
    EXPECT_EQ(scene.Draw({.pos = {4, 4, 166}, .w = 20, .h = 20}).At(10, 5).bk, kGreen);
}

TEST(Render, MoreMeshesThanCanBeDrawnAreLeftOutOfThatFrameOnly) {
    Scene scene;
    std::string faces;
    for (int i = 0; i < 10'000; ++i) faces += "3 0 1 2\n";
    Mesh* const floor = scene.AddMesh("-999 -999 9 0 0 0 0\n999 -999 9 0 0 0 0\n0 999 9 0 0 0 0\n", faces);
    // Drawing all of these would take hours.
    for (int i = 0; i < 10'000; ++i) CreateInst(floor, kPlacedInstFlags, nullptr, nullptr, kNoStoryId);
    // This asks for 100 million triangles. The frame has to stop early, yet must show what it drew
    // until then.
    scene.Draw({});
    EXPECT_FALSE(SamplesOfKind(scene, Sample::kKindMeshOrEvenPatch).empty());

    DeleteMesh(floor);
    Mesh* const slab = scene.AddMesh("0 0 9 0 0 0 0\n9 0 9 0 0 0 0\n0 9 9 0 0 0 0\n", "3 0 1 2\n");
    CreateInst(slab, kPlacedInstFlags, nullptr, nullptr, kNoStoryId);
    // The same renderer draws again. A single triangle appears only if the work spent on the frame
    // before no longer counts.
    scene.Draw({});
    EXPECT_FALSE(SamplesOfKind(scene, Sample::kKindMeshOrEvenPatch).empty());
}

/// The sanitizers are the real judge of this one.
TEST(Render, WildNumbersStillFillTheGrid) {
    constexpr float kWild[] = {0, 1e-30f, -1, 3e4, 1e9, -1e19f, FLT_MAX, INFINITY, -INFINITY, NAN};
    Scene scene;
    BuildLandscape(scene, {.patches = 8, .meshes = 20});
    Sprite* const figure = scene.sprites[0].get();
    // These instances stay for the rest of the test, so each frame below meets wild places,
    // heights, yaws and transforms together, whatever number of the shot is being tried.
    for (const float wild : kWild) {
        scene.Stand(figure, {wild, 30, 300}, wild);
        scene.Stand(figure, {30, 30, wild});
        const double tm[16] = {wild, 0, 0, 0, 0, 1e6, 0, 0, 0, 0, wild, 0, 30, 30, 250, 1};
        CreateInst(GetLastMesh(scene.world), kPlacedInstFlags, tm, nullptr, kNoStoryId);
    }

    Shot tame = VisitLandscape(scene, 30, 30, 20);
    tame.w = 21;
    tame.h = 9;
    Shot shot;
    // These point into `shot`, which is assigned to but never replaced, so they stay valid. The
    // tame values must be copied in before the wild one is written, or they would wipe it out.
    float* const numbers[] = {&shot.pos[0], &shot.pos[2],   &shot.yaw,     &shot.zoom,
                              &shot.water,  &shot.light[0], &shot.light[3]};
    for (const float wild : kWild) {
        scene.player = scene.Stand(figure, {0, 0, wild}, wild);
        for (float* const number : numbers) {
            for (const int scroll : {0, INT_MAX, INT_MIN}) {
                // Taken from the last stamp before `shot` is overwritten. The product wraps round
                // in 64 bits, so time leaps forwards and backwards between frames.
                const uint64_t stamp = shot.stamp * 31 - 12345;
                shot = tame;
                shot.stamp = stamp;
                shot.scroll = {scroll, scroll};
                *number = wild;
                // Cells of an earlier frame must not pass for new ones.
                scene.cells.clear();
                scene.Draw(shot);
                for (const AnsiCell& cell : scene.cells)
                    ASSERT_TRUE(cell.bk >= kFirstCubeColor && cell.bk <= kLastCubeColor) << wild;
                // Even for a point at infinity or NaN the projection stays within half the range
                // of int, which leaves a caller room to add to it.
                ASSERT_LE(std::abs(Project(scene, {wild, wild, wild})[0]), INT_MAX / 2);
            }
        }
    }
}

}  // namespace
