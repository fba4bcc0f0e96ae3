// A connection whose other end has sent all that it ever will, and reads nothing.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>

#include <utility>

#include "base/bytes.h"
#include "tests/net/loopback.h"

class FinishedPeer {
public:
    /// Neither end ever waits: what does not fit the system's buffers is not sent.
    explicit FinishedPeer(std::span<const uint8_t> sent) : ends_(SocketPair()) {
        for (const int end : {ends_.first.fd(), ends_.second.fd()}) fcntl(end, F_SETFL, O_NONBLOCK);
        ends_.second.Write(AsText(sent));
        shutdown(ends_.second.fd(), SHUT_WR);
    }

    /// Our end.
    int sock() const { return ends_.first.fd(); }

private:
    std::pair<TestSocket, TestSocket> ends_;
};
