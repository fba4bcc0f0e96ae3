// The terrain's section of a map file: a header, then a record for each patch in the order of the tree.
#include "base/file.h"
#include "base/bytes.h"
#include "engine/terrain/internal/tree.h"

namespace {

// Writes a terrain as one run of bytes and builds it up again from them. The file holds
// coordinates, maps and diagonals; the tree and the mirror tiles are made anew as PlaceRecord
// attaches one patch after another.
constexpr std::array<char, 4> kMagic = {'V', 'Y', 'K', 'T'};

struct FileHeader {
    std::array<char, 4> magic;
    uint32_t header_size;
    uint32_t count;
    uint32_t reserved;
};
static_assert(sizeof(FileHeader) == 16);

struct PatchRecord {
    int32_t x, y;
    VisualMap visual;
    HeightMap height;
    uint16_t diag;
};
// Coordinates and `diag` take 10 bytes, which leaves 178 for the 89 samples of both maps. The sum
// is a multiple of 4, so there is no padding.
static_assert(sizeof(PatchRecord) == 188);

/// Makes the patch exactly as recorded, touching no other. A later record for the same place replaces an earlier one.
void PlaceRecord(Terrain& terrain, const PatchRecord& record) {
    Patch* const earlier = GetTerrainPatch(&terrain, record.x, record.y);
    Patch* const patch = earlier ? earlier : new Patch;
    patch->visual_map = record.visual;
    patch->height_map = record.height;
    patch->diag = record.diag;
    UpdateTerrainVisualMap(patch);
    // The recorded diagonals must survive. Choosing them afresh would also change cells of the
    // neighbouring patches.
    UpdateTerrainHeightMapKeepingDiags(patch);
    // An earlier patch already has its place in the tree, so attaching is for new ones.
    if (earlier) return;
    TerrainAttach(&terrain, patch, record.x, record.y);
    CreateMirrorTile(terrain, *patch);
}

}  // namespace

bool SaveTerrain(const Terrain* terrain, FILE* file) {
    if (!terrain || !file) return false;
    ByteWriter out;
    WriteLE(out, FileHeader{kMagic, sizeof(FileHeader), static_cast<uint32_t>(terrain->patches), 0});
    if (terrain->root) {
        ForEachPatch(RootSquare(*terrain), [&](const Square& square) {
            const Patch& patch = *AsPatch(square);
            // RootSquare has taken `base` off, so these are patch coordinates and do not depend on
            // how the tree has grown.
            WriteLE(out, PatchRecord{square.x, square.y, patch.visual_map, patch.height_map, patch.diag});
        });
    }
    // Buffered output may fail only when it is flushed, so success waits for that.
    return WriteToFile(file, out) && std::fflush(file) == 0;
}

Terrain* LoadTerrain(ByteReader& in) {
    const auto header = ReadLE<FileHeader>(in);
    if (in.failed || header.magic != kMagic || header.header_size != sizeof(FileHeader)) return nullptr;
    // Takes exactly `count` records, leaving `in` at whatever follows the section. The loop below
    // therefore ends on a record boundary.
    ByteReader records = {ReadBytes(in, header.count * sizeof(PatchRecord))};
    if (in.failed) return nullptr;

    Terrain* terrain = CreateTerrain();
    while (!records.rest.empty()) {
        const auto record = ReadLE<PatchRecord>(records);
        // Tested before the record is placed; one bad coordinate discards the whole terrain.
        if (!IsPatchCoordinate(record.x) || !IsPatchCoordinate(record.y)) {
            DeleteTerrain(terrain);
            return nullptr;
        }
        PlaceRecord(*terrain, record);
    }
    return terrain;
}
