/*
 * Saves a small map and loads it back, whole, cut short, or with meshes that cannot be read.
 * MapFile builds the map in a scratch folder, and BytesOf turns a map into the bytes of a.vyk,
 * which ParseMap takes directly and LoadMap reads from disk. The file holds terrain, materials and
 * world in that order. The world just names its meshes, so their files must be in the mesh folder
 * when a map is loaded.
 */
#include "engine/map/map.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/file.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr std::string_view kTriangle =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar uint vertex_indices\nend_header\n0 0 0\n4 0 0\n0 4 0\n3 0 1 2\n";

constexpr size_t kTerrainEnd = 16 + 2 * 188;
// A material takes 512 bytes: four ramps of 16 entries of 8 bytes.
constexpr size_t kMaterialsEnd = kTerrainEnd + 256 * 512;

/// A map of two patches and one mesh instance, with its mesh in the scratch folder.
struct MapFile : testing::Test {
    MapFile() {
        map.terrain.reset(CreateTerrain(100));
        AddTerrainPatch(map.terrain.get(), 1, 0, 300);
        // A shade unlike the default lets the cut test tell a material that was read from one that
        // was not.
        for (int i = 0; i < kMaterialCount; ++i) map.materials[i].shade[kRampLower][5] = {{1, 2, 3}, '#', {4, 5, 6}};
        map.world.reset(CreateWorld());
        dir.Write("meshes/slab.yrx", kTriangle);
        Place("slab.yrx");
    }

    void Place(const char* mesh_name) {
        // The last row is the translation, so the triangle lies at z = 30 with its right angle at
        // (10, 20).
        const double tm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
        CreateInst(CreateMesh(map.world.get(), mesh_name), kPlacedInstFlags, tm, nullptr, kNoStoryId);
    }

    static std::string Save(const Map& saved, const std::string& path) {
        return SaveMap(path, saved.terrain.get(), saved.materials, saved.world.get());
    }

    // Overwrites a.vyk on each call. A failed read gives no bytes, which the size check in the
    // first test catches.
    static std::vector<uint8_t> BytesOf(const Map& saved) {
        EXPECT_EQ(Save(saved, "a.vyk"), "");
        return ReadFile("a.vyk").value_or(std::vector<uint8_t>());
    }

    ScratchDir dir;
    Map map;
};

TEST_F(MapFile, ComesBackReadyToPlayAndSavesTheSameBytes) {
    const auto bytes = BytesOf(map);
    ASSERT_GT(bytes.size(), kMaterialsEnd);
    // Material 7, ramp 2, entry 5: two colours with the character between them, and a zero to fill
    // 8 bytes.
    const auto entry = bytes.begin() + kTerrainEnd + 512 * 7 + (16 * 2 + 5) * 8;
    EXPECT_EQ(std::vector(entry, entry + 8), (std::vector<uint8_t>{1, 2, 3, '#', 4, 5, 6, 0}));

    const Map loaded = LoadMap("a.vyk", kMeshFolder, MapUse::kEdit);
    ASSERT_EQ(loaded.error, "");
    EXPECT_TRUE(loaded.unread_meshes.empty());
    EXPECT_EQ(BytesOf(loaded), bytes);

    // The ray starts below the triangle and points down, yet the hit is at 30: what lies behind
    // the start counts too.
    const double pos[3] = {11, 21, 0}, down[3] = {0, 0, -1};
    double hit[3] = {};
    EXPECT_NE(HitWorld(loaded.world.get(), pos, down, hit, nullptr, false, true), nullptr);
    EXPECT_EQ(hit[2], 30);
}

TEST_F(MapFile, AMeshIsReadOnceHoweverItsNameIsSpelt) {
    // These spellings lead to the same file as "slab.yrx", so the first mesh of the loaded world
    // must also be its last.
    for (const char* name : {"./slab.yrx", "/slab.yrx", ".//./slab.yrx"}) Place(name);
    const Map loaded = ParseMap(BytesOf(map), kMeshFolder, MapUse::kPlay);
    EXPECT_EQ(GetMeshFaces(GetFirstMesh(loaded.world.get())), 1);
    EXPECT_EQ(GetFirstMesh(loaded.world.get()), GetLastMesh(loaded.world.get()));
}

TEST_F(MapFile, ACutFileGivesAnErrorAndTheSectionsBeforeTheCut) {
    const auto bytes = BytesOf(map);
    for (size_t size = 0; size < bytes.size(); ++size) {
        // Inside the materials just the multiples of 4999 are tried, to keep the run short;
        // elsewhere each size is.
        if (size > kTerrainEnd && size < kMaterialsEnd && size % 4999 != 0) continue;
        const Map cut = ParseMap({bytes.data(), size}, kMeshFolder, MapUse::kPlay);
        ASSERT_NE(cut.error, "") << size;
        ASSERT_EQ(cut.terrain != nullptr, size >= kTerrainEnd) << size;
        ASSERT_EQ(cut.world, nullptr) << size;

        // Below kTerrainEnd the unsigned subtraction would wrap to a huge count, hence the 0.
        const size_t whole_materials = size < kTerrainEnd ? 0 : (size - kTerrainEnd) / 512;
        for (size_t i = 0; i < kMaterialCount; ++i)
            ASSERT_TRUE(cut.materials[i] == (i < whole_materials ? map.materials[i] : MyMaterial{})) << size;
    }
}

TEST_F(MapFile, AnErrorNamesTheFileAndTheReason) {
    // The file can be read but is no map, so this message comes from the parser and not from the
    // system.
    dir.Write("notes.txt", kTriangle);
    EXPECT_EQ(LoadMap("none.vyk", kMeshFolder, MapUse::kPlay).error, "none.vyk: No such file or directory");
    EXPECT_EQ(LoadMap("notes.txt", kMeshFolder, MapUse::kPlay).error,
              "notes.txt: not a map file, or its terrain is damaged");
    EXPECT_EQ(Save(map, "none/a.vyk"), "none/a.vyk: No such file or directory");
}

TEST_F(MapFile, MeshesAreReadFromTheirFolderOnly) {
    // secret.yrx does exist outside the mesh folder, so a mesh left unread there was refused and
    // not merely absent. "..odd..yrx" is a plain name despite its dots and must load.
    for (const char* path : {"secret.yrx", "meshes/sub/deep.yrx", "meshes/..odd..yrx"}) dir.Write(path, kTriangle);
    const std::string absolute = dir.path / "secret.yrx";
    const std::vector<std::string> unread = {"../secret.yrx", "sub/../../secret.yrx", absolute, "missing.yrx"};
    for (const std::string& name : unread) Place(name.c_str());
    for (const char* name : {"sub/deep.yrx", "..odd..yrx"}) Place(name);

    const Map loaded = ParseMap(BytesOf(map), kMeshFolder, MapUse::kPlay);
    EXPECT_EQ(loaded.error, "");
    // The names come back in the order of placing, and error stays empty: the map loads, with
    // faceless meshes in their place.
    EXPECT_EQ(loaded.unread_meshes, unread);
    for (const std::string& name : unread) EXPECT_EQ(GetMeshFaces(FindMesh(loaded.world.get(), name)), 0) << name;
}

TEST_F(MapFile, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
    const auto old_bytes = BytesOf(map);
    // The name of 300 characters makes the save fail after a good a.vyk is already there.
    Place(std::string(300, 'n').c_str());
    EXPECT_EQ(Save(map, "a.vyk"), "a.vyk: File name too long");
    EXPECT_EQ(ReadFile("a.vyk"), old_bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2) << "only the map and the meshes";
}

}  // namespace
