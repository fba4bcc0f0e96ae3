#include "server/relay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/units.h"
#include "net/network.h"
#include "server/internal/door.h"
#include "server/internal/log.h"
#include "server/internal/players.h"

namespace {

/// The pause after a passing failure of accept, so that the loop does not spin while descriptors or memory are short.
constexpr int kAcceptRetryMs = 50;

bool BindAndListen(int listener, const sockaddr_in& address) {
    // Lets a server restart while its old connections linger, but not share the port with one that still runs.
    const int on = 1;
    return setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
           bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
           listen(listener, kBacklog) == 0;
}

/// Stops the connections that are late to join, whatever their threads are waiting for.
/// Returns how many milliseconds may pass before the next one is late, `join_timeout_ms` at most.
int StopLateJoiners(int join_timeout_ms) {
    const uint64_t now_us = GetTime();
    int wait_ms = join_timeout_ms;
    const ReadLock id_list(PlayerCon::cs);
    for (const int id : IdsInUse()) {
        const PlayerCon& player = PlayerCon::players[id];
        if (player.joined) continue;
        if (player.join_deadline_us <= now_us)
            TCP_SHUTDOWN(player.sock);
        else
            wait_ms = std::min<int>(wait_ms, (player.join_deadline_us - now_us) / kUsPerMs + 1);
    }
    return wait_ms;
}

void StartPlayer(int sock, uint32_t address, int join_timeout_ms) {
    TCP_TUNE(sock);
    PlayerCon* player = PlayerCon::Take(sock, address);
    if (!player) {
        TCP_CLOSE(sock);
        return;
    }
    player->join_deadline_us = GetTime() + join_timeout_ms * kUsPerMs;
    if (!THREAD_CREATE_DETACHED(PlayerCon::Recv, player)) player->Release();
}

/// Waits up to `wait_ms` for a connection, and starts its player if its address's budget lets it in; if not, it is
/// closed at once. False once the listener itself is broken.
bool AcceptPlayer(int listener, int wait_ms, int join_timeout_ms, Door& door) {
    pollfd waiting{.fd = listener, .events = POLLIN};
    if (poll(&waiting, 1, wait_ms) == 0) return true;

    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const int sock = accept(listener, reinterpret_cast<sockaddr*>(&peer), &size);
    if (sock >= 0) {
        const uint32_t address = ntohl(peer.sin_addr.s_addr);
        if (LetIn(door, address, GetTime()))
            StartPlayer(sock, address, join_timeout_ms);
        else
            TCP_CLOSE(sock);
        return true;
    }
    if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return false;
    THREAD_SLEEP(kAcceptRetryMs);
    return true;
}

}  // namespace

int Listen(const char* port) {
    sockaddr_in address;
    if (const int error = TCP_RESOLVE(nullptr, port, address)) {
        std::printf("getaddrinfo failed: %d\n", error);
        return -1;
    }
    // Non-blocking, because a connection that poll announced may be gone when accept looks for it.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, IPPROTO_TCP);
    if (listener >= 0 && BindAndListen(listener, address)) return listener;

    std::printf("cannot listen on port %s: %s\n", port, std::strerror(errno));
    if (listener >= 0) TCP_CLOSE(listener);
    return -1;
}

void ServePlayers(int listener, int join_timeout_ms, const Allowance& visits) {
    StartLog();
    OpenSlots();
    Door door{.allowance = visits};
    for (bool isRunning = true; isRunning;) {
        const int wait_ms = StopLateJoiners(join_timeout_ms);
        isRunning = AcceptPlayer(listener, wait_ms, join_timeout_ms, door);
    }
    CloseSlots();
    StopLog();
}

int ServerLoop(const char* port) {
    TCP_INIT();
    const int listener = Listen(port);
    if (listener >= 0) {
        Log("SERVER awaits connections on port: %s", port);
        ServePlayers(listener);
        TCP_CLOSE(listener);
    }
    TCP_CLEANUP();
    return listener >= 0 ? 0 : 1;
}
