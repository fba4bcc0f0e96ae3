/*
 * Builds and parses each message one field at a time. An encoder starts with Begin, which writes
 * the type byte, and appends its fields through the Put helpers, with `length` as the write
 * position. A decoder starts with Open and takes the same fields in the same order, so the two
 * must change together. It reads to the end without looking at errors; only then does IfExact or
 * IfComplete turn the reader's state into a value or nothing.
 */
#include "base/messages.h"

#include <algorithm>

#include "base/bytes.h"

namespace {

/// The name fields, each with room for the zero that ends the name.
constexpr size_t kRequestNameSize = kMaxWireNameLength + 1;
constexpr size_t kJoinNameSize = 32;
/// A player's own talk is padded to the size that it will have with an id.
constexpr size_t kOwnTalkPadding = sizeof(uint16_t);

// The caller must keep the total within the buffer. The longest messages, both kinds of talk, fill
// it exactly: 1 + 1 + 255 + 2 = 259 bytes.
void PutBytes(Message& out, std::span<const uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), out.buffer.begin() + out.length);
    out.length += static_cast<int>(bytes.size());
}

// Copies the value's bytes as they lie in memory, so the wire order is that of the host. T alone
// decides the width of the field, which is why callers name it where their argument is wider.
template <typename T>
void Put(Message& out, const T& value) {
    PutBytes(out, std::bit_cast<std::array<uint8_t, sizeof(T)>>(value));
}

void PutZeros(Message& out, size_t count) {
    for (size_t i = 0; i < count; ++i) Put<uint8_t>(out, 0);
}

Message Begin(MessageType type) {
    Message out;
    Put(out, type);
    return out;
}

/// A reader that stands behind the type byte, or has failed already when that is not `type`.
ByteReader Open(std::span<const uint8_t> bytes, MessageType type) {
    // An empty message has type kNone, which no decoder asks for, so subspan(1) below has a byte
    // to skip.
    if (TypeOfMessage(bytes) != type) return {.failed = true};
    return {.rest = bytes.subspan(1)};
}

template <typename T>
std::optional<T> IfComplete(const ByteReader& in, const T& value) {
    return in.failed ? std::nullopt : std::optional(value);
}

template <typename T>
std::optional<T> IfExact(const ByteReader& in, const T& value) {
    // A reader that failed with nothing left still gives nothing, because IfComplete looks at
    // `failed`.
    return in.rest.empty() ? IfComplete(in, value) : std::nullopt;
}

// Only the low four bits of each survive: 0x12 and 0x13 combine to 0x123, which the conversion to
// a byte cuts to 0x23.
void PutNibbles(Message& out, uint8_t high, uint8_t low) { Put<uint8_t>(out, high << 4 | (low & 0xF)); }

void ReadNibbles(ByteReader& in, uint8_t& high, uint8_t& low) {
    const uint8_t both = ReadU8(in);
    high = both >> 4;
    low = both & 0xF;
}

// A pose travels in two parts, because a PlayerJoin has the id between them.

void PutStance(Message& out, const Pose& pose) {
    Put(out, pose.anim);
    Put(out, pose.frame);
    PutNibbles(out, pose.action, pose.mount);
    Put(out, pose.pos);
    Put(out, pose.dir);
}

void ReadStance(ByteReader& in, Pose& pose) {
    pose.anim = ReadU8(in);
    pose.frame = ReadU8(in);
    ReadNibbles(in, pose.action, pose.mount);
    pose.pos = ReadLE<decltype(pose.pos)>(in);
    pose.dir = ReadF32LE(in);
}

// Shield goes before weapon and armor before helmet, unlike in Pose, so ReadEquipment has to name
// them in this same order.
void PutEquipment(Message& out, const Pose& pose) {
    PutNibbles(out, pose.shield, pose.weapon);
    PutNibbles(out, pose.armor, pose.helmet);
}

void ReadEquipment(ByteReader& in, Pose& pose) {
    ReadNibbles(in, pose.shield, pose.weapon);
    ReadNibbles(in, pose.armor, pose.helmet);
}

Message BeginWithPose(MessageType type, const Pose& pose) {
    Message out = Begin(type);
    PutStance(out, pose);
    PutEquipment(out, pose);
    return out;
}

Pose ReadPose(ByteReader& in) {
    Pose pose;
    ReadStance(in, pose);
    ReadEquipment(in, pose);
    return pose;
}

void PutName(Message& out, std::string_view name, size_t field_size) {
    // Leaves room for at least one zero: "Ann" in a field of 31 takes 3 bytes and 28 zeros.
    name = name.substr(0, field_size - 1);
    PutBytes(out, AsBytes(name));
    PutZeros(out, field_size - name.size());
}

std::string_view ReadName(ByteReader& in, size_t field_size) {
    const std::string_view field = AsText(ReadBytes(in, field_size));
    // Without a zero, find gives npos, and the minimum then drops the field's last byte.
    return field.substr(0, std::min(field.find('\0'), field_size - 1));
}

Message EncodeLagStamp(MessageType type, uint64_t stamp_us) {
    Message out = Begin(type);
    // 0x12345678 travels as 78 56 34 and reads back as 0x345678.
    Put<uint16_t>(out, stamp_us);
    Put<uint8_t>(out, stamp_us >> 16);
    return out;
}

uint32_t ReadLagStamp(ByteReader& in) {
    // This read has a statement of its own, because the operands of | have no fixed order and the
    // low half must be taken first.
    const uint32_t low = ReadU16LE(in);
    return low | ReadU8(in) << 16;
}

}  // namespace

MessageType TypeOfMessage(std::span<const uint8_t> bytes) {
    return bytes.empty() ? MessageType::kNone : static_cast<MessageType>(bytes[0]);
}

Message EncodeJoinRequest(std::string_view name) {
    Message out = Begin(MessageType::kJoinRequest);
    PutName(out, name, kRequestNameSize);
    return out;
}

std::optional<std::string_view> DecodeJoinRequest(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kJoinRequest);
    const std::string_view name = ReadName(in, kRequestNameSize);
    // `failed` is tested first, since back() needs a byte. At the exact size, the last byte is
    // also the name field's last, so a name without its closing zero is refused here, where
    // ReadName alone would shorten it.
    if (in.failed || bytes.back() != 0) return std::nullopt;
    return IfExact(in, name);
}

Message EncodeOwnPose(const Pose& pose) { return BeginWithPose(MessageType::kOwnPose, pose); }

std::optional<Pose> DecodeOwnPose(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kOwnPose);
    const Pose pose = ReadPose(in);
    // Type 1, stance 19 and equipment 2 make 22 bytes; with one more the pose is refused.
    return IfExact(in, pose);
}

Message EncodeOwnTalk(std::string_view text) {
    // Cut before the size is written, so that the length byte matches the text and cannot wrap.
    text = text.substr(0, kMaxWireTalkLength);
    Message out = Begin(MessageType::kOwnTalk);
    Put<uint8_t>(out, text.size());
    PutBytes(out, AsBytes(text));
    PutZeros(out, kOwnTalkPadding);
    return out;
}

std::optional<std::string_view> DecodeOwnTalk(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kOwnTalk);
    const std::string_view text = AsText(ReadBytes(in, ReadU8(in)));
    // The padding must be present, but its values are not looked at.
    ReadBytes(in, kOwnTalkPadding);
    return IfExact(in, text);
}

Message EncodeLagProbe(uint64_t stamp_us) { return EncodeLagStamp(MessageType::kLagProbe, stamp_us); }

std::optional<uint32_t> DecodeLagProbe(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kLagProbe);
    const uint32_t stamp_us = ReadLagStamp(in);
    return IfExact(in, stamp_us);
}

Message EncodeJoinAnswer(const JoinAnswer& answer) {
    Message out = Begin(MessageType::kJoin);
    Put(out, answer.max_clients);
    Put(out, answer.id);
    return out;
}

std::optional<JoinAnswer> DecodeJoinAnswer(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kJoin);
    // Braces evaluate their initializers from left to right, so these reads follow the wire order.
    const JoinAnswer answer{.max_clients = ReadU8(in), .id = ReadU16LE(in)};
    return IfExact(in, answer);
}

Message EncodePlayerJoin(const PlayerJoin& join) {
    Message out = Begin(MessageType::kJoin);
    PutStance(out, join.pose);
    Put(out, join.id);
    PutEquipment(out, join.pose);
    PutName(out, join.name, kJoinNameSize);
    return out;
}

std::optional<PlayerJoin> DecodePlayerJoin(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kJoin);
    PlayerJoin join;
    ReadStance(in, join.pose);
    join.id = ReadU16LE(in);
    ReadEquipment(in, join.pose);
    join.name = ReadName(in, kJoinNameSize);
    // Needs 56 bytes, so a JoinAnswer, which has 4, gives nothing here.
    return IfComplete(in, join);
}

Message EncodePlayerPose(const PlayerPose& move) {
    Message out = BeginWithPose(MessageType::kPlayerPose, move.pose);
    Put(out, move.id);
    return out;
}

std::optional<PlayerPose> DecodePlayerPose(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kPlayerPose);
    // Read into locals, because the pose comes first on the wire while PlayerPose declares its id
    // first, and reads placed in the initializers would run in that order.
    const Pose pose = ReadPose(in);
    const uint16_t id = ReadU16LE(in);
    return IfComplete(in, PlayerPose{.id = id, .pose = pose});
}

Message EncodePlayerTalk(const PlayerTalk& talk) {
    const std::string_view text = talk.text.substr(0, kMaxWireTalkLength);
    Message out = Begin(MessageType::kPlayerTalk);
    Put<uint8_t>(out, text.size());
    Put(out, talk.id);
    PutBytes(out, AsBytes(text));
    return out;
}

std::optional<PlayerTalk> DecodePlayerTalk(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kPlayerTalk);
    // Taken before the id, as on the wire, and kept until the text is read.
    const size_t length = ReadU8(in);
    const PlayerTalk talk{.id = ReadU16LE(in), .text = AsText(ReadBytes(in, length))};
    return IfComplete(in, talk);
}

Message EncodeLagAnswer(uint32_t echoed_stamp_us) { return EncodeLagStamp(MessageType::kLagAnswer, echoed_stamp_us); }

std::optional<uint32_t> DecodeLagAnswer(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kLagAnswer);
    const uint32_t stamp_us = ReadLagStamp(in);
    return IfComplete(in, stamp_us);
}

Message EncodePlayerExit(uint16_t id) {
    Message out = Begin(MessageType::kPlayerExit);
    // A filler byte between type and id; the decoder reads past it without checking its value.
    PutZeros(out, 1);
    Put(out, id);
    return out;
}

std::optional<uint16_t> DecodePlayerExit(std::span<const uint8_t> bytes) {
    ByteReader in = Open(bytes, MessageType::kPlayerExit);
    ReadU8(in);
    const uint16_t id = ReadU16LE(in);
    return IfComplete(in, id);
}
