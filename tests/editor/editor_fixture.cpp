/*
 * Starts an editor in a scratch folder, moves its mouse by projecting world points to pixels, and
 * reads the resulting state back in forms that tests can compare. The editor, the terrain, the
 * world and the sprite list are reached through globals, so one workbench must be gone before the
 * next begins. Its destructor empties what would otherwise leak into the next test.
 */
#include "editor_fixture.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>

#include "base/bytes.h"
#include "base/matrix.h"
#include "base/numeric.h"
#include "engine/sprite/sprite.h"
#include "tests/support/sprite_sheet.h"

namespace {

// Four sides and no base, each side at 45 degrees; tests count on the 4 faces and on that slope.
constexpr std::string_view kPyramid =
    "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 4\nproperty list uchar uint vertex_indices\nend_header\n"
    "-2 -2 0\n2 -2 0\n2 2 0\n-2 2 0\n0 0 2\n"
    "3 0 1 4\n3 1 2 4\n3 2 3 4\n3 3 0 4\n";

// The files have to exist before the editor is created, since it reads its libraries then. The
// text file among the meshes must be passed over.
Editor& StartIn(const ScratchDir& dir) {
    dir.Write("meshes/a.yrx", kPyramid);
    dir.Write("meshes/b.yrx", kPyramid);
    dir.Write("meshes/notes.txt", "no mesh");
    dir.Write("sprites/figure.xp", PlainSpriteFile(15, 4, {"023"}));
    return *CreateEditor();
}

std::string SaveSections() {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    EXPECT_TRUE(SaveTerrain(terrain, file) && SaveWorld(world, file));
    // A memory stream sets the buffer and its size for good when it is closed, and leaves the
    // buffer to the caller to free.
    std::fclose(file);
    const std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
}

// A kind of 0 or more is also the length of a name that follows. Kinds from -1 up then carry a
// second text with its own length, and a fixed part ends each record: kind 5 skips 5 bytes, the
// text, and 136 more.
void SkipInstRecord(ByteReader& in) {
    const int32_t kind = ReadI32LE(in);
    if (kind >= 0) ReadBytes(in, kind);
    if (kind >= -1) ReadBytes(in, ReadI32LE(in));
    ReadBytes(in, kind >= 0 ? 136 : kind == -1 ? 48 : 32);
}

}  // namespace

Records SavedRecords() {
    const std::string bytes = SaveSections();
    ByteReader in = {AsBytes(bytes)};
    Records records;
    // The third of four header numbers counts the patches, each of 188 bytes.
    for (int patches = ReadLE<std::array<int32_t, 4>>(in)[2]; patches > 0; --patches)
        records.emplace_back(AsText(ReadBytes(in, 188)));
    for (int insts = ReadLE<std::array<int32_t, 2>>(in)[1]; insts > 0; --insts) {
        const auto start = in.rest;
        SkipInstRecord(in);
        records.emplace_back(AsText(start.first(start.size() - in.rest.size())));
    }
    // Leftover or lacking bytes mean that the sizes used here no longer match the format.
    EXPECT_TRUE(!in.failed && in.rest.empty());
    std::sort(records.begin(), records.end());
    return records;
}

// The folder is declared before the editor, so it is ready when StartIn fills it.
Workbench::Workbench() : editor(StartIn(dir)) {
    protos[0] = {'F', 0, 1, GetFirstSprite(), GetFirstSprite(), "Apple"};
    protos[1] = {'R', 0, 1, nullptr, nullptr, "Lost ring"};
    item_proto_lib = protos.data();
    editor.mouse.mouse_in = true;
    editor.rot_pitch = 90;
    rot_yaw = 0;
}

Workbench::~Workbench() {
    DeleteEditor(&editor);
    // The journal must be empty once the editor is deleted, so a test that leaks history fails
    // here.
    EXPECT_EQ(URDO_Bytes(), 0);
    item_proto_lib = nullptr;
    FreeSpriteCookies();
    while (Sprite* sprite = GetFirstSprite()) FreeSprite(sprite);
}

const ViewFrame& Workbench::MoveTo(double x, double y, double z) {
    const double point[4] = {x, y, z, 1};
    double clip[4];
    // The result is not divided by clip[3], which holds for a parallel view. Pixels count from the
    // top, so y is flipped: clip (0, 0.5) is pixel (400, 150).
    Product(ViewMatrix(editor, input.width, input.height).data(), point, clip);
    input.pointer.at = {RoundToInt((1 + clip[0]) * input.width / 2), RoundToInt((1 - clip[1]) * input.height / 2)};
    return Step();
}

void Workbench::Press(double x, double y, double z) {
    // The button goes down in the same frame in which the pointer arrives, so no frame sees it
    // pressed at the old place.
    input.pointer.left = true;
    MoveTo(x, y, z);
}

void Workbench::Release() {
    input.pointer.left = false;
    Step();
}

void Workbench::Click(double x, double y, double z) {
    Press(x, y, z);
    Release();
}

void Workbench::WriteImage(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) const {
    png_image image = {.version = PNG_IMAGE_VERSION};
    image.width = width;
    image.height = height;
    // The count of bytes decides the format: one for each pixel means grey, anything else RGB.
    image.format = std::ssize(pixels) == width * height ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    dir.Write(path, "");
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

uint16_t& HeightAt(int x, int y) {
    // A patch has 5 x 5 samples 2 units apart and shares its edges with its neighbours. On an edge
    // this gives the copy of the patch that begins there: x = 64 is column 0 of patch 8, not
    // column 4 of patch 7.
    return GetTerrainHeightMap(GetTerrainPatch(terrain, x >> 3, y >> 3))[(y & 7) / 2 * 5 + (x & 7) / 2];
}

uint16_t& VisualCellAt(int x, int y) {
    return GetTerrainVisualMap(GetTerrainPatch(terrain, x >> 3, y >> 3))[(y & 7) * 8 + (x & 7)];
}

void ShapeGround(int (*height)(int x, int y)) {
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Patch* patch = GetTerrainPatch(terrain, x, y);
            // The height depends on world coordinates alone, so both copies of a shared edge
            // sample agree.
            for (int i = 0; i < 25; ++i) GetTerrainHeightMap(patch)[i] = height(x * 8 + i % 5 * 2, y * 8 + i / 5 * 2);
            UpdateTerrainHeightMap(patch);
        }
    }
}

Census TakeCensus() {
    const QueryWorldCB callbacks = {
        [](Mesh*, const double tm[16], void* census) {
            std::copy_n(tm, 16, static_cast<Census*>(census)->meshes.emplace_back().begin());
        },
        [](Inst* inst, Sprite*, const float*, float, int anim, int purpose, const int*, void* cookie) {
            Census& census = *static_cast<Census*>(cookie);
            auto& items = purpose == Item::EDIT ? census.templates : census.live_items;
            (anim == kItemAnim ? items : census.sprites).push_back(inst);
        },
    };
    Census census;
    QueryWorld(world, 0, nullptr, &callbacks, &census);
    return census;
}
