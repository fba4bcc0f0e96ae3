// The other players. They are not simulated: each shows what its last message said. The server relays what it is given,
// so nothing in a message is trusted.
#include <cmath>

#include "base/list.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "base/units.h"
#include "engine/game/server.h"
#include "engine/world/world.h"

namespace {

/// What is said from this height or below is neither shown nor logged.
constexpr float kUnheardHeight = -100;

// A slot counts as joined when it is linked into the list. The newest player has no `prev`, hence
// the comparison with `head`. This relies on `prev` being null in a slot that is not linked.
Human* FindJoined(Server& connection, int id) {
    if (id >= connection.max_clients) return nullptr;
    Human& human = connection.others[id];
    return human.prev || connection.head == &human ? &human : nullptr;
}

bool IsFinite(const Pose& pose) { return AllFinite(pose.pos) && std::isfinite(pose.dir); }

void TakePose(Human& human, const Pose& pose) {
    human.req = {.mount = pose.mount,
                 .action = pose.action,
                 .armor = pose.armor,
                 .helmet = pose.helmet,
                 .shield = pose.shield,
                 .weapon = pose.weapon};
    // Null when GetSprite has none for this equipment or action.
    human.sprite = GetSprite(&human.req);
    human.anim = pose.anim;
    human.frame = pose.frame;
    human.pos = pose.pos;
    human.dir = pose.dir;
}

// Does nothing for an id that has not joined, which lets OnJoin call it for any valid id.
void OnExit(Server& connection, uint16_t id) {
    Human* human = FindJoined(connection, id);
    if (!human) return;
    Unlink(connection.head, connection.tail, human);
    DeleteInst(human->inst);
    human->inst = nullptr;
    human->talks = 0;
}

void OnJoin(Server& connection, const PlayerJoin& join) {
    if (join.id >= connection.max_clients) return;
    // An id may join again without having left. Clearing its record while it is still linked would
    // break the list and lose the pointer to its instance.
    OnExit(connection, join.id);

    Human& human = connection.others[join.id];
    human = {};
    // copy() writes no terminator, so the name's end depends on the reset above and on the last
    // byte being left alone.
    join.name.copy(human.name, kNameSize - 1);
    LinkFirst(connection.head, connection.tail, &human);
    // A player with an unusable pose still joins, and a later message can place them. OnPose
    // instead drops such a pose and keeps the last good one.
    TakePose(human, IsFinite(join.pose) ? join.pose : kUnplacedPose);
    human.inst = human.CreateBody(human.pos.data(), human.dir);
}

void OnPose(Server& connection, const PlayerPose& move) {
    Human* human = FindJoined(connection, move.id);
    if (!human || !IsFinite(move.pose)) return;
    TakePose(*human, move.pose);
    human->UpdateBody(human->inst);
}

void OnTalk(Server& connection, const PlayerTalk& talk) {
    Human* human = FindJoined(connection, talk.id);
    if (human && human->pos[2] > kUnheardHeight) human->AddTalk(MakeTalkBox(talk.text), connection.stamp);
}

void OnLagAnswer(Server& connection, uint32_t echoed_stamp) {
    // The echo holds just the low bits of the time. Masking the difference keeps it right when
    // those bits have wrapped round since the probe went out.
    const uint32_t round_trip_us = (connection.stamp - echoed_stamp) & kLagStampMask;
    // Half a millisecond is added to round to the nearest: 1,499 us gives 1, and 1,500 us gives 2.
    connection.lag = static_cast<int>((round_trip_us + kUsPerMs / 2) / kUsPerMs);
    connection.lag_wait = false;
}

}  // namespace

int Server::Proc(const uint8_t* data, int len) {
    // Must precede the span, whose unsigned size would turn a negative length into a huge one.
    if (len <= 0) return 0;
    const std::span<const uint8_t> bytes(data, len);
    // A message that fails to decode skips its handler but still yields 1, as the result speaks
    // for the type alone.
    const auto handle = [this](const auto& decoded, auto handler) {
        if (decoded) handler(*this, *decoded);
        return 1;
    };
    switch (TypeOfMessage(bytes)) {
        case MessageType::kJoin: return handle(DecodePlayerJoin(bytes), OnJoin);
        case MessageType::kPlayerPose: return handle(DecodePlayerPose(bytes), OnPose);
        case MessageType::kPlayerTalk: return handle(DecodePlayerTalk(bytes), OnTalk);
        case MessageType::kLagAnswer: return handle(DecodeLagAnswer(bytes), OnLagAnswer);
        case MessageType::kPlayerExit: return handle(DecodePlayerExit(bytes), OnExit);
        default: return 0;
    }
}
