// The messages that client and server exchange, and the only place that knows their bytes.
//
// Byte 0 names the type: an upper-case letter from the client, a lower-case one from the server. Numbers are
// little-endian. Each type has an encoder, which cuts every value to its field, and a decoder, which gives nothing
// unless the bytes are a message of that type. The server is strict and accepts only the exact size; the client
// ignores whatever follows a complete message.
//
// A decoder checks the layout and nothing more: an id may be out of range, a float may be NaN, and a text may hold
// any byte. Decoded texts point into the bytes that were passed in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

/// Where a server listens, and where a client looks for one unless it is told otherwise.
constexpr const char* kServerPort = "8080";
/// The longest name that a join request carries, in bytes.
constexpr size_t kMaxWireNameLength = 30;
/// The longest phrase that a message carries, in bytes: its length travels in one byte.
constexpr size_t kMaxWireTalkLength = 255;
/// A lag probe carries only these bits of its time stamp, so differences are taken under the same mask.
constexpr uint32_t kLagStampMask = 0xFF'FFFF;

enum class MessageType : uint8_t {
    kNone = 0,  ///< The type of an empty message.

    kJoinRequest = 'J',
    kOwnPose = 'P',
    kOwnTalk = 'T',
    kLagProbe = 'L',

    kJoin = 'j',  ///< The first one is the JoinAnswer, every later one a PlayerJoin.
    kPlayerPose = 'p',
    kPlayerTalk = 't',
    kLagAnswer = 'l',
    kPlayerExit = 'e',
};

/// The first byte of `bytes`, which need not be one of the named types.
MessageType TypeOfMessage(std::span<const uint8_t> bytes);

/// One encoded message, held without an allocation. It converts to std::span<const uint8_t>.
struct Message {
    int length = 0;
    std::array<uint8_t, kMaxWireTalkLength + 4> buffer;  ///< The longest is a phrase with its type, length and id.

    const uint8_t* data() const { return buffer.data(); }
    int size() const { return length; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + length; }
};

/// All that the others need to draw a character. `action`, `mount` and the equipment travel in four bits each.
struct Pose {
    uint8_t anim = 0;
    uint8_t frame = 0;
    uint8_t action = 0;
    uint8_t mount = 0;
    std::array<float, 3> pos{};
    float dir = 0;
    uint8_t weapon = 0;
    uint8_t shield = 0;
    uint8_t helmet = 0;
    uint8_t armor = 0;

    bool operator==(const Pose&) const = default;
};

/// Where a player waits, far below the map, until their first pose arrives.
constexpr Pose kUnplacedPose = {.pos = {0, 0, -1000}};

// From client to server

Message EncodeJoinRequest(std::string_view name);
std::optional<std::string_view> DecodeJoinRequest(std::span<const uint8_t> bytes);

Message EncodeOwnPose(const Pose& pose);
std::optional<Pose> DecodeOwnPose(std::span<const uint8_t> bytes);

Message EncodeOwnTalk(std::string_view text);
std::optional<std::string_view> DecodeOwnTalk(std::span<const uint8_t> bytes);

Message EncodeLagProbe(uint64_t stamp_us);
/// The probe's time stamp under kLagStampMask.
std::optional<uint32_t> DecodeLagProbe(std::span<const uint8_t> bytes);

// From server to client

struct JoinAnswer {
    uint8_t max_clients = 0;
    uint16_t id = 0;  ///< Of the player who asked to join.
};
Message EncodeJoinAnswer(const JoinAnswer& answer);
/// Only its size tells the answer from a PlayerJoin, so this decoder insists on it.
std::optional<JoinAnswer> DecodeJoinAnswer(std::span<const uint8_t> bytes);

struct PlayerJoin {
    uint16_t id = 0;
    Pose pose;
    std::string_view name;  ///< Decodes to at most 31 bytes, none of them zero.
};
Message EncodePlayerJoin(const PlayerJoin& join);
std::optional<PlayerJoin> DecodePlayerJoin(std::span<const uint8_t> bytes);

struct PlayerPose {
    uint16_t id = 0;
    Pose pose;
};
Message EncodePlayerPose(const PlayerPose& move);
std::optional<PlayerPose> DecodePlayerPose(std::span<const uint8_t> bytes);

struct PlayerTalk {
    uint16_t id = 0;
    std::string_view text;
};
Message EncodePlayerTalk(const PlayerTalk& talk);
std::optional<PlayerTalk> DecodePlayerTalk(std::span<const uint8_t> bytes);

Message EncodeLagAnswer(uint32_t echoed_stamp_us);
/// The time stamp of the probe that is answered, under kLagStampMask.
std::optional<uint32_t> DecodeLagAnswer(std::span<const uint8_t> bytes);

Message EncodePlayerExit(uint16_t id);
/// The id of the player who left.
std::optional<uint16_t> DecodePlayerExit(std::span<const uint8_t> bytes);
