/*
 * Opens, connects and drains stream sockets for the network tests, partly through the TCP_
 * functions that those tests examine. The constructor puts a time limit on a socket's reads and
 * writes, and ReadToEnd uses the error that this limit raises to tell a silent peer from one that
 * has finished. Opening, binding and connecting assert, so a broken setup stops the test at once,
 * while Write and Read report failure through their result. BindTo must come before ConnectTo,
 * which takes the string that a listener's Port gives.
 */
#include "tests/net/loopback.h"

#include <sys/socket.h>

#include <cerrno>

#include "base/assertion.h"
#include "base/bytes.h"
#include "net/network.h"

namespace {

sockaddr_in LoopbackAddress(const std::string& port, const char* host = "127.0.0.1") {
    sockaddr_in address;
    ASSERT(TCP_RESOLVE(host, port.c_str(), address) == 0);
    return address;
}

}  // namespace

TestSocket::TestSocket(int sock) : sock_(sock) {
    const timeval patience{.tv_sec = kPatience.count()};
    for (const int option : {SO_RCVTIMEO, SO_SNDTIMEO})
        ASSERT(setsockopt(sock, SOL_SOCKET, option, &patience, sizeof patience) == 0);
}

std::string TestSocket::Port() const {
    sockaddr_in address;
    socklen_t size = sizeof address;
    ASSERT(getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &size) == 0);
    return std::to_string(ntohs(address.sin_port));
}

void TestSocket::Close() {
    // The exchange makes a second Close, or the destructor after a Close, do nothing.
    if (sock_ >= 0) TCP_CLOSE(std::exchange(sock_, -1));
}

void TestSocket::ShrinkBuffers() const {
    const int size = 4096;
    for (const int option : {SO_RCVBUF, SO_SNDBUF}) setsockopt(sock_, SOL_SOCKET, option, &size, sizeof size);
}

void TestSocket::BindTo(const std::string& address) const {
    const sockaddr_in source = LoopbackAddress("0", address.c_str());
    ASSERT(bind(sock_, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0);
}

void TestSocket::ConnectTo(const std::string& port) const {
    const sockaddr_in address = LoopbackAddress(port);
    ASSERT(connect(sock_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    TCP_TUNE(sock_);
}

bool TestSocket::Write(std::string_view bytes) const {
    return TCP_WRITE(sock_, AsBytes(bytes).data(), bytes.size()) == std::ssize(bytes);
}

std::string TestSocket::Read(int count) const {
    ByteWriter bytes(count);
    return std::string(TCP_READ(sock_, bytes.data(), count) == count ? AsText(bytes) : "");
}

std::string TestSocket::ReadToEnd() const {
    std::string all;
    for (ByteWriter chunk(4096);;) {
        const int received = TCP_READ_SOME(sock_, chunk.data(), chunk.size());
        // EAGAIN means that the time limit ran out. A result of 0 is the peer's end, and any other
        // error ends the text without a mark.
        if (received <= 0) return received < 0 && errno == EAGAIN ? all + "<still open>" : all;
        all += AsText(chunk).substr(0, received);
    }
}

TestSocket NewTcpSocket() { return TestSocket(socket(AF_INET, SOCK_STREAM, 0)); }

TestSocket ListenOnLoopback() {
    TestSocket listener = NewTcpSocket();
    const sockaddr_in address = LoopbackAddress("0");
    ASSERT(bind(listener.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    ASSERT(listen(listener.fd(), SOMAXCONN) == 0);
    return listener;
}

std::pair<TestSocket, TestSocket> SocketPair() {
    int ends[2];
    ASSERT(socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
    return {TestSocket(ends[0]), TestSocket(ends[1])};
}

std::string Frame(char first_byte, std::string_view payload) {
    const char high = static_cast<char>(payload.size() >> 8);
    const char low = static_cast<char>(payload.size());
    // A payload of 300 bytes, 0x012C, gets the length bytes 126, 1 and 0x2C, while one of 125 gets
    // the single byte 125.
    std::string frame = payload.size() < 126 ? std::string{first_byte, low} : std::string{first_byte, 126, high, low};
    return frame.append(payload);
}
