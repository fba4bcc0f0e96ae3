/*
 * Pins the wire format of the messages by comparing encoders with bytes written out by hand. Each
 * message is then decoded and encoded again, and its decoder is offered a wrong type, an extra
 * byte and every shorter length. A second test covers texts longer than their fields.
 */
#include "base/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"

namespace {

using namespace std::string_literals;

// Each field has a value of its own, so two fields swapped in a message would change the bytes.
constexpr Pose kPose = {.anim = 1,
                        .frame = 2,
                        .action = 3,
                        .mount = 4,
                        .pos = {1, -2, 0.5},
                        .dir = 90,
                        .weapon = 5,
                        .shield = 6,
                        .helmet = 7,
                        .armor = 8};
// The suffix keeps the zero bytes; as a plain literal the text would end at the first of them.
const std::string kStanceBytes = "\1\2\x34\0\0\x80\x3F\0\0\0\xC0\0\0\0\x3F\0\0\xB4\x42"s;
const std::string kEquipmentBytes = "\x65\x87";

std::string Zeros(size_t count) { return std::string(count, '\0'); }

/// Decodes and encodes again, which gives the same bytes only if the decoder took every field from its place.
template <auto kDecode, auto kEncode>
std::optional<std::string> Recode(const std::string& bytes) {
    const auto decoded = kDecode(AsBytes(bytes));
    // The text is copied into a string because the encoded message is a temporary.
    return decoded ? std::optional(std::string(AsText(kEncode(*decoded)))) : std::nullopt;
}

TEST(Messages, HaveTheirBytesAndDecodeOnlyWhole) {
    const struct {
        Message encoded;
        std::string bytes;
        std::optional<std::string> (*recode)(const std::string&);
        // True where a decoder accepts more bytes than it needs. In this table that holds for the
        // player messages and the lag answer, not for the join answer.
        bool allows_trailing_bytes;
    } cases[] = {
        {EncodeJoinRequest("bob"), "Jbob" + Zeros(28), Recode<DecodeJoinRequest, EncodeJoinRequest>, false},
        {EncodeOwnPose(kPose), "P" + kStanceBytes + kEquipmentBytes, Recode<DecodeOwnPose, EncodeOwnPose>, false},
        {EncodeOwnTalk("hi"), "T\2hi\0\0"s, Recode<DecodeOwnTalk, EncodeOwnTalk>, false},
        {EncodeLagProbe(0x7'000'000 + 1'000'000), "L\x40\x42\x0F", Recode<DecodeLagProbe, EncodeLagProbe>, false},
        {EncodeJoinAnswer({50, 3}), "j\x32\3\0"s, Recode<DecodeJoinAnswer, EncodeJoinAnswer>, false},
        {EncodePlayerJoin({0x0109, kPose, "bob"}),
         "j" + kStanceBytes + "\x09\x01" + kEquipmentBytes + "bob" + Zeros(29),
         Recode<DecodePlayerJoin, EncodePlayerJoin>, true},
        {EncodePlayerPose({0x0109, kPose}), "p" + kStanceBytes + kEquipmentBytes + "\x09\x01",
         Recode<DecodePlayerPose, EncodePlayerPose>, true},
        {EncodePlayerTalk({9, "hi"}), "t\2\x09\0hi"s, Recode<DecodePlayerTalk, EncodePlayerTalk>, true},
        {EncodeLagAnswer(0xFEDCBA), "l\xBA\xDC\xFE", Recode<DecodeLagAnswer, EncodeLagAnswer>, true},
        {EncodePlayerExit(9), "e\0\x09\0"s, Recode<DecodePlayerExit, EncodePlayerExit>, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(AsText(c.encoded), c.bytes);
        EXPECT_EQ(c.recode(c.bytes), c.bytes);
        EXPECT_EQ(c.recode(c.bytes + '\0').has_value(), c.allows_trailing_bytes);
        EXPECT_FALSE(c.recode("X"s + c.bytes.substr(1)));
        // Starts at size 0, so an empty message must be refused too.
        for (size_t size = 0; size < c.bytes.size(); ++size) EXPECT_FALSE(c.recode(c.bytes.substr(0, size))) << size;
    }
}

TEST(Messages, CutTextsToTheirFields) {
    const std::string text(300, 'x');
    // The message stays at 32 bytes: the type, 30 characters and a closing zero.
    EXPECT_EQ(AsText(EncodeJoinRequest(text)), "J"s + text.substr(0, 30) + Zeros(1));
    // The length is a single byte, so a phrase is cut at 255 characters.
    EXPECT_EQ(AsText(EncodeOwnTalk(text)), "T\xFF" + text.substr(0, 255) + Zeros(2));

    // A join request whose name has no closing zero is refused.
    EXPECT_FALSE(DecodeJoinRequest(AsBytes("J"s + text.substr(0, 31))));
    // The name starts after 24 bytes: the type, 19 of stance, 2 of id and 2 of equipment. Here a
    // missing zero is tolerated, and the name is cut to 31 characters.
    const std::string endless_name = "j"s + Zeros(23) + text;
    EXPECT_EQ(DecodePlayerJoin(AsBytes(endless_name)).value().name, text.substr(0, 31));
}

}  // namespace
