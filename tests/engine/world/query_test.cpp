/*
 * Compares queries and picks with slower, simpler calculations over random worlds, and pins down
 * their edge cases in small worlds built by hand. A query walks the tree with a set of planes and
 * skips what lies outside; a pick follows a line and returns the highest hit above the height that
 * the caller puts into hit[2]. The counters bsp_tests, bsp_nodes and bsp_insts describe the latest
 * query, so they are read right after it.
 */
#include <algorithm>
#include <cmath>

#include "engine/world/internal/structures.h"
#include "tests/support/sprite_sheet.h"
#include "world_fixture.h"

namespace {

using Queries = WorldScene;

// The three bits of the corner number choose the low or high end of x, y and z: corner 5 takes the
// high x, the low y and the high z. A corner exactly on the plane counts as outside.
bool HasCornerInside(const Inst* inst, const double plane[4]) {
    for (int corner = 0; corner < 8; ++corner) {
        const double x = inst->bbox[corner & 1], y = inst->bbox[2 + corner / 2 % 2], z = inst->bbox[4 + corner / 4];
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] > 0) return true;
    }
    return false;
}

TEST_F(Queries, AgreeWithTestingEveryInstance) {
    for (int i = 0; i < 300; ++i) AddRandomInst();
    RebuildWorld(world, false);
    // These come after the rebuild, so they are attached one by one, and those that don't fit the
    // root's box stay loose. Both kinds must be found.
    for (int i = 0; i < 60; ++i) AttachInst(world, AddRandomInst());
    const std::vector<Inst*> all = QueryInsts(world);
    ASSERT_EQ(all.size(), 360u);

    for (int round = 0; round < 200; ++round) {
        const int planes = 1 + round % 6;
        double plane[6][4];
        for (auto& p : plane) {
            std::generate_n(p, 3, [&] { return Between(-1, 1); });
            p[3] = Between(-10, 50);
        }
        // Instances are removed from a copy of the full list, which keeps their order, so the
        // comparison also demands that culling never reorders the result.
        std::vector<Inst*> expected = all;
        // An instance goes as soon as one plane has all its corners outside. A box near an edge
        // between two planes may therefore stay although it misses the space they enclose.
        for (int i = 0; i < planes; ++i)
            std::erase_if(expected, [&](Inst* x) { return !HasCornerInside(x, plane[i]); });
        ASSERT_EQ(QueryInsts(world, planes, plane), expected) << "round " << round;
    }
}

TEST_F(Queries, TestNoBoxBelowOneThatIsWhollyInsideOrOutside) {
    // The pairs form two leaves under a root, with boxes from 0 to 2 and from 90 to 92.
    for (const double x : {0, 1, 90, 91}) AddPyramid(x, 0, 0);
    RebuildWorld(world, false);
    // For x > 91.5 the root is cut, the first leaf is outside and the second is cut, which takes 3
    // tests. Its two instances take 2 more, and the one from 90 to 91 drops out. When the root is
    // wholly inside, its single test covers everything below it.
    const struct {
        const char* what;
        double plane[1][4];
        int tests, nodes, insts;
    } cases[] = {
        {"all inside", {{1, 0, 0, 5}}, 1, 3, 4},
        {"touching is outside", {{-1, 0, 0, 0}}, 1, 0, 0},
        {"between the two leaves", {{1, 0, 0, -50}}, 3, 2, 2},
        {"through a leaf", {{1, 0, 0, -91.5}}, 5, 2, 1},
    };
    for (const auto& c : cases) {
        QueryInsts(world, 1, c.plane);
        EXPECT_EQ(std::tuple(bsp_tests, bsp_nodes, bsp_insts), std::tuple(c.tests, c.nodes, c.insts)) << c.what;
    }
}

TEST_F(Queries, HideOnlySpritesAndMarkItems) {
    Inst* mesh = AddPyramid(0, 0, 0);
    Inst* sprite = AddFigure({});
    Inst* item = AddItem({}, Item::EDIT);
    for (Inst* inst : {mesh, sprite, item}) HideInst(inst);
    EXPECT_EQ(QueryInsts(world), (std::vector{mesh, item}));
    // The hidden sprite is still counted: it is dropped after the walk has reached it.
    EXPECT_EQ(bsp_insts, 3);

    using Report = std::tuple<int, int, const void*>;
    // The other callbacks stay null, and the pyramid is passed over without a call. The hidden
    // sprite makes no call either, so the single report comes from the item.
    const QueryWorldCB callbacks = {
        .sprite_cb = [](Inst*, Sprite*, const float*, float, int anim, int frame, const int reps[4], void* last) {
            *static_cast<Report*>(last) = Report(anim, frame, reps);
        }};
    Report last;
    QueryWorld(world, 0, nullptr, &callbacks, &last);
    // For an item, the pointer passed as reps is the address of the Item itself, and here anim -1
    // goes with it.
    EXPECT_EQ(last, Report(-1, 1, GetInstItem(item, nullptr, nullptr)));

    ShowInst(sprite);
    EXPECT_EQ(QueryInsts(world), (std::vector{mesh, sprite, item}));
}

using Picks = WorldScene;

/// The highest crossing of a line with the sides of a pyramid, from their planes rather than from triangles.
double TopCrossing(const MeshInst& inst, const double pos[3], const double dir[3]) {
    const double size = inst.tm[0], base = inst.tm[14];
    double top = -INFINITY;
    for (const int axis : {0, 1}) {
        for (const int side : {-1, 1}) {
            // On a side, twice the distance from the middle is what is left of the height.
            const auto offset = [&](int on, double t) { return pos[on] + dir[on] * t - inst.tm[12 + on] - size / 2; };
            const double t = (base + size - pos[2] - 2 * side * offset(axis, 0)) / (2 * side * dir[axis] + dir[2]);
            const double z = pos[2] + dir[2] * t;
            if (z >= base && 2 * std::abs(offset(1 - axis, t)) <= base + size - z) top = std::max(top, z);
        }
    }
    return top;
}

TEST_F(Picks, AgreeWithTryingEveryInstance) {
    std::vector<Inst*> insts;
    for (int i = 0; i < 200; ++i) {
        insts.push_back(AddPyramid(Between(-50, 50), Between(-50, 50), Between(-50, 50), Between(2, 15)));
        // Instances up to this one enter the tree together; later ones are attached singly, and
        // those outside the root's box stay loose.
        if (i == 150) RebuildWorld(world, false);
        AttachInst(world, insts.back());
    }
    int hits = 0;
    for (int round = 0; round < 1000; ++round) {
        // Every tenth line is exactly vertical.
        const double lean = round % 10 == 0 ? 0 : 2;
        const double pos[3] = {Between(-50, 50), Between(-50, 50), Between(-50, 50)};
        const double dir[3] = {lean * Between(-1, 1), lean * Between(-1, 1), -Between(0.5, 2)};
        Inst* highest = nullptr;
        double top = -30;
        for (Inst* inst : insts) {
            const double z = TopCrossing(*As<MeshInst>(inst), pos, dir);
            // A pick sees the tree alone, so loose instances, which have no parent, are left out
            // here as well. The search starts at -30, the same height as the seed in hit[2].
            if (inst->parent && z > top) std::tie(highest, top) = std::pair(inst, z);
        }

        double hit[3] = {0, 0, -30};
        ASSERT_EQ(HitWorld(world, pos, dir, hit, nullptr, false, true), highest) << "round " << round;
        ASSERT_NEAR(hit[2], top, 1e-9);
        hits += highest != nullptr;
    }
    // Guards against agreement that consists mostly of misses.
    EXPECT_GT(hits, 300);
}

TEST_F(Picks, KeepToTheirSpanOfHeightsAndTheirKindOfInstance) {
    Inst* low = AddPyramid(0, 0, 0, 4);
    Inst* high = AddPyramid(0, 0, 20, 4);
    Inst* live = AddPyramid(0, 0, 10, 4, kLiveInstFlags);
    AddPyramid(0, 0, 30, 4, INST_VISIBLE);
    RebuildWorld(world, false);
    // At (2, 1) the line passes 1 from the middle of each pyramid, so it meets a side 2 above the
    // base. The one at 30 is not in the tree and is never returned. The normal keeps the length of
    // the cross product: (4, 0, 0) x (2, 2, 4) = (0, -16, 8).
    const struct {
        const char* what;
        double from, seed;
        bool segment, persistent;
        Inst* inst;
        double z;
    } cases[] = {
        {"the highest in the tree, even above the start", 5, -1, false, true, high, 22},
        {"a segment ends at its start", 21, -1, true, true, low, 2},
        {"which belongs to it", 22, -1, true, true, high, 22},
        {"only what is above the seed", 5, 22, false, true, nullptr, 22},
        {"run-time instances", 50, -1, true, false, live, 12},
    };
    for (const auto& c : cases) {
        const double pos[3] = {2, 1, c.from}, dir[3] = {0, 0, -8};
        std::array<double, 3> hit = {0, 0, c.seed}, normal = {};
        EXPECT_EQ(HitWorld(world, pos, dir, hit.data(), normal.data(), c.segment, c.persistent), c.inst) << c.what;
        // A miss must leave the caller's hit and normal as they were.
        EXPECT_EQ(hit, c.inst ? (std::array{2.0, 1.0, c.z}) : (std::array{0.0, 0.0, c.z})) << c.what;
        EXPECT_EQ(normal, c.inst ? (std::array{0.0, -16.0, 8.0}) : (std::array{0.0, 0.0, 0.0})) << c.what;
    }
}

TEST_F(Picks, MeetTheOpaqueCellsOfTheFrameThatFacesThem) {
    // Four view angles of 2 x 2 cells, beside their reflections. Each cell has a height digit of its own.
    const SheetLayer layout = {.rows = {"4"}};
    const SheetLayer digits = {.rows = {"01", "23", "45", "67", "89", "AB", "CD", "EF"}};
    const SheetLayer picture = {.rows = {"~#"}, .bk = {0, 0, 255}};
    Sprite* sprite = DecodeSprite(Gzip(SheetContent(4, 8, {layout, digits, picture})));
    ASSERT_NE(sprite, nullptr);
    const float foot[3] = {10, 20, 100};
    Inst* inst = CreateInst(world, sprite, kPlacedInstFlags, foot, 0, 0, 0, kNoReps, nullptr, kNoStoryId);
    // Its apex is at -1000, below the seed of 0, so it shares the tree with the sprite but can't
    // be hit.
    AddPyramid(-500, -500, -2000, 1000);
    RebuildWorld(world, false);

    constexpr int kMiss = -1;
    // Two cells reach 0.667 to each side and 24.63 up, so 10.7 is just beside the sprite and 125
    // just over it. Left and right turn with the view: north is on the left looking east and on
    // the right looking west, hence digits 6 and 15.
    const struct {
        const char* what;
        double through[3], dir[3];
        int digit;
    } cases[] = {
        {"lower left", {9.7, 20, 106}, {0, 1, -9}, 2},
        {"upper right", {10.3, 20, 118}, {0, 1, -9}, 1},
        {"the transparent upper left", {9.7, 20, 118}, {0, 1, -9}, kMiss},
        {"beside it", {10.7, 20, 106}, {0, 1, -9}, kMiss},
        {"over it", {10.3, 20, 125}, {0, 1, -9}, kMiss},
        {"looking east, north is on the left", {10, 20.3, 106}, {1, 0, -9}, 6},
        {"looking south", {10.3, 20, 106}, {0, -1, -9}, 10},
        {"looking west", {10, 20.3, 106}, {-1, 0, -9}, 15},
        {"straight down", {10, 20, 106}, {0, 0, -9}, kMiss},
    };
    for (const auto& c : cases) {
        double hit[3] = {};
        const Inst* found = HitWorld(world, c.through, c.dir, hit, nullptr, false, true);
        EXPECT_EQ(found, c.digit == kMiss ? nullptr : inst) << c.what;
        // The height comes from the digit of the cell and not from where the line crosses it:
        // digit 2 gives 104 + 24.6336 = 128.6336 for a line that passes the sprite at 106.
        EXPECT_NEAR(hit[2], c.digit == kMiss ? 0 : 104 + 12.3168 * c.digit, 1e-3) << c.what;
    }
    // The instance refers to the sprite, so it is deleted first.
    DeleteInst(inst);
    FreeSprite(sprite);
}

}  // namespace
