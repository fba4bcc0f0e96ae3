// The input is what a peer sends before the upgrade to WebSocket. Its lines must come out the same from a socket, in
// chunks, as from memory, and then it is put to the server's checks.
#include <array>
#include <string>

#include "base/assertion.h"
#include "net/network.h"
#include "server/internal/handshake.h"
#include "tests/fuzz/entry.h"
#include "tests/fuzz/finished_peer.h"

namespace {

int NoteLine(const char* name, const char* value, void* lines) {
    static_cast<std::string*>(lines)->append(name ? name : "").append("\n").append(value).append("\n");
    return 0;
}

}  // namespace

void Fuzz(ByteReader in) {
    std::string from_memory, from_socket;
    std::array<char, kHttpChunkSize> rest;
    const int parsed = HTTP_PARSE(in.rest, NoteLine, &from_memory);
    const int read = HTTP_READ(FinishedPeer(in.rest).sock(), NoteLine, &from_socket, rest.data());
    ASSERT(from_socket == from_memory && (read < 0) == (parsed < 0));

    if (AcceptUpgrade(FinishedPeer(in.rest).sock())) ASSERT(read == 0 && from_socket.starts_with("\nGET "));
}
