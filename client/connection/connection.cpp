#include "client/connection/connection.h"

#include <cstdio>
#include <utility>

#include "base/clock.h"
#include "client/connection/internal/game_server.h"
#include "engine/host/host.h"

namespace {

/// How long the receive thread sleeps while the queue is full: one step of the game.
constexpr int kFullQueueSleepMs = 15;

/// Whether a slot is free, and the longest message would overwrite none that is still pending.
bool HasRoom(const GameServer& connection) {
    const int pending = INTERLOCKED_READ(&connection.pending);
    if (pending == 0) return true;
    if (pending == GameServer::kSlotCount) return false;
    const int oldest = (connection.write + GameServer::kSlotCount - pending) % GameServer::kSlotCount;
    const auto gap = connection.slots[oldest].data - &connection.ring[connection.ring_pos];
    return gap < 0 || gap >= kMaxServerMessageSize;
}

/// Queues the next message. False when it was the end marker instead.
bool ReceiveMessage(GameServer& connection, WebSocketReader& reader) {
    uint8_t* data = &connection.ring[connection.ring_pos];
    const int size = WS_READ(reader, data, kMaxServerMessageSize, nullptr);
    connection.slots[connection.write] = {data, size};
    INTERLOCKED_INC(&connection.pending);
    if (size <= 0) return false;

    connection.write = (connection.write + 1) % GameServer::kSlotCount;
    connection.ring_pos += size;
    if (GameServer::kRingSize - connection.ring_pos < kMaxServerMessageSize) connection.ring_pos = 0;
    return true;
}

bool MainThreadHasLetGo(const GameServer& connection) { return INTERLOCKED_READ(&connection.owners) == 1; }

void LetGo(GameServer* connection) {
    if (INTERLOCKED_DEC(&connection->owners) == 0) delete connection;
}

bool SendMessage(const GameServer& connection, const uint8_t* data, int len) {
    const MutexLock sending(connection.send_lock);
    return WS_WRITE(connection.sock, data, len, 0, kWsText) > 0;
}

}  // namespace

void* GameServer::Entry(void* self) {
    auto* connection = static_cast<GameServer*>(self);
    std::array<uint8_t, kWsReadAheadSize> read_ahead;
    WebSocketReader reader{.sock = connection->sock, .read_ahead = read_ahead, .send_lock = connection->send_lock};
    while (!MainThreadHasLetGo(*connection)) {
        if (!HasRoom(*connection))
            THREAD_SLEEP(kFullQueueSleepMs);
        else if (!ReceiveMessage(*connection, reader))
            break;
    }
    LetGo(connection);
    return nullptr;
}

bool StartReceiving(GameServer* connection) {
    if (!THREAD_CREATE_DETACHED(GameServer::Entry, connection)) {
        delete connection;
        return false;
    }
    connection->stamp = GetTime();
    server = connection;
    return true;
}

void Disconnect() {
    auto* connection = static_cast<GameServer*>(std::exchange(server, nullptr));
    if (!connection) return;
    TCP_SHUTDOWN(connection->sock);
    LetGo(connection);
}

void Server::Proc() {
    GameServer& connection = *static_cast<GameServer*>(this);
    const unsigned count = INTERLOCKED_READ(&connection.pending);
    for (unsigned i = 0; i < count; ++i) {
        const GameServer::Slot& slot = connection.slots[connection.read];
        if (slot.size <= 0) {
            Disconnect();
            return;
        }
        Proc(slot.data, slot.size);
        connection.read = (connection.read + 1) % GameServer::kSlotCount;
    }
    INTERLOCKED_SUB(&connection.pending, count);
}

bool Server::Send(const uint8_t* data, int len) {
    if (SendMessage(*static_cast<GameServer*>(this), data, len)) return true;
    Disconnect();
    return false;
}

void Server::Log(const char* text) { std::fputs(text, stdout); }
