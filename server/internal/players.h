// The player slots and their queues, shared by the accept loop and the players' threads.
//
// Locks: `PlayerCon::cs` is taken before a player's lock, at most one player's lock is held at a time, and no lock is
// ever held across a send, which may wait for a slow reader. (A line of the log only waits for the log's own lock, for
// a copy.) Joins and exits happen under `cs` held for writing, which puts them in one order for everybody: each player
// learns of each other exactly once, and hears of an exit before the id is used again.
//
// A join takes two such steps. The first marks the newcomer as joined, so that all news reaches it from then on, and
// introduces to it everybody who has been announced. Once that has been sent, the second announces the newcomer to
// everybody joined. Of two players whose joins overlap, each learns of the other through the other's second step; of
// a newcomer whose introductions could not be sent, the others hear only that it left.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/bytes.h"
#include "base/messages.h"
#include "net/network.h"
#include "server/internal/budget.h"
#include "server/limits.h"

/// One relayed message, shared by all the queues that it stands in.
struct BroadCast {
    volatile unsigned refs = 1;                  ///< The sender's, and one for each queue.
    std::array<BroadCast*, kMaxPlayers> next{};  ///< By recipient: what follows in that player's queue.
    Message message;

    /// Queues this message, which must come from `new`, for every joined player but the sender, and gives up the
    /// sender's reference. `cs_held` tells that the caller holds PlayerCon::cs for writing. Returns how many lines
    /// LogUnjoined owes to the connections that it passed over because they have not joined.
    [[nodiscard]] int Send(int sender_id, bool cs_held);
};

/// Where a connection that has not joined may be passed over.
enum class Unjoined { kInSend, kInRecv, kPlaces };

/// The slot of one connection. Its position in `players` is the player's id.
struct PlayerCon {
    static std::array<PlayerCon, kMaxPlayers> players;
    /// The `clients` ids in use, then the free ones, the one freed last in front.
    static std::array<int, kMaxPlayers> client_id;
    static int clients;
    /// Guards the id list and the fields marked below.
    static RWLOCK_HANDLE* cs;
    /// How many slots are taken or still being released. At 0 no player's thread touches the server any more.
    static volatile unsigned unreleased;

    // Changed under `cs`

    int sock = -1;         ///< Only the slot's own thread closes it, so its number is never reused under that thread.
    int index = 0;         ///< Of the id in `client_id`.
    uint32_t address = 0;  ///< The peer's IPv4 address, in host order.
    bool joined = false;
    bool announced = false;  ///< The others have been told of the join.
    RWLOCK_HANDLE* lock = nullptr;
    std::string name;

    // Changed under `lock`

    BroadCast* head = nullptr;  ///< The queue, oldest first.
    BroadCast* tail = nullptr;
    int broadcasts = 0;  ///< The length of the queue.
    bool posed = false;  ///< A pose has arrived.
    Pose pose;

    // Changed with atomic operations, and reset under `cs` held for writing

    /// By place: whether the line about this connection not having joined was logged there.
    std::array<volatile unsigned, static_cast<int>(Unjoined::kPlaces)> unjoined_logged{};

    // The accept loop's own

    uint64_t join_deadline_us = 0;

    // The slot's own thread's

    /// Kept for the slot's next connection, which gets the id that was freed last: a player who comes back at once
    /// earns no new burst by it.
    Budget talk;
    Budget poses;  ///< Kept likewise.

    // Operations

    int Id() const { return static_cast<int>(this - players.data()); }

    /// Gives `sock`, a connection from `address`, the next free slot. Null when the server is full, or when that
    /// address holds kMaxPlacesPerAddress already.
    static PlayerCon* Take(int sock, uint32_t address);
    /// The thread of a taken slot: the handshake, the message loop, Release. Returns null.
    static void* Recv(void* slot);
    /// Empties the queue, appending each message to `frames` as a WebSocket frame.
    void DrainQueue(ByteWriter& frames);
    /// Whether the line about this connection not having joined is still to be logged for `place`. Says yes once, to
    /// one caller, however many ask at the same time. Hold PlayerCon::cs.
    [[nodiscard]] bool OwesUnjoinedLine(Unjoined place);
    /// Closes the connection, tells the other players and frees the slot.
    void Release();
};

/// Makes every slot free.
void OpenSlots();
/// Ends every connection and waits until its slot has been released.
void CloseSlots();

/// The ids in use. Hold PlayerCon::cs.
inline std::span<const int> IdsInUse() { return std::span(PlayerCon::client_id).first(PlayerCon::clients); }

/// Queues `message` for every joined player but the sender. See BroadCast::Send.
[[nodiscard]] inline int Relay(const Message& message, int sender_id, bool cs_held) {
    return (new BroadCast{.message = message})->Send(sender_id, cs_held);
}

/// Logs a line for each of the `count` connections that `function` passed over, for which OwesUnjoinedLine said yes,
/// so that a connection costs the log at most one line for each place.
void LogUnjoined(int count, const char* function = "Send");
