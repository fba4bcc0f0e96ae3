// The input is a u16 for the longest message that the reader takes, a byte for how far it reads ahead, and then frames.
// Reading ahead must change nothing, and each message must survive being sent on.
#include <vector>

#include "base/assertion.h"
#include "net/network.h"
#include "tests/fuzz/entry.h"
#include "tests/fuzz/finished_peer.h"

namespace {

using Messages = std::vector<std::vector<uint8_t>>;

Messages ReadMessages(std::span<const uint8_t> frames, int max_size, size_t read_ahead_size) {
    const FinishedPeer peer(frames);
    std::vector<uint8_t> read_ahead(read_ahead_size), buffer(max_size);
    WebSocketReader reader{.sock = peer.sock(), .read_ahead = read_ahead};
    Messages messages;
    for (int size, opcode; (size = WS_READ(reader, buffer.data(), max_size, &opcode)) > 0;)
        messages.emplace_back(buffer.begin(), buffer.begin() + size);
    return messages;
}

}  // namespace

void Fuzz(ByteReader in) {
    const int max_size = ReadU16LE(in);
    const size_t read_ahead_size = ReadU8(in);
    const Messages messages = ReadMessages(in.rest, max_size, 0);
    ASSERT(ReadMessages(in.rest, max_size, read_ahead_size) == messages);

    ByteWriter sent_on;
    for (const auto& message : messages) WS_APPEND(sent_on, message, kWsBinary);
    ASSERT(ReadMessages(sent_on, max_size, read_ahead_size) == messages);
}
