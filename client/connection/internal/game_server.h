// The connection object, shared by the code that joins a server and the code that then talks to it.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/game/server.h"
#include "net/network.h"

/// In bytes. A longer message ends the connection.
constexpr int kMaxServerMessageSize = 2048;

/// In bytes: how much of what the player sends the system may hold that it has not yet put on the way to the server
/// (TCP_NOTSENT_LOWAT). The send thread waits until the socket takes more, so while the link is slow or down what
/// goes beyond this waits in the client, where a pose replaces the last one, instead of queuing in the system, which
/// sends every pose. A walking player sends some 1.6 KB a second, so this and what is on the way of a round trip of
/// 500 ms stay under 8 KB; and it holds several of the longest messages, so that the system still has the next one at
/// hand when it may send.
constexpr int kUnsentLimit = 4096;

struct GameServer : Server {
    /// Takes `joined_sock` over.
    GameServer(int joined_sock, int player_slots) : Server(player_slots), sock(joined_sock) {}
    ~GameServer() {
        TCP_CLOSE(sock);
        MUTEX_DELETE(send_lock);
        TCP_CLEANUP();
    }

    /// The receive thread.
    static void* Entry(void* self);
    /// The send thread, Entry's pair.
    static void* SendEntry(void* self);

    const int sock;
    /// Keeps the receive thread's pongs and the send thread's messages from interleaving.
    MUTEX_HANDLE* const send_lock = MUTEX_CREATE();
    /// The main thread and the threads started for the object, for as long as each uses it. The last to let go deletes
    /// it.
    volatile unsigned owners = 1;
    /// Set once the main thread has dropped the connection, which tells the other two to end.
    std::atomic<bool> is_dropped = false;

    // What waits to be sent. The main thread adds to it, and only the send thread writes to the socket, whole messages
    // one at a time, however long each takes. So the game never waits for the network.

    std::mutex outbox_lock;
    std::condition_variable outbox_changed;  ///< Something to send, everything sent, or the end.
    /// Guarded by `outbox_lock`: messages that must all arrive, in the order in which they were sent.
    std::deque<std::vector<uint8_t>> in_order;
    /// Guarded by `outbox_lock`: the latest pose, empty when it has gone. A pose is the player's whole state, so one
    /// that waits is replaced by the next.
    std::vector<uint8_t> latest_pose;
    /// Guarded by `outbox_lock`: a write failed, so nothing more goes out.
    bool has_failed = false;
    /// Guarded by `outbox_lock`: the send thread is in a write.
    bool is_sending = false;
    /// Guarded by `outbox_lock`: the player leaves, and the send thread writes nothing more.
    bool is_leaving = false;

    // The queue

    /// The receive thread fills a slot and then counts it in `pending`; the main thread handles slots and then takes
    /// them off `pending`. So neither ever touches a slot, or its bytes, that the other is working on.
    struct Slot {
        const uint8_t* data;  ///< Into `ring`.
        int size;             ///< 0 or less marks the end of the connection.
    };
    static constexpr int kRingSize = 65'536;
    static constexpr int kSlotCount = 256;

    std::array<uint8_t, kRingSize> ring;
    int ring_pos = 0;  ///< Where the next message goes. Receive thread only.
    std::array<Slot, kSlotCount> slots;
    int read = 0;   ///< The next slot to hand over. Main thread only.
    int write = 0;  ///< The next slot to fill. Receive thread only.
    volatile unsigned pending = 0;
};
