/*
 * Writes world sections byte by byte, has LoadWorld read them, and compares what SaveWorld makes
 * of the result with the bytes expected. A first number below zero announces a section whose
 * records each end in a story id, while an older section opens with the count itself and has no
 * such ids. A record's own first number tells its kind: -1 a sprite, -2 an item, and from zero up
 * the length of a mesh name.
 */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "engine/world/internal/structures.h"
#include "world_fixture.h"

namespace {

using WorldFile = WorldScene;
using Pos = std::array<float, 3>;

/// Strings as they are and numbers as they lie in memory, one after the other.
template <typename... Values>
std::string Bytes(const Values&... values) {
    std::string out;
    const auto write = [&]<typename Value>(const Value& value) {
        // A string literal would take the second branch and go in as an array, terminator
        // included, so text has to come as a std::string.
        if constexpr (std::is_same_v<Value, std::string>)
            out += value;
        else
            out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    (write(values), ...);
    return out;
}

std::string Name(const std::string& name) { return Bytes(static_cast<int>(name.size()), name); }

// Records without the story id that follows them from version 1 on.
std::string MeshRecord(const std::string& mesh, const std::string& name = "", double x = 0) {
    // The translation takes up elements 12 to 14 of the matrix, so x moves the mesh along the
    // first axis.
    return Bytes(Name(mesh), Name(name), std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1}, 3);
}
std::string SpriteRecord(const std::string& sprite, int anim = 1, int frame = 2, Pos pos = {1, 2, 3}, float yaw = 45) {
    return Bytes(-1, Name(sprite), pos, yaw, anim, frame, std::array{4, 5, 6, 7}, 3);
}
std::string ItemRecord(int proto, Pos pos = {1, 2, 3}, float yaw = 45) { return Bytes(-2, proto, 9, pos, yaw, 3); }

const std::string kOneOfEach =
    Bytes(-1, 3, MeshRecord("rock.yrx", "Old Man", 8), 11, SpriteRecord("figure"), 12, ItemRecord(1), 13);

auto Load(std::string_view section, bool editor = true) {
    ByteReader in = {AsBytes(section)};
    return std::unique_ptr<World, decltype(&DeleteWorld)>(LoadWorld(in, editor), DeleteWorld);
}

/// Empty if saving fails.
std::string Save(const World* world) {
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    const bool saved = SaveWorld(world, file);
    // open_memstream settles data and size when the stream is closed, so they are read after this.
    // What a failed save has already written is dropped.
    std::fclose(file);
    const std::string bytes(data, saved ? size : 0);
    std::free(data);
    return bytes;
}

TEST_F(WorldFile, TheEditorSavesWhatItLoadedAndAGameSavesNoItems) {
    const auto edited = Load(kOneOfEach, true);
    ASSERT_TRUE(edited);
    EXPECT_EQ(Save(edited.get()), kOneOfEach);
    const auto insts = ListInsts(edited.get());
    // Three records give four instances: in the editor an item gets a live one beside the one that
    // is edited. Only one of the pair is saved, or the comparison above would find an extra
    // record.
    ASSERT_EQ(insts.size(), 4u);
    for (const auto& [inst, purpose, flags] : {std::tuple(insts[2], Item::EDIT, 3), {insts[3], Item::WORLD, 7}}) {
        const Item* item = GetInstItem(inst, nullptr, nullptr);
        EXPECT_EQ(std::tuple(item->inst, item->proto, item->count, item->purpose, inst->flags, inst->story_id),
                  std::tuple(inst, &protos[1], 9, purpose, flags, 13));
    }

    const auto played = Load(kOneOfEach, false);
    EXPECT_EQ(played->insts, 3);
    // The count falls to 2 along with the item, since it has to match the records that follow.
    EXPECT_EQ(Save(played.get()), Bytes(-1, 2, MeshRecord("rock.yrx", "Old Man", 8), 11, SpriteRecord("figure"), 12));
}

TEST_F(WorldFile, ATreeIsSavedAfterTheLooseInstancesAndWithoutRunTimeOnes) {
    AddPyramid(90, 0, 0);
    AddPyramid(0, 0, 0);
    AddFigure({});
    // The rebuild puts what exists so far into the tree, so the pyramid at 500 stays loose and is
    // saved first. The figure has the flags of a live instance and is left out.
    RebuildWorld(world, false);
    AddPyramid(500, 0, 0);
    const auto record = [](double x) { return Bytes(MeshRecord("pyramid.yrx", "", x), -1); };
    EXPECT_EQ(Save(world), Bytes(-1, 3, record(500), record(0), record(90)));
}

TEST_F(WorldFile, OldSectionsAndOldMeshNamesAreBroughtUpToDate) {
    const auto loaded =
        Load(Bytes(4, MeshRecord("x.ply"), MeshRecord("ply"), MeshRecord("x.PLY"), MeshRecord("x.yrx")));
    ASSERT_TRUE(loaded);
    // Only a lower-case .ply ending is replaced. The first record becomes x.yrx and shares its
    // mesh with the fourth, which leaves x.yrx, ply and x.PLY.
    EXPECT_EQ(loaded->meshes, 3);
    EXPECT_EQ(Save(loaded.get()), Bytes(-1, 4, MeshRecord("x.yrx"), -1, MeshRecord("ply"), -1, MeshRecord("x.PLY"), -1,
                                        MeshRecord("x.yrx"), -1));
}

TEST_F(WorldFile, UnusableRecordsAreSkippedAndTheNextOneLoads) {
    const std::pair<const char*, std::string> cases[] = {
        {"an unknown kind", Bytes(-3)},
        {"a matrix that is not finite", MeshRecord("odd", "", INFINITY)},
        {"an unknown sprite", SpriteRecord("ghost")},
        {"a sprite nowhere", SpriteRecord("figure", 0, 0, {0, NAN, 0})},
        {"a sprite heading nowhere", SpriteRecord("figure", 0, 0, {}, INFINITY)},
        {"an item nowhere", ItemRecord(0, {0, 0, -INFINITY})},
        {"an item heading nowhere", ItemRecord(0, {}, NAN)},
        {"a prototype before the table", ItemRecord(-1)},
        {"a prototype without sprites", ItemRecord(2)},
        {"the end of the table", ItemRecord(3)},
        {"a prototype far beyond it", ItemRecord(INT_MAX)},
    };
    for (const auto& [what, record] : cases) {
        // The good record loads only if the reader has consumed the bad one to its last byte.
        const auto loaded = Load(Bytes(2, record, MeshRecord("next")));
        ASSERT_TRUE(loaded) << what;
        EXPECT_EQ(Save(loaded.get()), Bytes(-1, 1, MeshRecord("next"), -1)) << what;
        EXPECT_EQ(std::pair(loaded->insts, loaded->meshes), std::pair(1, 1)) << what;
    }
}

TEST_F(WorldFile, APoseIsBroughtIntoItsSpritesRange) {
    // The frame is clamped to the animation as corrected. In the first record -1 becomes 0, which
    // has two frames, so frame 2 becomes 1, although animation 1 would have allowed it.
    const auto loaded = Load(Bytes(2, SpriteRecord("figure", -1, 2), SpriteRecord("figure", INT_MAX, INT_MIN)));
    EXPECT_EQ(Save(loaded.get()), Bytes(-1, 2, SpriteRecord("figure", 0, 1), -1, SpriteRecord("figure", 1, 0), -1));
}

TEST_F(WorldFile, ACutOrMalformedSectionGivesNoWorld) {
    for (size_t size = 0; size < kOneOfEach.size(); ++size) EXPECT_FALSE(Load(kOneOfEach.substr(0, size))) << size;

    const std::string longest(255, 'n');
    EXPECT_TRUE(Load(Bytes(1, MeshRecord(longest, longest))));
    EXPECT_FALSE(Load(Bytes(1, MeshRecord(longest + "n"))));
    // An unknown sprite costs just its own record, but a name over 255 bytes fails the whole load.
    EXPECT_FALSE(Load(Bytes(1, SpriteRecord(longest + "n"))));
    EXPECT_FALSE(Load(Bytes(1, -1, -1, std::string(100, 'n')))) << "a name of negative length";
    EXPECT_FALSE(Load(Bytes(INT_MIN, INT_MAX))) << "a count without records";
    EXPECT_TRUE(Load(Bytes(-1, -5))) << "a negative count is none";
}

TEST_F(WorldFile, SavingFailsOnAFullDiskAndOnANameThatCouldNotBeReadBack) {
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // The section of an empty world is a few bytes that fit stdio's buffer, so the failure shows
    // only if SaveWorld flushes before it answers.
    EXPECT_FALSE(SaveWorld(world, full));
    std::fclose(full);

    CreateInst(pyramid, kPlacedInstFlags, nullptr, std::string(256, 'n').c_str(), kNoStoryId);
    EXPECT_TRUE(Save(world).empty());
}

}  // namespace
