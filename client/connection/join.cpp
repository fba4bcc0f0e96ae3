// From an address on the command line to a connection that has joined.
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/messages.h"
#include "client/connection/connection.h"
#include "client/connection/internal/game_server.h"

namespace {

/// In bytes, with room for a terminating zero.
constexpr size_t kRequestBufferSize = 2048;
/// In bytes. The body of the answer to the upgrade is skipped, and a longer one fails the join.
constexpr int kMaxAnswerBodySize = 2048;
/// In bytes.
constexpr int kJoinAnswerSize = 4;

/// How often the watch of a Deadline looks whether it has been called off, in milliseconds. A join that is done waits
/// no longer than this for the watch to end.
constexpr int kWatchStepMs = 5;

/// Shuts a socket down at a time limit unless it is called off first. That ends whichever wait the socket's user is
/// in, so one limit covers a series of steps, however slowly the peer lets its bytes trickle.
///
///     Deadline deadline = {.sock = sock, .end_us = GetTime() + limit_us};
///     if (StartDeadline(deadline)) { ...steps...; if (!MeetDeadline(deadline)) ...too late... }
struct Deadline {
    int sock;
    uint64_t end_us;  ///< On the clock of GetTime.
    /// The watch and the caller each count this up once. Whichever makes it 1 decides whether the limit was met.
    volatile unsigned claims = 0;
    THREAD_HANDLE* watch = nullptr;
};

void* WatchDeadline(void* cookie) {
    Deadline& deadline = *static_cast<Deadline*>(cookie);
    while (INTERLOCKED_READ(&deadline.claims) == 0 && GetTime() < deadline.end_us) THREAD_SLEEP(kWatchStepMs);
    if (INTERLOCKED_INC(&deadline.claims) == 1) TCP_SHUTDOWN(deadline.sock);
    return nullptr;
}

/// Starts the watch. False, and nothing started, when there is no thread for it.
[[nodiscard]] bool StartDeadline(Deadline& deadline) {
    deadline.watch = THREAD_CREATE(WatchDeadline, &deadline);
    return deadline.watch != nullptr;
}

/// Calls the watch off and waits for it to end. False when the limit came first and the socket is shut down.
[[nodiscard]] bool MeetDeadline(Deadline& deadline) {
    const bool in_time = INTERLOCKED_INC(&deadline.claims) == 1;
    THREAD_JOIN(deadline.watch);
    deadline.watch = nullptr;
    return in_time;
}

/// Cuts `text` at its first `separator` and returns what stood behind that.
std::optional<std::string_view> CutOffTail(std::string_view& text, char separator) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view tail = text.substr(at + 1);
    text = text.substr(0, at);
    return tail;
}

/// -1 on failure.
int CreateSocket(const char* host, const char* port, sockaddr_in& address) {
    if (const int error = TCP_RESOLVE(host, port, address)) {
        std::printf("getaddrinfo failed: %d\n", error);
        return -1;
    }
    const int sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    std::puts(sock < 0 ? "socket creation failed..." : "Socket successfully created..");
    return sock;
}

bool ConnectSocket(int sock, const sockaddr_in& address) {
    const bool connected = connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    std::puts(connected ? "connected to the server.." : "connection with the server failed...");
    if (connected) TCP_TUNE(sock);
    return connected;
}

bool SendUpgradeRequest(int sock, const std::string& host, const std::string& path) {
    // The key is a nonce for the sake of caching proxies and no secret, so a fixed one does.
    const std::string request = "GET /" + path + " HTTP/1.1\r\nHost: " + host +
                                "\r\n"
                                "User-Agent: native-glyphwalk-linux\r\n"
                                "Accept: */*\r\n"
                                "Accept-Language: en-US,en;q=0.5\r\n"
                                "Sec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Key: Qm7vXr2LpZe9TcWa4Ns1Hg==\r\n"
                                "Pragma: no-cache\r\n"
                                "Cache-Control: no-cache\r\n"
                                "Upgrade: WebSocket\r\n"
                                "Connection: Upgrade\r\n"
                                "\r\n";
    return request.size() < kRequestBufferSize && TCP_WRITE(sock, AsBytes(request).data(), request.size()) > 0;
}

/// All that matters in the headers of the server's answer.
struct Headers {
    long body_size = 0;

    static int cb(const char* name, const char* value, void* cookie) {
        if (name && std::string_view(name) == "Content-Length")
            static_cast<Headers*>(cookie)->body_size = std::strtol(value, nullptr, 10);
        return 0;
    }
};

/// Reads past the answer without judging it: whether the upgrade worked shows in the answer to the join.
bool SkipUpgradeAnswer(int sock) {
    Headers headers;
    const int received = HTTP_READ(sock, Headers::cb, &headers, nullptr);
    if (received < 0 || received > headers.body_size || headers.body_size > kMaxAnswerBodySize) return false;
    std::array<uint8_t, kMaxAnswerBodySize> body;
    const int missing = headers.body_size - received;
    return TCP_READ(sock, body.data(), missing) == missing;
}

std::optional<JoinAnswer> RequestJoin(int sock, const char* name) {
    const Message request = EncodeJoinRequest(name);
    if (WS_WRITE(sock, request.data(), request.size(), 0, kWsText) <= 0) return std::nullopt;
    std::array<uint8_t, kJoinAnswerSize> answer;
    if (WS_READ(sock, answer.data(), kJoinAnswerSize, nullptr) != kJoinAnswerSize) return std::nullopt;
    return DecodeJoinAnswer(answer);
}

}  // namespace

ServerAddress ParseServerAddress(std::string_view url) {
    ServerAddress address;
    std::string_view host = url;
    if (const auto behind_name = CutOffTail(host, '@')) {
        address.name = host;
        host = *behind_name;
    }
    std::optional<std::string_view> port = CutOffTail(host, ':');
    address.path = CutOffTail(port ? *port : host, '/').value_or("");
    if (port) address.port = *port;
    address.host = host;
    return host.empty() ? ServerAddress{} : address;
}

GameServer* Connect(const char* host, const char* port, const char* path, const char* name, int timeout_ms) {
    TCP_INIT();
    sockaddr_in address;
    const int sock = CreateSocket(host, port, address);
    std::optional<JoinAnswer> answer;
    Deadline deadline = {.sock = sock, .end_us = GetTime() + static_cast<uint64_t>(std::max(timeout_ms, 0)) * 1000};
    if (sock >= 0 && StartDeadline(deadline)) {
        if (ConnectSocket(sock, address) && SendUpgradeRequest(sock, host, path) && SkipUpgradeAnswer(sock))
            answer = RequestJoin(sock, name);
        if (!MeetDeadline(deadline)) answer.reset();
    }
    if (!answer) {
        if (sock >= 0) TCP_CLOSE(sock);
        TCP_CLEANUP();
        return nullptr;
    }
    std::printf("connected with ID:%d/%d\n", answer->id, answer->max_clients);
    return new GameServer(sock, answer->max_clients);
}

GameServer* JoinServer(const ServerAddress& address) {
    if (address.host.empty()) return nullptr;
    GameServer* connection =
        Connect(address.host.c_str(), address.port.c_str(), address.path.c_str(), address.name.c_str());
    if (!connection) std::puts("Couldn't connect to server, starting solo ...");
    return connection;
}
