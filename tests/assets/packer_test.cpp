/*
 * Packs small sprite recipes and reads the result back with the engine's own loader, so that
 * writer and reader are checked against each other. Packed writes a recipe into a scratch folder,
 * packs it within the test process and hands the loaded sprite to the test, which compares single
 * cells. Two tests use child processes instead: one runs the packer program and compares its files
 * with those of the build, the other expects the packer to exit with a message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "assets/packer/stages.h"
#include "base/file.h"
#include "engine/sprite/sprite.h"
#include "tests/support/scratch_dir.h"

namespace {

// Indexes into the 256-colour terminal palette for the colours in kColors: 500 is 16 + 36 * 5 =
// 196, and 005 is 16 + 5 = 21.
constexpr uint8_t kRed = 196;
constexpr uint8_t kBlue = 21;
constexpr const char* kColors = "colour r 500\ncolour b 005\n";

void PackSource(const ScratchDir& folder, const std::string& source) {
    folder.Write("sprites/colours.txt", kColors);
    folder.Write("sprites/art.txt", source);
    PackSprites({.sources = folder.path, .out = folder.path / "out"});
}

/// The sprite "it" of `source`, as the engine reads it.
std::unique_ptr<Sprite, decltype(&FreeSprite)> Packed(const std::string& source) {
    // The sprite is loaded before this folder's destructor runs. The relative path below counts on
    // ScratchDir being the working directory.
    const ScratchDir folder;
    PackSource(folder, source);
    return {LoadSprite("out/sprites/it.xp", nullptr, nullptr, true), FreeSprite};
}

// Leaving `spare` out of the initialiser sets it to zero, so cells compare by colours and glyph
// alone.
AnsiCell WithoutHeight(AnsiCell cell) { return {cell.fg, cell.bk, cell.gl}; }

TEST(Packer, GivesTheSameBytesAsWhenTheBuildRanIt) {
    const ScratchDir folder;
    // execl replaces the forked child, so the exit code is the packer's own. A failure must end
    // the test here, since the iterator below throws if "again" does not exist.
    ASSERT_EXIT(execl(PACKER, PACKER, ASSET_SOURCES, "again", nullptr), testing::ExitedWithCode(0), "");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("again")) {
        if (entry.is_directory()) continue;
        const auto name = entry.path().lexically_relative("again");
        EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(GLYPHWALK_DATA_DIR / name)) << name;
        ++files;
    }
    // Without a count, a packer that wrote nothing would pass the loop.
    EXPECT_GT(files, 93);
}

TEST(Packer, FindsTheCellForEachFourPixels) {
    const struct {
        const char* what;
        // Two rows of two pixels make one cell. In the glyph cases the quote after the character
        // fills the second column, and the lower row gives foreground and background: "rb" is red
        // on blue.
        std::string upper, lower;
        AnsiCell cell;
    } cases[] = {
        {"one colour", "rr", "rr", {kRed, kRed, ' '}},
        {"stacked", "rr", "bb", {kBlue, kRed, kGlyphLowerHalf}},
        {"side by side", "rb", "rb", {kRed, kBlue, kGlyphLeftHalf}},
        {"half a hole", ".b", ".b", {kBlue, kTransparent, kGlyphRightHalf}},
        {"a lone pixel grows to a half", "r.", "..", {kRed, kTransparent, kGlyphUpperHalf}},
        {"a glyph", "♦'", "rb", {kRed, kBlue, 0x04}},
        {"a glyph on nothing", "é'", "r.", {kRed, kTransparent, 0x82}},
    };
    for (const auto& c : cases) {
        const auto sprite = Packed("sprite it flat\n| " + c.upper + "bb\n| " + c.lower + "bb\n");
        ASSERT_TRUE(sprite) << c.what;
        EXPECT_EQ(WithoutHeight(sprite->atlas[0].cells[0]), c.cell) << c.what;
    }
}

TEST(Packer, LayersPartsAndMirrorsTheLeftHeadings) {
    const auto sprite = Packed(R"(
        picture body at 0 0
        | rr
        | rr
        picture tool.edge at 0 0 behind 4
        | /'
        | b.
        picture hat
        | bbbb
        | bbbb
        animation still
        | body tool.edge hat
        sprite it world shows still without hat swap rb,br)");
    ASSERT_TRUE(sprite);
    ASSERT_EQ(sprite->angles, 8);
    // The swap turns the body blue and the tool red. Heading 2 shows the tool over the body in
    // column 1, heading 4 hides it behind the body, and heading 6 mirrors heading 2, so '/' in
    // column 1 becomes '\\' in column 0.
    const auto cell = [&](int heading, int x) {
        return WithoutHeight(GetSpriteFrame(sprite.get(), 0, 0, heading)->cells[x]);
    };
    EXPECT_EQ(cell(2, 0), (AnsiCell{kTransparent, kTransparent, ' '}));
    EXPECT_EQ(cell(2, 1), (AnsiCell{kRed, kBlue, '/'}));
    EXPECT_EQ(cell(4, 1), (AnsiCell{kBlue, kBlue, ' '}));
    EXPECT_EQ(cell(6, 0), (AnsiCell{kRed, kBlue, '\\'}));
}

TEST(Packer, MirrorsAReflectionAboutTheGround) {
    // Three cells, the lowest of them in front of the point where the sprite stands.
    const auto sprite = Packed("sprite it world at 0 -2\n| rr\n| ..\n| bb\n| bb\n| bb\n| bb\n");
    ASSERT_TRUE(sprite);
    ASSERT_EQ(sprite->projs, 2);
    const Sprite::Frame& upright = sprite->atlas[0];
    const Sprite::Frame& reflected = sprite->atlas[1];
    ASSERT_EQ(upright.cells.size(), 3u);
    // ref[1] counts half cells from the bottom. The frame is 3 cells or 6 half cells high, so
    // mirroring turns 2 into 6 - 2 = 4.
    EXPECT_EQ(upright.ref[1], 2);
    EXPECT_EQ(reflected.ref[1], 4);
    EXPECT_EQ(upright.cells[2].gl, kGlyphUpperHalf);
    EXPECT_EQ(reflected.cells[0].gl, kGlyphLowerHalf);

    // From the bottom row up. The lowest cell gets the height of the one above it, 2, and the
    // reflection has the same heights negated, in reverse row order.
    const int heights_in_half_cells[] = {2, 2, 4};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(upright.ref[2] + 2 * upright.cells[row].spare, heights_in_half_cells[row]);
        EXPECT_EQ(reflected.ref[2] + 2 * reflected.cells[2 - row].spare, -heights_in_half_cells[row]);
    }
}

TEST(Packer, NamesTheFileAndLineOfAMistakeInASprite) {
    const struct {
        const char* source;
        // A regular expression, in which '.' stands for any character. In the case "defined twice"
        // the error is in colours.txt because art.txt, read first, has already defined 'r'.
        const char* message;
    } cases[] = {
        {"# A comment and a blank line count as lines.\n\nsprit it flat", "art.txt:3: did not expect 'sprit'"},
        {"| rr", "art.txt:1: did not expect '.'"},
        {"sprite it", "art.txt:1: something is missing after 'it'"},
        {"colour x 060", "art.txt:1: '060' is not a colour"},
        {"colour r 111", "colours.txt:1: 'r' is defined twice"},
        {"picture p\n| rr\n| rQ", "art.txt:3: unknown colour 'Q'"},
        {"picture p\n| rr\n| rrrr", "art.txt:3: the row is not as wide"},
        {"picture p\n| rr rr rr rr rr\n| rr", "art.txt:3: something is missing after 'rr'"},
        {"picture p\n| rr", "art.txt:1: a picture needs an even number of rows"},
        {"picture p\n| €'\n| rb", "art.txt:2: '€' is not a glyph of code page 437"},
        {"picture p 0 0\n| rr\n| rr", "art.txt:1: did not expect '0'"},
        {"picture p at 4\n| rr\n| rr", "art.txt:1: something is missing after '4'"},
        {"colour x 111\n| rr", "art.txt:2: did not expect a row"},
        {"animation a\n| legs", "art.txt:2: unknown picture 'legs'"},
        {"sprite it world without hat\n| rr\n| rr", "art.txt:1: no picture is called 'hat'"},
        {"sprite it world at 0 -40\n| rr\n| rr", "art.txt:1: .* reaches too far down"},
    };
    const ScratchDir folder;
    for (const auto& c : cases) EXPECT_EXIT(PackSource(folder, c.source), testing::ExitedWithCode(1), c.message);
}

}  // namespace
