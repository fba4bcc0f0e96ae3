/*
 * Tells the server what this player says and does, and measures the lag. Each function sends
 * nothing while `server` is null, so they can be called when playing alone too.
 */
#include "engine/game/internal/network.h"

#include "base/messages.h"
#include "engine/game/server.h"
#include "engine/host/host.h"

namespace {

constexpr uint64_t kLagProbeIntervalUs = 100'000;

void Send(const Message& message) {
    if (server) server->Send(message.data(), message.size());
}

}  // namespace

void SendTalk(std::string_view text) { Send(EncodeOwnTalk(text)); }

void SendPose(const Human& human) {
    if (!server) return;
    const auto byte = [](int value) { return static_cast<uint8_t>(value); };
    Send(EncodeOwnPose({.anim = byte(human.anim),
                        .frame = byte(human.frame),
                        .action = byte(human.req.action),
                        .mount = byte(human.req.mount),
                        .pos = human.pos,
                        .dir = human.dir,
                        .weapon = byte(human.req.weapon),
                        .shield = byte(human.req.shield),
                        .helmet = byte(human.req.helmet),
                        .armor = byte(human.req.armor)}));
}

void SendLagProbeIfDue(uint64_t now) {
    // One probe is under way at a time, and they start at least 100 ms apart: an answer after 30
    // ms leaves 70 ms to wait, one after 250 ms none.
    if (!server || server->lag_wait || now - server->lag_stamp < kLagProbeIntervalUs) return;
    // Both fields are set before Send, which may leave `server` null when the connection is gone.
    server->lag_wait = true;
    server->lag_stamp = now;
    Send(EncodeLagProbe(now));
}
