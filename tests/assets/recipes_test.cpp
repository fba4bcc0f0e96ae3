// The recipes for meshes and landscapes, and the images that the packer writes.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>

#include "assets/packer/internal/maps/landscape.h"
#include "base/cell.h"
#include "tests/support/scratch_dir.h"

namespace {

// Kept in a file of its own, so that line numbers in messages about m.txt count from the first
// line of the test's source.
constexpr const char* kPaint = "paint grey 808080\n";
constexpr const char* kGround = "000 000  111 111  222 222  333 333 blank\n";

Models ModelsFrom(const ScratchDir& folder, const std::string& source) {
    folder.Write("meshes/a.txt", kPaint);
    folder.Write("meshes/m.txt", source);
    return ReadModels("meshes");
}

// Provides two grounds, sand and grass, and one mesh, rock. A recipe that names anything else,
// such as 'mud' or 'tree', is a mistake.
Landscape LandscapeFrom(const ScratchDir& folder, const std::string& source) {
    folder.Write("materials.txt", std::string("sand ") + kGround + "grass " + kGround);
    folder.Write("land.txt", source);
    return ReadLandscape("land.txt", ReadMaterials("materials.txt"), ModelsFrom(folder, "mesh rock\nbox grey 1 1 1"));
}

/// A packed image as libpng reads it.
struct Picture {
    // Leaves the format as libpng found it in the file, so tests can check `png.format`. EXPECT is
    // used because ASSERT cannot return from a constructor. The finishing call also releases what
    // libpng allocated.
    explicit Picture(const std::string& name) {
        EXPECT_TRUE(png_image_begin_read_from_file(&png, (GLYPHWALK_DATA_DIR "/" + name).c_str())) << name;
        bytes.resize(PNG_IMAGE_SIZE(png));
        EXPECT_TRUE(png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) << name;
    }

    // libpng refuses a structure without this version; the remaining fields must start at zero.
    png_image png{.version = PNG_IMAGE_VERSION};
    std::vector<uint8_t> bytes;
};

TEST(Recipes, MakeClosedBodiesThatFaceOutwards) {
    const struct {
        const char* statement;
        size_t triangles;
        // Worked out by hand. The second box narrows from 2 by 2 to an edge of length 2 at height
        // 3, a wedge of 2 * 2 * 3 / 2 = 6. The lathe makes two pyramids on a square of area 2,
        // each 2 * 3 / 3 = 2. The ring has 3 boxes of 1 * 2 * 3.
        double volume;
    } cases[] = {
        {"box grey 2 3 4", 12, 24},
        {"box grey 2 2 0  2 0 3  tilt 30", 8, 6},
        {"lathe grey 4  0 -3  1 0  0 3", 8, 4},
        {"box grey 1 1 1  size 1 2 3  at 5 0 0  ring 3", 36, 18},
    };
    const ScratchDir folder;
    for (const auto& c : cases) {
        // Moving the body away from the origin makes the volume a test of closedness: with a
        // triangle missing, the sum would depend on the position. The model is copied, as the map
        // it comes from is a temporary.
        const Model model = ModelsFrom(folder, std::string("mesh it\n") + c.statement + " at 0 0 9").at("it");
        // Adds the signed volumes of the tetrahedra between the origin and each triangle.
        // Triangles that face inwards count negative.
        double volume = 0;
        for (const Facet& f : model)
            volume += Dot(f.corners[0].pos, CrossProduct(f.corners[1].pos, f.corners[2].pos)) / 6;
        EXPECT_EQ(model.size(), c.triangles) << c.statement;
        EXPECT_NEAR(volume, c.volume, 1e-9) << c.statement;
    }
}

TEST(Recipes, ShapePaintAndPlantOnlyWhereTheySay) {
    const ScratchDir folder;
    // Turned by a quarter, the recipe's x is the world's y.
    const Landscape land = LandscapeFrom(folder, R"(
        land 8 heading 90
        plot 16 0 13 25 0
            level 100 fade 7
        disc 0 0 100
            paint grass above 99
            scatter rock 3 on grass)");
    // The plot's centre (16, 0) becomes (0, 16) in the world, where it covers x from -12.5 to 12.5
    // and y from 9.5 to 22.5. The point (0, 6) lies 3.5 outside, half of the fade of 7, hence 50.
    // Unturned, (16, 0) would be the centre instead of untouched ground.
    EXPECT_EQ(land.HeightAt({10, 20}), 100);
    EXPECT_NEAR(land.HeightAt({0, 6}), 50, 1e-9);
    EXPECT_EQ(land.HeightAt({16, 0}), 0);
    // Makes sure that the loop below has rocks to look at.
    EXPECT_GT(land.placements.size(), 20u);
    for (const Placement& rock : land.placements) EXPECT_GE(land.HeightAt(rock.pos), 99);
}

TEST(Recipes, NameTheFileAndLineOfAMistake) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case meshes[] = {
        {"mesh it\nbox gold 1 1 1", "m.txt:2: unknown paint 'gold'"},
        {"part it\nuse it", "m.txt:2: unknown part 'it'"},
        {"mesh it\nbox grey 1 1 1 size -1", "m.txt:2: '-1' is not a number from"},
        {"paint gold ffcc0", "m.txt:1: 'ffcc0' is not a colour"},
        {"mesh it\nbox grey 1 1 1 at 0 0 -5", "m.txt:1: this mesh has nothing above the ground"},
    };
    const Case landscapes[] = {
        {"disc 0 0 1", "land.txt:1: a landscape begins with 'land'"},
        {"land 2\nput tree 0 0", "land.txt:2: unknown mesh 'tree'"},
        {"land 2\nloop 0 0 1 1\n2", "land.txt:2: something is missing after '2'"},
        {"land 2\npaint grass on sand,mud", "land.txt:2: unknown ground 'mud'"},
        {"land 2\nlift 5 fad 3", "land.txt:2: did not expect 'fad'"},
    };
    const ScratchDir folder;
    for (const Case& c : meshes) EXPECT_EXIT(ModelsFrom(folder, c.source), testing::ExitedWithCode(1), c.message);
    for (const Case& c : landscapes)
        EXPECT_EXIT(LandscapeFrom(folder, c.source), testing::ExitedWithCode(1), c.message);
}

TEST(PackedImages, AtlasesInkEveryGlyphAndBlocksAndShadesExactly) {
    for (const int size : {8, 12, 16, 24, 32}) {
        const Picture atlas("fonts/cp437_" + std::to_string(size) + "x" + std::to_string(size) + ".png");
        ASSERT_EQ(std::ssize(atlas.bytes), 256 * size * size);
        std::array<std::array<int, 4>, 256> ink{};
        for (int i = 0; i < std::ssize(atlas.bytes); ++i) {
            const int x = i % (16 * size), y = i / (16 * size);
            // Sums the ink per quarter: bit 0 of the index means right, bit 1 means upper. At size
            // 8, byte 269 is x 13, y 2, which falls in glyph 1, quarter 3.
            ink[y / size * 16 + x / size][(x % size >= size / 2) + 2 * (y % size < size / 2)] += atlas.bytes[i];
        }
        for (int glyph = 0; glyph < 256; ++glyph)
            EXPECT_EQ((ink[glyph] == std::array<int, 4>{}), glyph == 0 || glyph == ' ' || glyph == 255) << glyph;
        // Each quarter has four bits in glyph_coverage, and 4 means full: at size 8 that is 4 *
        // 255 * 64 / 16 = 4080, or 16 pixels of 255.
        for (const int glyph : {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF})
            for (int quarter = 0; quarter < 4; ++quarter)
                EXPECT_EQ(ink[glyph][quarter], (glyph_coverage[glyph] >> 4 * quarter & 0xF) * 255 * size * size / 16)
                    << "glyph " << glyph << " at size " << size;
    }
}

TEST(PackedImages, AreWhatTheEditorExpects) {
    const Picture palette("palettes/terminal.png");
    ASSERT_EQ(palette.bytes.size(), 128u * 128 * 3);
    const auto entry = [&](int index) {
        // Samples the middle of an 8 by 8 tile, 16 tiles to a row. Index 67 is column 3, row 4, so
        // the pixel at x 28, y 36.
        const uint8_t* const pixel = &palette.bytes[((index / 16 * 8 + 4) * 128 + index % 16 * 8 + 4) * 3];
        return Rgb{pixel[0], pixel[1], pixel[2]};
    };
    EXPECT_EQ(entry(9), (Rgb{255, 0, 0}));
    // In the colour cube 67 is 16 + 36 * 1 + 6 * 2 + 3, and levels 1, 2 and 3 are 95, 135 and 175.
    // The grey below is 8 + 10 * (244 - 232) = 128.
    EXPECT_EQ(entry(67), (Rgb{95, 135, 175}));
    EXPECT_EQ(entry(244), (Rgb{128, 128, 128}));

    const Picture heights("maps/new.png");
    ASSERT_EQ(heights.png.format, uint32_t{PNG_FORMAT_GRAY});
    EXPECT_EQ(heights.png.width % 4, 1u);
    EXPECT_EQ(heights.bytes.front(), 0);
    EXPECT_GT(*std::max_element(heights.bytes.begin(), heights.bytes.end()), 100);

    EXPECT_EQ(Picture("icons/app.png").png.format, uint32_t{PNG_FORMAT_RGBA});
}

}  // namespace
