// Whole frames of generated landscapes. The checksums pin every cell: work on the renderer's speed must not move them.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/support/scene.h"

namespace {

// Counted by the operator new at the end of the file, which serves the whole test program, so a
// test must zero it right before the part it measures.
size_t allocations = 0;

/// FNV-1a.
uint32_t Checksum(const std::vector<AnsiCell>& cells) {
    // The four fields go in one by one in a fixed order, so `spare` counts too and the sum depends
    // on where in the grid a cell stands.
    uint32_t sum = 2166136261;
    for (const AnsiCell& cell : cells)
        for (const uint8_t byte : {cell.fg, cell.bk, cell.gl, cell.spare}) sum = (sum ^ byte) * 16777619;
    return sum;
}

constexpr uint32_t kSeeds[] = {4, 9};
constexpr std::array<float, 4> kLowHardLight = {-1.2f, 0.7f, 0.4f, 0.1f};

/// One frame after another, since a frame depends on how the view came there.
const struct Step {
    const char* what;
    float x, y, yaw;
    std::array<uint32_t, 2> checksums;  ///< For each of kSeeds.
    // Take calls it last, so it can override the size, zoom, water and light. The default does
    // nothing, which spares Take a check for null.
    void (*adjust)(Shot&) = [](Shot&) {};
} kSteps[] = {
    {"the first frame", 64, 64, 45, {0x95D678A6, 0x2F973E96}},
    {"a small step", 64.3f, 64.2f, 45, {0x6BCFDC01, 0xB2550A5F}},
    {"a turn", 64.3f, 64.2f, 101.5f, {0x2E131B99, 0xC7B96915}},
    {"walking and turning", 40.7f, 81.1f, -163, {0xC576F615, 0xDE80A50E}},
    {"along an axis, at the corner of the map", 2, 3, 0, {0x754FDE8C, 0xF0222796}},
    {"scrolled, in an odd grid",
     90,
     50,
     270,
     {0xA743768D, 0x168F8201},
     [](Shot& s) { s.w = 77, s.h = 31, s.scroll[0] = 19, s.scroll[1] = -3; }},
    {"from close by", 70, 30, 20, {0xD9D69467, 0x166F2D0E}, [](Shot& s) { s.zoom = 3.5f; }},
    {"from afar, in a flood", 64, 64, 200, {0x0752C928, 0x02A13D2C}, [](Shot& s) { s.zoom = 0.6f, s.water = 300; }},
    {"in a low, hard light", 50, 100, 135, {0xD9FDB574, 0xA4C5AE01}, [](Shot& s) { s.light = kLowHardLight; }},
};

void Take(Scene& scene, const Step& step) {
    Shot shot = VisitLandscape(scene, step.x, step.y, step.yaw);
    // Derived from the position in kSteps: the first frame is at 310'000, the third at 930'000.
    // `step` must therefore refer into the array and not to a copy. A step put in between shifts
    // the time of those after it, which can move their checksums.
    shot.stamp = (&step - kSteps + 1) * 310'000;
    step.adjust(shot);
    scene.Draw(shot);
}

TEST(Frames, StayAsTheyWere) {
    for (size_t i = 0; i < std::size(kSeeds); ++i) {
        // Each seed gets a new scene, so its first step has no earlier view to depend on.
        Scene scene;
        BuildLandscape(scene, {.seed = kSeeds[i], .patches = 16, .meshes = 200});
        for (const Step& step : kSteps) {
            Take(scene, step);
            EXPECT_EQ(Checksum(scene.cells), step.checksums[i]) << step.what << ", seed " << kSeeds[i];
        }
    }
}

TEST(Frames, AllocateNothingOnceTheyHaveSeenAsMuch) {
    Scene scene;
    BuildLandscape(scene, {.patches = 16, .meshes = 200});
    allocations = 0;
    for (const Step& step : kSteps) Take(scene, step);
    // Shows that the counter sees the drawing at all. Without this, the zero below could also mean
    // that nothing is counted.
    ASSERT_GT(allocations, 0u);

    allocations = 0;
    for (const Step& step : kSteps) Take(scene, step);
    EXPECT_EQ(allocations, 0u);
}

}  // namespace

// This form does the counting and plain new forwards to it. The memory comes from malloc, so the
// deletes have to use free.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size);
}
void* operator new(size_t size) { return operator new(size, std::nothrow); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
