/*
 * Keeps the player slots and the queues of messages on their way to them. Take claims a slot for a
 * connection, and Release gives it back from the player's thread, or from the caller if that
 * thread never started. Send links one shared, reference-counted broadcast into the queue of each
 * joined player but the sender, and DrainQueue later turns a queue into frames. The lock cs guards
 * which slots are in use, and each player's own lock guards its queue.
 */
#include "server/internal/players.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "base/assertion.h"
#include "server/internal/log.h"

std::array<PlayerCon, kMaxPlayers> PlayerCon::players;
// A permutation of the slot numbers: the first `clients` entries are in use, the rest are free.
std::array<int, kMaxPlayers> PlayerCon::client_id;
int PlayerCon::clients = 0;
RWLOCK_HANDLE* PlayerCon::cs = nullptr;
volatile unsigned PlayerCon::unreleased = 0;

namespace {

void DropReference(BroadCast* broadcast) {
    if (INTERLOCKED_DEC(&broadcast->refs) == 0) delete broadcast;
}

void Enqueue(PlayerCon& recipient, BroadCast& broadcast, bool is_pose) {
    const WriteLock queue(recipient.lock);
    if (is_pose && recipient.broadcasts >= kPoseQueueLimit) return;
    if (recipient.broadcasts >= kQueueLimit) {
        TCP_SHUTDOWN(recipient.sock);
        return;
    }
    // Counted before the broadcast is linked, while Send still holds its own reference, so the
    // count cannot reach zero under a recipient.
    INTERLOCKED_INC(&broadcast.refs);
    (recipient.tail ? recipient.tail->next[recipient.Id()] : recipient.head) = &broadcast;
    recipient.tail = &broadcast;
    ++recipient.broadcasts;
}

/// Empties the queue into `visit`. The lock is held only to cut the list off, so no sender waits for the walk.
void TakeQueue(PlayerCon& player, auto&& visit) {
    RWLOCK_WRITE_LOCK(player.lock);
    BroadCast* next = std::exchange(player.head, nullptr);
    const int broadcasts = std::exchange(player.broadcasts, 0);
    // A tail left standing would let the next sender link onto a broadcast that the walk may
    // already have deleted.
    player.tail = nullptr;
    RWLOCK_WRITE_UNLOCK(player.lock);

    int num = 0;
    for (; next; ++num) {
        BroadCast* broadcast = std::exchange(next, next->next[player.Id()]);
        visit(broadcast->message);
        DropReference(broadcast);
    }
    ASSERT(num == broadcasts);
}

// Needs cs held for writing. With ids {0, 1, 2} in use, releasing slot 0 gives {2, 1, 0} and two
// clients, and slot 2 now has index 0.
void GiveIdBack(PlayerCon& player) {
    const int last = --PlayerCon::clients;
    PlayerCon& moved = PlayerCon::players[PlayerCon::client_id[last]];
    std::swap(PlayerCon::client_id[player.index], PlayerCon::client_id[last]);
    moved.index = player.index;
    player.index = last;
}

}  // namespace

// Uses up the caller's reference, so the broadcast may be gone on return. `cs_held` tells that the
// caller already holds cs.
int BroadCast::Send(int sender_id, bool cs_held) {
    const bool is_pose = TypeOfMessage(message) == MessageType::kPlayerPose;
    const ReadLock id_list(cs_held ? nullptr : PlayerCon::cs);
    int unjoined = 0;
    for (const int id : IdsInUse()) {
        if (id == sender_id) continue;
        PlayerCon& recipient = PlayerCon::players[id];
        if (recipient.joined)
            Enqueue(recipient, *this, is_pose);
        else if (recipient.OwesUnjoinedLine(Unjoined::kInSend))
            ++unjoined;
    }
    DropReference(this);
    return unjoined;
}

void LogUnjoined(int count, const char* function) {
    for (int i = 0; i < count; ++i) Log("!con->joined in %s()", function);
}

PlayerCon* PlayerCon::Take(int sock, uint32_t address) {
    const WriteLock id_list(cs);
    const auto from_address = [address](int id) { return players[id].address == address; };
    if (clients == kMaxPlayers || std::ranges::count_if(IdsInUse(), from_address) >= kMaxPlacesPerAddress)
        return nullptr;
    PlayerCon& player = players[client_id[clients]];
    player.index = clients++;
    player.sock = sock;
    player.address = address;
    player.unjoined_logged = {};
    player.lock = RWLOCK_CREATE();
    INTERLOCKED_INC(&unreleased);
    return &player;
}

void PlayerCon::DrainQueue(ByteWriter& frames) {
    TakeQueue(*this, [&](const Message& message) { WS_APPEND(frames, message, kWsBinary); });
}

// Senders may race here under a shared cs; only the one whose increment yields 1 gets true, once
// per place until Take resets the counts.
bool PlayerCon::OwesUnjoinedLine(Unjoined place) {
    volatile unsigned& logged = unjoined_logged[static_cast<int>(place)];
    // Reading first keeps the common case, a line given long ago, free of a write to memory that others read.
    return INTERLOCKED_READ(&logged) == 0 && INTERLOCKED_INC(&logged) == 1;
}

void PlayerCon::Release() {
    int unjoined = 0;
    {
        const WriteLock id_list(cs);
        TCP_CLOSE(std::exchange(sock, -1));
        if (joined) unjoined = Relay(EncodePlayerExit(Id()), Id(), true);
        GiveIdBack(*this);
        joined = false;
        announced = false;
        posed = false;
        // With cs held for writing no sender can add to the queue, so it stays empty and its lock
        // can go.
        TakeQueue(*this, [](const Message&) {});
        RWLOCK_DELETE(std::exchange(lock, nullptr));
    }
    LogUnjoined(unjoined);
    Log("DISCONNECTED ID: %d", Id());
    // Comes last, because CloseSlots deletes cs once this count is zero.
    INTERLOCKED_DEC(&unreleased);
}

void OpenSlots() {
    ASSERT(!PlayerCon::cs);
    PlayerCon::players.fill({});
    std::iota(PlayerCon::client_id.begin(), PlayerCon::client_id.end(), 0);
    PlayerCon::clients = 0;
    PlayerCon::cs = RWLOCK_CREATE();
}

void CloseSlots() {
    {
        // Let go before the wait below, since Release needs cs for writing.
        const ReadLock id_list(PlayerCon::cs);
        for (const int id : IdsInUse()) TCP_SHUTDOWN(PlayerCon::players[id].sock);
    }
    while (INTERLOCKED_READ(&PlayerCon::unreleased) > 0) THREAD_SLEEP(1);
    RWLOCK_DELETE(std::exchange(PlayerCon::cs, nullptr));
}
