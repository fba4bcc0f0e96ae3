// The connection object, shared by the code that joins a server and the code that then talks to it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/game/server.h"
#include "net/network.h"

/// In bytes. A longer message ends the connection.
constexpr int kMaxServerMessageSize = 2048;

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

    const int sock;
    /// Keeps the receive thread's pongs and the game's messages from interleaving.
    MUTEX_HANDLE* const send_lock = MUTEX_CREATE();
    /// The main thread and the receive thread, for as long as each uses the object. The last to let go deletes it.
    volatile unsigned owners = 2;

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
