/*
 * Checks the base helpers where their contracts are easiest to break: overruns, failed writes,
 * special files, singular matrices and numbers out of range. The tests share no state; those that
 * touch files each work in a scratch folder of their own, through relative paths.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <numbers>

#include "base/assertion.h"
#include "base/bytes.h"
#include "base/file.h"
#include "base/keys.h"
#include "base/matrix.h"
#include "base/numeric.h"
#include "base/text.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(Assertion, NamesConditionAndPlace) {
    // The expected text is a regular expression, so the plus sign is escaped and the line number
    // left open.
    EXPECT_DEATH(ASSERT(1 + 1 == 3), "tests/base/base_test.cpp:[0-9]+: assertion failed: 1 \\+ 1 == 3");
}

TEST(ByteReader, AnOverrunFailsForGood) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    ByteReader in{bytes};
    EXPECT_EQ(ReadU16LE(in), 0x0201);
    EXPECT_EQ(ReadU16BE(in), 0x0304);
    EXPECT_EQ(ReadU16LE(in), 0);
    EXPECT_EQ(ReadU8(in), 0) << "although one byte is left";
    EXPECT_TRUE(in.failed);
}

TEST(File, AFailedReplacementLeavesTheOldFileAndNoOther) {
    const ScratchDir dir;
    dir.Write("map", "old");
    // The callback writes and then returns false, since fputs succeeds, which stands for a failure
    // halfway through.
    EXPECT_FALSE(ReplaceFile("map", [](FILE* file) { return std::fputs("half", file) < 0; }));
    EXPECT_EQ(AsText(ReadFile("map").value()), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);

    // Replacing through a link must change the file it points to.
    std::filesystem::create_symlink("map", "link");
    EXPECT_TRUE(ReplaceFile("link", AsBytes("new")));
    EXPECT_EQ(AsText(ReadFile("map").value()), "new");
}

TEST(File, OnlyRegularFilesAreTouched) {
    const ScratchDir dir;
    // Opening a pipe that has no writer would block, so a plain open would hang the test.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    for (const char* path : {"pipe", ".", "/dev/zero", "missing"}) {
        EXPECT_FALSE(ReadFile(path)) << path;
        EXPECT_FALSE(ReadFileStart(path, 1)) << path;
    }
    EXPECT_FALSE(ReplaceFile("pipe", AsBytes("text")));
}

TEST(Matrix, InverseUndoesAndSingularIsRefused) {
    const double m[16] = {2, 1, 0, 3, -1, 4, 2, 0, 5, 0, 1, 1, 7, -2, 3, 1};
    double inverse[16], product[16];
    ASSERT_TRUE(Invert(m, inverse));
    MatProduct(m, inverse, product);
    // Every fifth element, 0, 5, 10 and 15, lies on the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0, 1e-12) << i;

    // The second row is all zero, so there is no inverse. `product` still holds the identity from
    // above, which shows whether Invert wrote to it.
    const double flat[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(Invert(flat, product));
    EXPECT_NEAR(product[0], 1, 1e-12) << "the result is left alone";
}

TEST(Matrix, RotationIsRightHandedAndPlanesTurnBack) {
    const double up[3] = {0, 0, 1}, east[4] = {1, 0, 0, 0};
    double turn[16], vector[4], plane[4];
    Rotation(up, std::numbers::pi / 2, turn);
    Product(turn, east, vector);
    // The transpose of a rotation turns the other way, hence -1 where the product gives 1.
    TransposeProduct(turn, east, plane);
    EXPECT_NEAR(vector[1], 1, 1e-12);
    EXPECT_NEAR(plane[1], -1, 1e-12);
}

TEST(Numeric, EveryNumberConverts) {
    // Fractions are cut towards zero, values out of range stop at the nearest limit, and NaN
    // becomes 0.
    const std::pair<double, int> cases[] = {{-2.9, -2}, {3e9, INT_MAX}, {-INFINITY, INT_MIN}, {NAN, 0}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(Saturate(value), expected) << value;
    EXPECT_EQ(Saturate<int64_t>(0x1p63), INT64_MAX);
    EXPECT_EQ(Saturate<uint8_t>(-0.5), 0);
    EXPECT_EQ(RoundToInt(-2.5), -2);
}

TEST(Keys, CodesAreStable) {
    EXPECT_EQ(std::tuple(VYK_0, VYK_A, VYK_NUMPAD_0, VYK_F1, VYK_LSHIFT), std::tuple(18, 28, 57, 73, 100));
    EXPECT_STREQ(caps[116], "VYK_OEM_QUOTATION");
}

// A newline becomes a space; the other control bytes, 0x9B among them, become question marks.
TEST(Text, NothingThatDrivesATerminalIsShown) { EXPECT_EQ(Printable("a\033[2J\n\r\x7F\x9B~"), "a?[2J ???~"); }

}  // namespace
