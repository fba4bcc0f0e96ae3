// The input's parts are messages to the server, each behind a byte that chooses which of four clients sends it. A
// client that has no connection makes one first. Each waits until its message has been handled, so that the server's
// threads run in the same order every time, and checks that all it hears makes sense.
#include <sys/socket.h>

#include <array>
#include <bitset>
#include <string_view>

#include "base/assertion.h"
#include "server/internal/players.h"
#include "tests/fuzz/entry.h"

namespace {

struct Client {
    int sock = -1;
    THREAD_HANDLE* server_thread = nullptr;
    std::bitset<kMaxPlayers> others;  ///< Those who have joined and not left, as far as it has heard.
};

void Connect(Client& client) {
    constexpr std::string_view kRequest =
        "GET /ws/y5/ HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: key\r\n\r\n";
    int ends[2];
    ASSERT(socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
    // Each from an address of its own, so that every place can be taken.
    static uint32_t address = 0;
    client = {.sock = ends[0], .server_thread = THREAD_CREATE(PlayerCon::Recv, PlayerCon::Take(ends[1], ++address))};
    TCP_WRITE(client.sock, AsBytes(kRequest).data(), kRequest.size());
    const auto skip_line = [](const char*, const char*, void*) { return 0; };
    ASSERT(HTTP_READ(client.sock, skip_line, nullptr, nullptr) == 0);
}

void HangUp(Client& client) {
    if (client.sock < 0) return;
    TCP_CLOSE(client.sock);
    THREAD_JOIN(client.server_thread);
    client = {};
}

void CheckNews(Client& client, std::span<const uint8_t> message) {
    if (const auto join = DecodePlayerJoin(message)) {
        ASSERT(!client.others.test(join->id));
        client.others.set(join->id);
    } else if (const auto left = DecodePlayerExit(message)) {
        ASSERT(client.others.test(*left));
        client.others.reset(*left);
    } else if (const auto move = DecodePlayerPose(message)) {
        ASSERT(client.others.test(move->id));
    } else if (const auto talk = DecodePlayerTalk(message)) {
        ASSERT(client.others.test(talk->id));
    } else {
        ASSERT(DecodeJoinAnswer(message));
    }
}

/// A lag probe is answered after all that came before it. False when the server ended the connection instead.
bool SendAndWait(Client& client, std::span<const uint8_t> message) {
    ByteWriter frames;
    WS_APPEND(frames, message, kWsBinary);
    if (!DecodeLagProbe(message)) WS_APPEND(frames, EncodeLagProbe(0), kWsBinary);
    TCP_WRITE(client.sock, frames.data(), frames.size());

    Message news;
    while ((news.length = WS_READ(client.sock, news.buffer.data(), news.buffer.size(), nullptr)) > 0) {
        if (DecodeLagAnswer(news)) return true;
        CheckNews(client, news);
    }
    return false;
}

}  // namespace

void Fuzz(ByteReader in) {
    OpenSlots();
    std::array<Client, 4> clients;
    while (!in.rest.empty()) {
        Client& client = clients[ReadU8(in) % clients.size()];
        if (client.sock < 0) Connect(client);
        if (!SendAndWait(client, ReadPart(in))) HangUp(client);
    }
    for (Client& client : clients) HangUp(client);
    CloseSlots();
}
