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

void TCP_TUNE(int sock) {
    const int on = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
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
