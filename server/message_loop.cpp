// The thread of one connection. Each handler below returns whether the connection goes on.
#include <array>
#include <optional>

#include "base/clock.h"
#include "base/text.h"
#include "server/internal/handshake.h"
#include "server/internal/log.h"
#include "server/internal/players.h"

namespace {

/// In bytes. A longer message ends the connection.
constexpr int kMaxMessageSize = 2047;

/// The frames on their way to one player. Only that player's thread sends, and it holds no lock meanwhile.
struct Outbox {
    int sock;
    ByteWriter frames;

    void Add(const Message& message) { WS_APPEND(frames, message, kWsBinary); }

    [[nodiscard]] bool Flush() {
        const bool sent = frames.empty() || TCP_WRITE(sock, frames.data(), frames.size()) > 0;
        frames.clear();
        return sent;
    }
};

Message Introduce(const PlayerCon& player) {
    const ReadLock pose(player.lock);
    return EncodePlayerJoin({.id = static_cast<uint16_t>(player.Id()), .pose = player.pose, .name = player.name});
}

/// Marks `newcomer` as joined, and introduces to it the others who have been announced. Returns how many lines
/// LogUnjoined owes to the connections that were passed over because they have not joined.
int Admit(PlayerCon& newcomer, std::string_view name, Outbox& outbox) {
    const WriteLock id_list(PlayerCon::cs);
    newcomer.name = name;
    newcomer.pose = kUnplacedPose;
    newcomer.joined = true;

    outbox.Add(EncodeJoinAnswer({.max_clients = kMaxPlayers, .id = static_cast<uint16_t>(newcomer.Id())}));
    int unjoined = 0;
    for (const int id : IdsInUse()) {
        PlayerCon& other = PlayerCon::players[id];
        if (other.announced)
            outbox.Add(Introduce(other));
        else if (!other.joined && other.OwesUnjoinedLine(Unjoined::kInRecv))
            ++unjoined;
    }
    return unjoined;
}

/// Tells the others of `newcomer`, which has been sent its introductions. Returns what Relay does.
int Announce(PlayerCon& newcomer) {
    const WriteLock id_list(PlayerCon::cs);
    newcomer.announced = true;
    return Relay(Introduce(newcomer), newcomer.Id(), true);
}

bool HandleJoinRequest(PlayerCon& player, std::span<const uint8_t> message, Outbox& outbox) {
    const std::optional<std::string_view> name = DecodeJoinRequest(message);
    if (!name || player.joined) return false;
    const int unjoined_here = Admit(player, *name, outbox);
    if (!outbox.Flush()) return false;
    LogUnjoined(unjoined_here, "Recv");
    Log("%s joined with ID:%d", Printable(player.name).c_str(), player.Id());
    LogUnjoined(Announce(player));
    return true;
}

bool HandleLagProbe(std::span<const uint8_t> message, Outbox& outbox) {
    const std::optional<uint32_t> stamp_us = DecodeLagProbe(message);
    if (!stamp_us) return false;
    outbox.Add(EncodeLagAnswer(*stamp_us));
    return outbox.Flush();
}

/// Returns whether `pose` differs from the one stored before.
bool StorePose(PlayerCon& player, const Pose& pose) {
    const WriteLock stored(player.lock);
    player.posed = true;
    if (pose == player.pose) return false;
    player.pose = pose;
    return true;
}

bool HandlePose(PlayerCon& player, std::span<const uint8_t> message, Outbox& outbox) {
    player.DrainQueue(outbox.frames);
    if (!outbox.Flush()) return false;

    const std::optional<Pose> pose = DecodeOwnPose(message);
    if (!pose || !player.joined) return false;
    // Beyond the budget a pose is not even stored, so the next one within it goes out if it differs from the last that
    // did. The queue has gone out all the same.
    if (!Spend(player.poses, kPoseAllowance, GetTime())) return true;
    const uint16_t id = player.Id();
    if (StorePose(player, *pose)) LogUnjoined(Relay(EncodePlayerPose({.id = id, .pose = *pose}), id, false));
    return true;
}

bool HandleTalk(PlayerCon& player, std::span<const uint8_t> message) {
    const std::optional<std::string_view> text = DecodeOwnTalk(message);
    if (!text || !player.joined) return false;
    if (!Spend(player.talk, kTalkAllowance, GetTime())) return true;  // Unheard, but no fault of the protocol.
    const uint16_t id = player.Id();
    LogUnjoined(Relay(EncodePlayerTalk({.id = id, .text = *text}), id, false));
    Log("%s : %s", Printable(player.name).c_str(), Printable(*text).c_str());
    return true;
}

bool HandleMessage(PlayerCon& player, std::span<const uint8_t> message, Outbox& outbox) {
    switch (TypeOfMessage(message)) {
        case MessageType::kJoinRequest: return HandleJoinRequest(player, message, outbox);
        case MessageType::kLagProbe: return HandleLagProbe(message, outbox);
        case MessageType::kOwnPose: return HandlePose(player, message, outbox);
        case MessageType::kOwnTalk: return HandleTalk(player, message);
        default: return false;
    }
}

void RunMessageLoop(PlayerCon& player) {
    std::array<uint8_t, kWsReadAheadSize> read_ahead;
    WebSocketReader reader{.sock = player.sock, .read_ahead = read_ahead};
    Outbox outbox{.sock = player.sock};
    std::array<uint8_t, kMaxMessageSize> message;
    for (;;) {
        const int size = WS_READ(reader, message.data(), kMaxMessageSize, nullptr);
        if (size <= 0 || !HandleMessage(player, std::span(message).first(size), outbox)) return;
    }
}

}  // namespace

void* PlayerCon::Recv(void* slot) {
    PlayerCon& player = *static_cast<PlayerCon*>(slot);
    Log("CONNECTED ID: %d", player.Id());
    if (AcceptUpgrade(player.sock)) {
        Log("------------- AFTER-SHAKE ----------------");
        RunMessageLoop(player);
    }
    player.Release();
    return nullptr;
}
