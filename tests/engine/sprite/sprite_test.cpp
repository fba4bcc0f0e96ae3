/*
 * Decodes sprite sheets built in memory, whole and damaged, and then follows loaded sprites
 * through the shared list. Decode hands its result to an owning pointer, while the list test frees
 * by hand because the number of FreeSprite calls is what it checks. The list outlives a single
 * test, so that test ends by emptying it.
 */
#include "engine/sprite/sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/scratch_dir.h"
#include "tests/support/sprite_sheet.h"

namespace {

using OwnedSprite = std::unique_ptr<Sprite, decltype(&FreeSprite)>;

OwnedSprite Decode(std::span<const uint8_t> file, const uint8_t* recolor = nullptr) {
    return {DecodeSprite(file, recolor), FreeSprite};
}

TEST(SpriteFile, IsCutIntoAnglesAnimationsAndReflections) {
    const auto sprite = Decode(PlainSpriteFile(41, 17, {"423", "31", "2b"}));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(std::tuple(sprite->angles, sprite->projs, sprite->anims, sprite->frames), std::tuple(4, 2, 2, 40));
    // The sheet has 4 angles, 2 projections and animations of 2 and 3 frames, 40 frames in all. An
    // angle takes 10 places, the 5 normal frames before the 5 reflected ones, so animation 1,
    // frame 2, angle 3, projection 1 is 3 * 10 + 5 + 2 + 2 = 39.
    EXPECT_EQ(GetSpriteFrame(sprite.get(), 1, 2, 3, 1), &sprite->atlas[39]);
    EXPECT_EQ(GetSpriteFrame(sprite.get(), 1, 0, 1, 0), &sprite->atlas[12]);
    EXPECT_EQ(GetSpriteFrame(sprite.get(), 0, 2), nullptr);

    const Sprite::Frame &normal = sprite->atlas[4], &reflection = sprite->atlas[5];
    EXPECT_EQ(std::tuple(normal.width, normal.height), std::tuple(4, 4));
    EXPECT_EQ(std::tuple(normal.ref[0], normal.ref[1], normal.ref[2]), std::tuple(4, 3, -2));
    EXPECT_EQ(std::tuple(reflection.ref[1], reflection.ref[2]), std::tuple(7, -11));
    EXPECT_EQ(normal.cells[0].fg, PaletteIndex(5, 0, 0));
    EXPECT_EQ(reflection.cells[0].fg, PaletteIndex(3, 0, 0));
    EXPECT_NEAR(sprite->box[1], 1.3333, 1e-3);
    EXPECT_NEAR(sprite->box[4], -18.475, 1e-3);
    EXPECT_NEAR(sprite->box[5], 30.792, 1e-3);
}

TEST(SpriteFile, LayersMergeBottomRowFirstWithTransparencyAndSubstitution) {
    const auto file = Gzip(SheetContent(2, 2,
                                        {{.bk = {1, 2, 3}},
                                         {{"Zz", "7"}},
                                         {{"a~", "cd"}, {1, 2, 3}, {0, 255, 0}},
                                         {{"~~", "~e"}, {10, 10, 10}, {1, 2, 3}}}));
    // A count of 2, then pairs of old and new colour. They apply in order, each to the result of
    // the one before, so the grey ink of 'e' ends up white, 231.
    const uint8_t grey_to_red_to_white[] = {2, 10, 10, 10, 255, 0, 0, 255, 0, 0, 255, 255, 255};
    const auto sprite = Decode(file, grey_to_red_to_white);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->projs, 1);
    // The colour {1, 2, 3}, which is the background of layer 0, turns into 255. The digits of
    // layer 1 end up in the last member, 7 as 7 and Z as 35. A '~' in the top layer lets 'a' and
    // 'c' show through.
    const std::vector<AnsiCell> expected = {
        {255, 46, 'c', 7}, {231, 255, 'e', 255}, {255, 46, 'a', 35}, {255, 255, '~', 255}};
    EXPECT_EQ(sprite->atlas[0].cells, expected);
}

TEST(SpriteFile, OptionalGzipFieldsAreSkipped) {
    auto file = PlainSpriteFile(2, 2);
    file[3] = 2 | 4 | 8 | 16;
    // In flag order these are an extra field of length 2 with its two bytes, a name and a comment
    // that each end in 0, and two bytes of header checksum.
    file.insert(file.begin() + 10, {2, 0, 0, 0, 'n', 0, 'c', 0, 0xAA, 0xBB});
    EXPECT_TRUE(Decode(file));
}

TEST(SpriteFile, DamageIsRefused) {
    const auto file = PlainSpriteFile(4, 2, {"1"});
    for (size_t size = 0; size < file.size(); ++size) EXPECT_FALSE(Decode(std::span(file).first(size))) << size;

    const auto content = SheetContent(2, 2, {{}, {}, {}});
    // The gzip wrapper is whole here, so the refusal has to come from reading the sheet and not
    // from unpacking.
    for (size_t size = 0; size < content.size(); ++size)
        EXPECT_FALSE(Decode(Gzip(std::span(content).first(size)))) << size;
    for (const int offset : {4, 8, 12}) {
        for (const int32_t count : {-1, 0, INT32_MAX}) {
            auto lying = content;
            std::memcpy(&lying[offset], &count, sizeof count);
            EXPECT_FALSE(Decode(Gzip(lying))) << count << " at " << offset;
        }
    }
    EXPECT_FALSE(Decode(Gzip(SheetContent(2, 2, {{}, {}})))) << "no picture";
    EXPECT_FALSE(Decode(PlainSpriteFile(3, 2, {"12"}))) << "frames of no width";
    EXPECT_FALSE(Decode(PlainSpriteFile(2, 2, {"3"}))) << "frames of no height";
}

TEST(SpriteList, SharesByNameAndLeavesDetachedSpritesOut) {
    const ScratchDir dir;
    dir.Write("a.xp", PlainSpriteFile(1, 1));
    Sprite* first = LoadSprite("a.xp", "first");
    Sprite* second = LoadSprite("a.xp", "second");
    Sprite* detached = LoadSprite("a.xp", "first", nullptr, true);
    // The name is looked up before the file is opened, so a missing file does no harm. This second
    // load counts as another user, which is why it takes two calls of FreeSprite to drop the
    // sprite from the list.
    EXPECT_EQ(LoadSprite("missing.xp", "first"), first);
    EXPECT_EQ(LoadSprite("missing.xp", "third"), nullptr);
    EXPECT_NE(detached, first);
    EXPECT_EQ(GetNextSprite(second), nullptr);

    char name[4];
    // The result is the full size with the terminator, 6 + 1, even though only three letters fit.
    EXPECT_EQ(GetSpriteName(second, name, sizeof name), 7);
    EXPECT_STREQ(name, "sec");

    FreeSprite(detached);
    FreeSprite(first);
    EXPECT_EQ(GetFirstSprite(), first);
    FreeSprite(first);
    EXPECT_EQ(GetFirstSprite(), second);
    EXPECT_EQ(GetPrevSprite(second), nullptr);
    FreeSprite(second);
    EXPECT_EQ(GetFirstSprite(), nullptr);
}

}  // namespace
