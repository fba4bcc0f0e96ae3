/*
 * Saves and loads terrains through memory and compares bytes, records or patches. Section builds a
 * file by hand with values that tell where they came from, Load and Save run the real code, and
 * SortedRecords compares files whose records may come in another order. The last test installs a
 * mirror that keeps copies of the patch data and checks that they follow the terrain. The mirror
 * is global, so it is removed again at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "base/bytes.h"
#include "engine/terrain/mirror.h"
#include "terrain_fixture.h"

namespace {

/// A mirror in plain memory. The terrain carries its heap and tiles as the opaque TexHeap and TexAlloc, which belong to
/// the GL texture heap; this test hands out its own records in their place.
struct MemoryTile;
// Owns its tiles, keyed by their own address: erasing a key frees the tile, and deleting the heap
// frees those that are left.
struct MemoryHeap {
    std::map<MemoryTile*, std::unique_ptr<MemoryTile>> tiles;
};
struct MemoryTile {
    // Needed because delete_tile is given the tile alone and must find the map that owns it.
    MemoryHeap* heap;
    std::vector<uint16_t> heights, cells;
};

MemoryHeap* Mirrored(TexHeap* heap) { return reinterpret_cast<MemoryHeap*>(heap); }
MemoryTile* Mirrored(TexAlloc* tile) { return reinterpret_cast<MemoryTile*>(tile); }

constexpr size_t kHeaderSize = 16;
// Two 32-bit coordinates, 64 visual cells, 25 heights and the diagonals: 8 + 2 * (64 + 25 + 1) =
// 188 bytes.
constexpr size_t kRecordSize = 188;

constexpr TerrainMirror kMemoryMirror = {
    .create_heap = [] { return reinterpret_cast<TexHeap*>(new MemoryHeap); },
    .delete_heap = [](TexHeap* heap) { delete Mirrored(heap); },
    .create_tile =
        [](TexHeap* heap, const uint16_t* heights, const uint16_t* cells) {
            auto* tile =
                new MemoryTile{Mirrored(heap), {heights, heights + kHeightMapSize}, {cells, cells + kVisualMapSize}};
            tile->heap->tiles[tile].reset(tile);
            return reinterpret_cast<TexAlloc*>(tile);
        },
    .delete_tile = [](TexAlloc* tile) { Mirrored(tile)->heap->tiles.erase(Mirrored(tile)); },
    .update_height_map = [](TexAlloc* tile,
                            const uint16_t* map) { Mirrored(tile)->heights.assign(map, map + kHeightMapSize); },
    .update_visual_map = [](TexAlloc* tile,
                            const uint16_t* map) { Mirrored(tile)->cells.assign(map, map + kVisualMapSize); },
};

ByteWriter Save(const Terrain* terrain) {
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    EXPECT_TRUE(SaveTerrain(terrain, file));
    // The buffer and its size are final only once the stream is closed. The buffer then belongs to
    // the caller, so it is copied before it is freed.
    std::fclose(file);
    const ByteWriter bytes(data, data + size);
    std::free(data);
    return bytes;
}

OwnedTerrain Load(std::span<const uint8_t> bytes) {
    ByteReader in = {bytes};
    return OwnedTerrain(LoadTerrain(in));
}

/// A section with a record for each place. The n-th record's 16-bit values count up from 100 n.
ByteWriter Section(const std::vector<std::array<int32_t, 2>>& places) {
    ByteWriter out = {'V', 'Y', 'K', 'T'};
    WriteLE(out, std::array<uint32_t, 3>{16, static_cast<uint32_t>(places.size()), 0});
    for (size_t n = 0; n < places.size(); ++n) {
        WriteLE(out, places[n]);
        for (int i = 0; i < 64 + 25 + 1; ++i) WriteU16LE(out, 100 * n + i);
    }
    return out;
}

// The views point into the section, which must outlive them. A record cut short at the end gives a
// shorter view.
std::vector<std::string_view> SortedRecords(const ByteWriter& section) {
    std::vector<std::string_view> records;
    for (size_t at = kHeaderSize; at < section.size(); at += kRecordSize)
        records.push_back(AsText(section).substr(at, kRecordSize));
    std::sort(records.begin(), records.end());
    return records;
}

TEST(TerrainFile, HasTheFixedLayout) {
    EXPECT_EQ(Save(Load(Section({})).get()), Section({}));

    ByteWriter bytes = Section({{3, -2}});
    bytes.push_back(42);
    ByteReader in = {bytes};
    const OwnedTerrain terrain(LoadTerrain(in));
    // The loader must stop right after the last record, as the reader is shared with whatever
    // comes next.
    EXPECT_EQ(ReadU8(in), 42) << "the next section follows";
    Patch* patch = GetTerrainPatch(terrain.get(), 3, -2);
    ASSERT_TRUE(patch);
    EXPECT_EQ(GetTerrainVisualMap(patch)[63], 63);
    EXPECT_EQ(GetTerrainHeightMap(patch)[0], 64);
    EXPECT_EQ(GetTerrainDiag(patch), 89);
    EXPECT_EQ(Save(terrain.get()), Section({{3, -2}}));
}

TEST(TerrainFile, EveryRecordSurvivesWithItsDiagonals) {
    std::mt19937 random(6);
    // The fixture sets random diagonals after the last height update, so they survive only if
    // loading keeps the stored ones instead of choosing them from the heights.
    const ByteWriter first = Save(RandomTerrain(random, 300).get());
    const ByteWriter second = Save(Load(first).get());
    EXPECT_GT(first.size(), 100 * kRecordSize);
    EXPECT_TRUE(SortedRecords(first) == SortedRecords(second));
}

TEST(TerrainFile, ALaterRecordReplacesAnEarlierOne) {
    const OwnedTerrain terrain = Load(Section({{0, 0}, {1, 0}, {0, 0}}));
    uint16_t lo;
    GetTerrainLimits(GetTerrainPatch(terrain.get(), 0, 0), &lo, nullptr);
    EXPECT_EQ(GetTerrainPatches(terrain.get()), 2);
    // Heights start at the 64th value of a record, so the third record gives 2 * 100 + 64. The
    // limits must come from it and not from the first.
    EXPECT_EQ(lo, 264);
}

TEST(TerrainFile, RefusesWhatIsCutOrWrong) {
    const ByteWriter whole = Section({{0, 0}, {kMaxPatchCoordinate, -kMaxPatchCoordinate}});
    ASSERT_TRUE(Load(whole));
    for (size_t size = 0; size < whole.size(); ++size) EXPECT_FALSE(Load(std::span(whole).first(size))) << size;

    // Offset 11 is the top byte of the little-endian count, which becomes 0xFF000002 with only two
    // records behind it.
    const struct {
        const char* what;
        size_t offset;
        uint8_t value;
    } faults[] = {{"magic", 3, 'W'}, {"header size", 4, 20}, {"a count of billions", 11, 0xFF}};
    for (const auto& fault : faults) {
        ByteWriter bytes = whole;
        bytes[fault.offset] = fault.value;
        EXPECT_FALSE(Load(bytes)) << fault.what;
    }
    // A good first record does not help: one place out of range refuses the whole section, with no
    // partial terrain.
    EXPECT_FALSE(Load(Section({{0, 0}, {INT_MAX, 0}})));
    EXPECT_FALSE(Load(Section({{0, INT_MIN}})));
}

TEST(TerrainFile, ReportsAFailedWrite) {
    const OwnedTerrain terrain(CreateTerrain(0));
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_TRUE(full);
    // Writes to this device fail, but 204 bytes fit in the stream's buffer, so the error shows
    // only if SaveTerrain flushes before it returns.
    EXPECT_FALSE(SaveTerrain(terrain.get(), full));
    EXPECT_FALSE(SaveTerrain(nullptr, full));
    EXPECT_FALSE(SaveTerrain(terrain.get(), nullptr));
    std::fclose(full);
}

TEST(TerrainMirror, FollowsEveryPatchFromLoadToDisposal) {
    // Must come before the load, so that the heap and the tiles are made by this mirror.
    SetTerrainMirror(&kMemoryMirror);
    OwnedTerrain terrain = Load(Section({{0, 0}, {1, 0}, {0, 0}, {2, 0}, {3, 0}}));
    const auto& tiles = Mirrored(GetTerrainTexHeap(terrain.get()))->tiles;

    AddTerrainPatch(terrain.get(), 0, 1, 500);
    Patch* edited = GetTerrainPatch(terrain.get(), 1, 0);
    GetTerrainHeightMap(edited)[7] = GetTerrainVisualMap(edited)[9] = 999;
    UpdateTerrainHeightMap(edited);
    UpdateTerrainVisualMap(edited);
    Patch* held = GetTerrainPatch(terrain.get(), 2, 0);
    TerrainDetach(terrain.get(), held, nullptr, nullptr);
    // Five records at four places, plus one added patch, make 5, so the replaced record has left
    // no tile behind. A detached patch keeps its tile until it is disposed of; that and the
    // deletion leave 3.
    EXPECT_EQ(tiles.size(), 5);
    TerrainDispose(held);
    DelTerrainPatch(terrain.get(), 3, 0);
    EXPECT_EQ(tiles.size(), 3);

    for (const Report& at : AllPatches(terrain.get())) {
        const MemoryTile& tile = *Mirrored(GetTerrainTexAlloc(at.patch));
        EXPECT_TRUE(std::equal(tile.heights.begin(), tile.heights.end(), GetTerrainHeightMap(at.patch)));
        EXPECT_TRUE(std::equal(tile.cells.begin(), tile.cells.end(), GetTerrainVisualMap(at.patch)));
    }
    // The terrain goes while the mirror is still set, because its heap must be deleted by the
    // mirror that made it. The reference to the tiles dangles from here on.
    terrain.reset();
    SetTerrainMirror(nullptr);
}

}  // namespace
