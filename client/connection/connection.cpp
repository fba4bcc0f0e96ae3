#include "client/connection/connection.h"

#include <linux/sockios.h>
#include <linux/tcp.h>  // Not <netinet/tcp.h>, which has a TCP_CLOSE of its own.
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

#include "base/clock.h"
#include "client/connection/internal/game_server.h"
#include "engine/host/host.h"

namespace {

/// How long the receive thread sleeps while the queue is full: one step of the game.
constexpr int kFullQueueSleepMs = 15;
/// How long a player who quits waits, at the most, for the server to acknowledge what they said before the connection
/// ends. On a sound link that takes a round trip.
constexpr std::chrono::milliseconds kLeaveWait{1'000};
/// How often a player who quits looks whether the server has acknowledged everything, in milliseconds.
constexpr int kAcknowledgedStepMs = 5;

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

void LetGo(GameServer* connection) {
    if (INTERLOCKED_DEC(&connection->owners) == 0) delete connection;
}

/// Counts the thread among the owners of `connection`. False, and nothing started, when there is no thread for it.
bool StartThread(GameServer* connection, ThreadFn fn) {
    INTERLOCKED_INC(&connection->owners);
    if (THREAD_CREATE_DETACHED(fn, connection)) return true;
    INTERLOCKED_DEC(&connection->owners);
    return false;
}

/// Ends the connection in `server` at once, whatever still waits to be sent, and wakes both threads.
void Drop() {
    auto* connection = static_cast<GameServer*>(std::exchange(server, nullptr));
    if (!connection) return;
    {
        const std::lock_guard lock(connection->outbox_lock);
        connection->is_dropped = true;
    }
    connection->outbox_changed.notify_all();
    TCP_SHUTDOWN(connection->sock);
    LetGo(connection);
}

/// Hands a message to the send thread. False once a write has failed.
bool Post(GameServer& connection, std::span<const uint8_t> message) {
    {
        const std::lock_guard lock(connection.outbox_lock);
        if (connection.has_failed) return false;
        if (TypeOfMessage(message) == MessageType::kOwnPose)
            connection.latest_pose.assign(message.begin(), message.end());
        else
            connection.in_order.emplace_back(message.begin(), message.end());
    }
    connection.outbox_changed.notify_all();
    return true;
}

/// Waits for the next message to send: the oldest of those in order, or else the latest pose. False once the
/// connection has been dropped or the player leaves.
bool TakeMessage(GameServer& connection, std::vector<uint8_t>& message) {
    std::unique_lock lock(connection.outbox_lock);
    const auto is_over = [&] { return connection.is_dropped || connection.is_leaving; };
    connection.outbox_changed.wait(
        lock, [&] { return is_over() || !connection.in_order.empty() || !connection.latest_pose.empty(); });
    if (is_over()) return false;
    if (connection.in_order.empty()) {
        message.swap(connection.latest_pose);
        connection.latest_pose.clear();
    } else {
        message = std::move(connection.in_order.front());
        connection.in_order.pop_front();
    }
    connection.is_sending = true;
    return true;
}

/// Waits until the system holds less than kUnsentLimit unsent, or the connection has ended, which the next write then
/// tells: a write only adds to what waits unsent, so without this wait the system would take every message until its
/// buffer is full. No lock is held meanwhile, so the receive thread's pongs go out; a shutdown of the socket, and the
/// system's giving the server up, end the wait.
void WaitForRoom(const GameServer& connection) {
    pollfd room = {.fd = connection.sock, .events = POLLOUT};
    while (poll(&room, 1, -1) < 0 && errno == EINTR) {
    }
}

/// Writes one whole frame, waiting for room as long as the system keeps the connection.
bool SendMessage(const GameServer& connection, std::span<const uint8_t> message) {
    const MutexLock sending(connection.send_lock);
    return WS_WRITE(connection.sock, message.data(), message.size(), 0, kWsText) > 0;
}

/// Waits until the server has acknowledged every byte sent, the end of the sending included, or until `deadline`.
void WaitUntilAcknowledged(int sock, std::chrono::steady_clock::time_point deadline) {
    int unacknowledged = 0;
    while (ioctl(sock, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
           std::chrono::steady_clock::now() < deadline)
        THREAD_SLEEP(kAcknowledgedStepMs);
}

}  // namespace

void* GameServer::SendEntry(void* self) {
    auto* connection = static_cast<GameServer*>(self);
    std::vector<uint8_t> message;
    for (;;) {
        WaitForRoom(*connection);  // Before the message is taken, so that a pose that goes out is the latest one.
        if (!TakeMessage(*connection, message)) break;
        const bool sent = SendMessage(*connection, message);
        {
            const std::lock_guard lock(connection->outbox_lock);
            connection->is_sending = false;
            connection->has_failed = !sent;
        }
        connection->outbox_changed.notify_all();
        if (!sent) {
            // The system has given the server up. This ends the receive thread's read too, and with it the connection.
            TCP_SHUTDOWN(connection->sock);
            break;
        }
    }
    LetGo(connection);
    return nullptr;
}

void* GameServer::Entry(void* self) {
    auto* connection = static_cast<GameServer*>(self);
    std::array<uint8_t, kWsReadAheadSize> read_ahead;
    WebSocketReader reader{.sock = connection->sock, .read_ahead = read_ahead, .send_lock = connection->send_lock};
    while (!connection->is_dropped) {
        if (!HasRoom(*connection))
            THREAD_SLEEP(kFullQueueSleepMs);
        else if (!ReceiveMessage(*connection, reader))
            break;
    }
    LetGo(connection);
    return nullptr;
}

bool StartReceiving(GameServer* connection) {
    connection->stamp = GetTime();
    server = connection;
    setsockopt(connection->sock, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &kUnsentLimit, sizeof kUnsentLimit);
    if (StartThread(connection, GameServer::SendEntry) && StartThread(connection, GameServer::Entry)) return true;
    Drop();
    return false;
}

void Disconnect() {
    auto* connection = static_cast<GameServer*>(server);
    if (!connection) return;
    const auto deadline = std::chrono::steady_clock::now() + kLeaveWait;
    bool has_said_all = false;
    {
        std::unique_lock lock(connection->outbox_lock);
        has_said_all = connection->outbox_changed.wait_until(lock, deadline, [&] {
            return connection->has_failed || (connection->in_order.empty() && !connection->is_sending);
        }) && !connection->has_failed;
        connection->is_leaving = true;
    }
    connection->outbox_changed.notify_all();
    // What the socket took may still wait for the server, and Drop would throw it away: after a shutdown for reading
    // the system resets the connection when the server's next bytes come, and so it does at a close before they have
    // all been read. So the end of the sending goes out behind it, and only once the server has acknowledged both does
    // the connection end.
    if (has_said_all) {
        shutdown(connection->sock, SHUT_WR);
        WaitUntilAcknowledged(connection->sock, deadline);
    }
    Drop();
}

void Server::Proc() {
    GameServer& connection = *static_cast<GameServer*>(this);
    const unsigned count = INTERLOCKED_READ(&connection.pending);
    for (unsigned i = 0; i < count; ++i) {
        const GameServer::Slot& slot = connection.slots[connection.read];
        if (slot.size <= 0) {
            Drop();
            return;
        }
        Proc(slot.data, slot.size);
        connection.read = (connection.read + 1) % GameServer::kSlotCount;
    }
    INTERLOCKED_SUB(&connection.pending, count);
}

bool Server::Send(const uint8_t* data, int len) {
    if (len <= 0 || Post(*static_cast<GameServer*>(this), std::span(data, len))) return true;
    Drop();
    return false;
}

void Server::Log(const char* text) { std::fputs(text, stdout); }
