// TCP on the sockets of Linux.
#include "net/network.h"

#include <linux/tcp.h>  // Not <netinet/tcp.h>, which has a TCP_CLOSE of its own.
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int TCP_INIT() { return 0; }

void TCP_CLEANUP() {}

int TCP_RESOLVE(const char* host, const char* port, sockaddr_in& address) {
    const addrinfo hints{
        .ai_flags = AI_PASSIVE, .ai_family = AF_INET, .ai_socktype = SOCK_STREAM, .ai_protocol = IPPROTO_TCP};
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(host, port, &hints, &found)) return error;
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    return 0;
}

namespace {

// A peer whose host is switched off answers nothing, so only timers end its connection. These ride out an outage of
// 20 s on a path with a round trip of up to a second, whether this end has something on its way or not, and end the
// connection of a peer that has gone for good within a minute.

/// Seconds without a byte from the peer before this end asks whether its host is there. A player who moves sends many
/// messages a second, so only a paused or hidden client is asked, and its host answers however long it sleeps.
constexpr int kKeepIdleS = 10;
/// Seconds between the questions that go unanswered. After an outage the next one finds the peer within this.
constexpr int kKeepIntervalS = 5;
/// Unanswered questions after which the peer is gone: 10 + 8 x 5 = 50 s of silence, as kUnacknowledgedMs.
constexpr int kKeepCount = 8;
/// How long bytes that this end sent may wait for the peer to acknowledge them, in milliseconds; without it the system
/// resends them for some 15 minutes. On Linux it also ends a connection whose peer has been asked and has answered
/// nothing for this long, whatever kKeepCount says. The resends of what waits come at doubling intervals from the
/// retransmission timeout, 0.2 s and more, so the first one after an outage of 20 s may come up to some 41 s after the
/// first sending, and its acknowledgement a round trip later: 50 s leaves room for that. An asked peer is found again
/// at most 10 + 20 + 5 s after its last byte.
constexpr unsigned kUnacknowledgedMs = 50'000;

}  // namespace

void TCP_TUNE(int sock) {
    const int on = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(sock, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleS, sizeof kKeepIdleS);
    setsockopt(sock, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalS, sizeof kKeepIntervalS);
    setsockopt(sock, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
    setsockopt(sock, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUnacknowledgedMs, sizeof kUnacknowledgedMs);
}

void TCP_SHUTDOWN(int sock) { shutdown(sock, SHUT_RDWR); }

void TCP_CLOSE(int sock) { close(sock); }

int TCP_WRITE(int sock, const uint8_t* data, int len) {
    for (int done = 0; done < len;) {
        const int sent = static_cast<int>(send(sock, data + done, len - done, MSG_NOSIGNAL));
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return sent;
        done += sent;
    }
    return len;
}

int TCP_READ(int sock, uint8_t* buf, int size) {
    for (int done = 0; done < size;) {
        const int received = TCP_READ_SOME(sock, buf + done, size - done);
        if (received <= 0) return received;
        done += received;
    }
    return size;
}

int TCP_READ_SOME(int sock, uint8_t* buf, int size) {
    for (;;) {
        const int received = static_cast<int>(recv(sock, buf, size, 0));
        if (received >= 0 || errno != EINTR) return received;
    }
}
