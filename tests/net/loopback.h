// Sockets for tests. Bytes are held in strings, and every wait gives up after a while, so a fault fails and does not
// hang.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "tests/support/eventually.h"

/// Owns a socket.
class TestSocket {
public:
    explicit TestSocket(int sock);
    TestSocket(TestSocket&& other) : sock_(std::exchange(other.sock_, -1)) {}
    ~TestSocket() { Close(); }

    int fd() const { return sock_; }
    /// Of this end.
    std::string Port() const;
    void Close();
    /// Makes the system hold as few bytes as it can, here and on the connections that this socket accepts.
    void ShrinkBuffers() const;
    /// Makes the connection of a socket made by NewTcpSocket come from `address`, one of 127.0.0.0/8.
    void BindTo(const std::string& address) const;
    /// Connects a socket made by NewTcpSocket.
    void ConnectTo(const std::string& port) const;

    bool Write(std::string_view bytes) const;
    /// Empty unless all `count` bytes came.
    std::string Read(int count) const;
    /// All that comes until the peer ends the connection. If it does not, the result ends in "<still open>".
    std::string ReadToEnd() const;

private:
    int sock_;
};

TestSocket NewTcpSocket();
/// Listens on a port of the system's choice.
TestSocket ListenOnLoopback();
std::pair<TestSocket, TestSocket> SocketPair();

/// `payload`, which has at most 65,535 bytes, behind the header of an unmasked frame.
std::string Frame(char first_byte, std::string_view payload);
