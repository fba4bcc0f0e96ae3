/*
 * Checks the reader of ASCII PLY meshes, the triangles and lines that a parsed mesh hands out, and
 * the life of a loaded mesh in its world. The texts are put together from the header fragments
 * below, so a case differs from a good file in one spot. ParseMesh fills a mesh that already
 * exists, whereas LoadMesh creates one from a file and leaves nothing behind when the file is bad.
 */
#include "engine/world/mesh.h"

#include <algorithm>
#include <string>

#include "base/bytes.h"
#include "tests/support/scratch_dir.h"
#include "world_fixture.h"

namespace {

using Meshes = WorldScene;

const std::string kOpening = "ply\nformat ascii 1.0\n";
const std::string kXyz = "property float x\nproperty float y\nproperty float z\n";
const std::string kRgb = "property uchar red\nproperty uchar green\nproperty uchar blue\n";
const std::string kAlpha = "property uchar alpha\n";
const std::string kIndices = "property list uchar uint vertex_indices\n";
// The count of 4 matches the four lines of kSquare, so valid indices run from 0 to 3. A text that
// adds fewer vertex lines is cut short on purpose or refused before the rest is needed.
const std::string kVerts = "element vertex 4\n" + kXyz;
const std::string kFaces = "element face 1\n" + kIndices;
const std::string kHeader = kOpening + kVerts + kFaces + "end_header\n";
const std::string kSquare = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

TEST_F(Meshes, ReaderAcceptsItsPartOfTheFormatAndNothingElse) {
    // Reaching the end of the text early is accepted between lines, even with two billion elements
    // declared, but a line that lacks a number is refused. The wrapping index is 2^32 + 2, which
    // would pass for 2 if it were cut to 32 bits before the range check, and 1e39 is above the
    // largest float, about 3.4e38.
    const struct {
        const char* what;
        std::string text;
        bool accepted;
        // Counted in triangles, so a face of four corners gives 2. It is checked for refused texts
        // too: faces read before the error stay in the mesh.
        int faces;
    } cases[] = {
        {"a triangle", kHeader + kSquare + "3 0 1 2\n", true, 1},
        {"anything after the indices", kHeader + kSquare + "3 0 1 2 7 x", true, 1},
        {"faces declared first", kOpening + kFaces + kVerts + "end_header\n" + kSquare + "4 0 1 2 3", true, 2},
        {"comments and blank lines",
         "\r\nply \r\nformat ascii 1.0\r\ncomment\n" + kVerts + "comment\ta\n" + kFaces + "end_header\n \n" + kSquare +
             "comment " + std::string(5000, 'x') + "\n3 0 1 2\r\n\t\ncomment the end",
         true, 1},
        {"an empty file", "", true, 0},
        {"an end within the header", kOpening + kVerts, true, 0},
        {"an end long before the declared counts",
         kOpening + "element vertex 2000000000\n" + kXyz + "element face 2000000000\n" + kIndices + "end_header\n0 0 0",
         true, 0},

        {"a comment first", "comment\n" + kHeader, false, 0},
        {"a binary file", "ply\nformat binary_little_endian 1.0\n", false, 0},
        {"a comment word run on", kOpening + "comments\n", false, 0},
        {"a property before any element", kOpening + kXyz, false, 0},
        {"y before x", kOpening + "element vertex 4\nproperty float y\n", false, 0},
        {"colours without alpha", kOpening + kVerts + kRgb + kFaces + "end_header\n", false, 0},
        {"an eighth property", kOpening + kVerts + kRgb + kAlpha + kAlpha, false, 0},
        {"an element twice", kOpening + kVerts + "element vertex 4\n", false, 0},
        {"a negative count", kOpening + "element face -1\n", false, 0},
        {"no faces", kOpening + kVerts + "element face 0\n" + kIndices + "end_header\n", false, 0},
        {"no face property", kOpening + kVerts + "element face 1\nend_header\n", false, 0},
        {"two coordinates", kHeader + "0 0\n", false, 0},
        {"a long token after the coordinates", kHeader + "0 0 0 " + std::string(5000, '7'), false, 0},
        {"not a number", kHeader + "0 nan 0\n", false, 0},
        {"more than a float holds", kHeader + "0 0 1e39\n", false, 0},
        {"a double-sided line", kHeader + kSquare + "-2 0 1\n", false, 0},
        {"five corners", kHeader + kSquare + "5 0 1 2 3 0\n", false, 0},
        {"an index missing", kHeader + kSquare + "4 0 1 2\n", false, 0},
        {"an index twice", kHeader + kSquare + "4 0 1 2 1\n", false, 0},
        {"an index just too large", kHeader + kSquare + "3 0 1 4\n", false, 0},
        {"an index that would wrap to 2", kHeader + kSquare + "3 0 1 4294967298\n", false, 0},
        {"a negative index", kHeader + kSquare + "3 0 1 -1\n", false, 0},
        {"text after the last face, which is kept", kHeader + kSquare + "3 0 1 2\n3 0 2 3\n", false, 1},
    };
    for (const auto& c : cases) {
        // A fresh mesh for each case, because a refused text can leave faces behind that would
        // spoil the next count.
        Mesh* mesh = CreateMesh(world, c.what);
        EXPECT_EQ(ParseMesh(mesh, AsBytes(c.text)), c.accepted) << c.what;
        EXPECT_EQ(GetMeshFaces(mesh), c.faces) << c.what;
    }
}

// A vertex line may have white space at both ends but no number beyond those declared, unlike a
// face line, where anything may follow the indices. The refused cases put each kind of space right
// before the surplus number.
TEST_F(Meshes, AnyWhiteSpaceSurroundsTheNumbersOfALine) {
    const std::string coloured = kOpening + kVerts + kRgb + kAlpha + kFaces + "end_header\n";
    const std::string rest = "\n1 0 0 9 9 9 9\n1 1 0 9 9 9 9\n0 1 0 9 9 9 9\n3 0 1 2\n";
    // A line feed, the sixth kind, ends the line.
    for (const char space : std::string(" \t\v\f\r")) {
        // Underscores mark the places for the character under test, so one pattern serves all five
        // kinds.
        const auto spaced = [space](std::string line) {
            std::replace(line.begin(), line.end(), '_', space);
            return line;
        };
        const struct {
            std::string text;
            bool accepted;
        } cases[] = {
            {kHeader + spaced("_0_0_0_") + "\n1 0 0\n1 1 0\n0 1 0\n" + spaced("_3_0_1_2_"), true},
            {coloured + spaced("_0_0_0_1_2_3_4_") + rest, true},
            {kHeader + spaced("0 0 0_7") + "\n" + kSquare, false},
            {coloured + spaced("0 0 0 1 2 3 4_5") + rest, false},
        };
        for (const auto& c : cases) {
            // The code is printed as a number because the characters themselves can't be seen in a
            // message.
            const int code = static_cast<unsigned char>(space);
            EXPECT_EQ(ParseMesh(CreateMesh(world, "spaced"), AsBytes(c.text)), c.accepted) << code << " in " << c.text;
        }
    }
}

TEST_F(Meshes, QueryGivesFansInFileOrderAndThenLines) {
    // The first face line is a line from vertex 3 to vertex 1, and the second a double-sided quad,
    // which is split into the fan 0 1 2 and 0 2 3. In the last vertex the colours 258 and -1 keep
    // their low eight bits and become 2 and 255.
    const std::string text = kOpening + kVerts + kRgb + kAlpha + "element face 3\n" + kIndices + "end_header\n" +
                             "1 2 3 10 11 12 13\n4 5 6 20 21 22 23\n7 -8 9 30 31 32 33\n+10 1.5e1 .5 40 41 258 -1\n"
                             "2 3 1\n-4 0 1 2 3\n3 2 1 0\n";
    Mesh* mesh = CreateMesh(world, "fan");
    ASSERT_TRUE(ParseMesh(mesh, AsBytes(text)));

    using Shape = std::tuple<std::vector<float>, std::vector<int>, uint32_t>;
    std::vector<Shape> shapes;
    // The lambda captures nothing and gets the vector through the cookie.
    const auto collect = [](const float coords[9], const uint8_t colors[12], uint32_t visual, void* cookie) {
        // A line has two corners, so just 6 coordinates and 8 colour bytes are copied and the rest
        // of the arrays is left unread.
        const int corners = visual & kVisualLine ? 2 : 3;
        static_cast<std::vector<Shape>*>(cookie)->push_back(
            {{coords, coords + 3 * corners}, std::vector<int>(colors, colors + 4 * corners), visual});
    };
    QueryMesh(mesh, collect, &shapes);
    // The line comes first in the text but last here. The top bit of the visual marks lines and
    // the bit below it double-sided faces; the plain triangle has neither.
    const std::vector<Shape> expected = {
        {{1, 2, 3, 4, 5, 6, 7, -8, 9}, {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}, 0x40000000},
        {{1, 2, 3, 7, -8, 9, 10, 15, 0.5}, {10, 11, 12, 13, 30, 31, 32, 33, 40, 41, 2, 255}, 0x40000000},
        {{7, -8, 9, 4, 5, 6, 1, 2, 3}, {30, 31, 32, 33, 20, 21, 22, 23, 10, 11, 12, 13}, 0},
        {{10, 15, 0.5, 4, 5, 6}, {40, 41, 2, 255, 20, 21, 22, 23}, 0x80000000},
    };
    EXPECT_EQ(shapes, expected);
    EXPECT_EQ(GetMeshGeometry(mesh).bbox, (std::array<float, 6>{1, 10, -8, 15, 0.5, 9}));

    const MeshVert plain = GetMeshGeometry(pyramid).verts[0];
    // The AND of the four channels is 255 only if each of them is 255.
    EXPECT_EQ(plain.r & plain.g & plain.b & plain.a, 255) << "without colours a vertex is opaque white";
}

TEST_F(Meshes, OnlyAGoodFileJoinsTheListAndLeavesWithItsInstances) {
    const ScratchDir dir;
    dir.Write("good.ply", kHeader + kSquare + "3 0 1 2\n");
    // The repeated index 1 makes the face invalid.
    dir.Write("bad.ply", kHeader + kSquare + "3 0 1 1\n");
    EXPECT_EQ(LoadMesh(world, "bad.ply", nullptr), nullptr);
    EXPECT_EQ(LoadMesh(world, "missing.ply", nullptr), nullptr);
    Mesh* good = LoadMesh(world, "good.ply", nullptr);
    ASSERT_NE(good, nullptr);
    // The fixture's pyramid is first in the list, so finding the good mesh right behind it also
    // shows that the two failed loads added nothing.
    EXPECT_EQ(GetNextMesh(GetFirstMesh(world)), good);
    EXPECT_EQ(FindMesh(world, "good.ply"), good);

    // Five bytes hold "good" and the terminator. The return value is the size of the whole name, 8
    // characters and the terminator, so a caller can tell that the name was cut.
    char name[5];
    EXPECT_EQ(GetMeshName(good, name, sizeof name), 9);
    EXPECT_STREQ(name, "good");

    // One pyramid goes into the tree with the rebuild and the other, added after it, stays loose.
    // Deleting their mesh has to remove both and leave the instance of the other mesh alone.
    AddPyramid(0, 0, 0);
    Inst* kept = CreateInst(good, kPlacedInstFlags, nullptr, nullptr, kNoStoryId);
    RebuildWorld(world, false);
    AddPyramid(5, 0, 0);
    DeleteMesh(pyramid);
    EXPECT_EQ(GetFirstMesh(world), good);
    EXPECT_EQ(GetPrevMesh(good), nullptr);
    EXPECT_EQ(QueryInsts(world), std::vector{kept});
}

}  // namespace
