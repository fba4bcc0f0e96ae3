// WebSocket frames, written and read.
#include "net/network.h"

#include <algorithm>
#include <array>

namespace {

// Byte 0 of a frame.
constexpr uint8_t kFinalBit = 0x80;
constexpr uint8_t kOpcodeBits = 0x0F;
// Byte 1 of a frame. Its two highest lengths announce a longer, big-endian one.
constexpr uint8_t kMaskBit = 0x80;
constexpr uint8_t kLengthBits = 0x7F;
// Also the most that a control frame may carry.
constexpr uint8_t kMaxShortLength = 125;
constexpr uint8_t kLength16Follows = 126;
constexpr uint8_t kLength64Follows = 127;

/// What the reading steps below return when they got all they asked for. Failures are 0 or less.
constexpr int kOk = 1;

struct FrameHeader {
    bool is_final = false;
    int opcode = 0;
    uint64_t length = 0;
    std::array<uint8_t, 4> key{};  ///< Zeros, which change nothing, for an unmasked frame.
};

// Needs a dividend of at least 1. Subtracting first, instead of adding the divisor, cannot
// overflow: 10 by 4 is 9 / 4 + 1 = 3.
int DivideRoundingUp(int dividend, int divisor) { return (dividend - 1) / divisor + 1; }

// Picks the shortest form of the length: 125 fits into byte 1, 126 is written as the marker 126
// and two bytes, 65,536 as the marker 127 and eight bytes.
void AppendFrame(ByteWriter& out, std::span<const uint8_t> payload, int opcode, bool is_final) {
    WriteU8(out, (is_final ? kFinalBit : 0) | (opcode & kOpcodeBits));
    if (payload.size() <= kMaxShortLength) {
        WriteU8(out, payload.size());
    } else if (payload.size() <= UINT16_MAX) {
        WriteU8(out, kLength16Follows);
        WriteU16BE(out, payload.size());
    } else {
        WriteU8(out, kLength64Follows);
        WriteU64BE(out, payload.size());
    }
    WriteBytes(out, payload);
}

// Fills `out` from the unread bytes first and from the socket after that. Returns kOk, or the
// result of the receive that failed.
int ReadExactly(WebSocketReader& reader, std::span<uint8_t> out) {
    for (;;) {
        const size_t at_hand = std::min(out.size(), reader.unread.size());
        std::copy_n(reader.unread.begin(), at_hand, out.begin());
        reader.unread = reader.unread.subspan(at_hand);
        out = out.subspan(at_hand);
        if (out.empty()) return kOk;
        // Without room to read ahead, exactly the missing bytes are received, straight into `out`.
        // TCP_READ returns their count, which the minimum turns into kOk, while 0 and negative
        // results pass through.
        if (reader.read_ahead.empty()) return std::min(kOk, TCP_READ(reader.sock, out.data(), out.size()));

        // `out` still wants bytes, so `unread` is used up and overwriting the room behind it loses
        // nothing.
        const int received = TCP_READ_SOME(reader.sock, reader.read_ahead.data(), reader.read_ahead.size());
        if (received <= 0) return received;
        reader.unread = reader.read_ahead.first(received);
    }
}

int ReadLongLength(WebSocketReader& reader, size_t byte_count, uint64_t& length) {
    std::array<uint8_t, sizeof(uint64_t)> bytes{};
    // Filling the end of the zeroed array lets one 64-bit read serve both sizes: the two bytes 01
    // 00 land in the last places and give 256.
    const int result = ReadExactly(reader, std::span(bytes).last(byte_count));
    ByteReader in{bytes};
    length = ReadU64BE(in);
    return result;
}

int ReadHeader(WebSocketReader& reader, FrameHeader& header, int* opcode) {
    std::array<uint8_t, 2> start;
    int result = ReadExactly(reader, start);
    if (result != kOk) return result;
    header.is_final = start[0] & kFinalBit;
    header.opcode = start[0] & kOpcodeBits;
    header.length = start[1] & kLengthBits;
    // Stored for control frames and continuations as well, so after a message in several frames
    // the caller finds kWsContinuation here.
    if (opcode) *opcode = header.opcode;

    if (header.length > kMaxShortLength) {
        // The marker must be looked at before the next call, which replaces it with the real
        // length.
        const size_t byte_count = header.length == kLength16Follows ? sizeof(uint16_t) : sizeof(uint64_t);
        result = ReadLongLength(reader, byte_count, header.length);
    }
    return result == kOk && (start[1] & kMaskBit) ? ReadExactly(reader, header.key) : result;
}

// Checks no bounds: the caller must have made sure that `out` has room for `header.length` bytes.
int ReadPayload(WebSocketReader& reader, const FrameHeader& header, uint8_t* out) {
    const int result = ReadExactly(reader, {out, header.length});
    if (result != kOk) return result;
    for (size_t i = 0; i < header.length; ++i) out[i] ^= header.key[i % header.key.size()];
    return kOk;
}

// Answers a ping and drops a pong. kOk tells WS_READ to go on with the next frame.
int HandleControlFrame(WebSocketReader& reader, const FrameHeader& header) {
    if (header.opcode != kWsPing && header.opcode != kWsPong) return kWsProtocolError;
    // WS_READ has compared the length only with the room in the caller's buffer; this check keeps
    // it within the array below.
    if (header.length > kMaxShortLength) return kWsProtocolError;
    std::array<uint8_t, kMaxShortLength> payload;
    const int result = ReadPayload(reader, header, payload.data());
    if (result != kOk || header.opcode == kWsPong || header.length == 0) return result;

    // Locked only once the whole ping is here, so that other writers need not wait for the peer to
    // send it.
    const MutexLock sending(reader.send_lock);
    const int sent = WS_WRITE(reader.sock, payload.data(), header.length, 0, kWsPong);
    // The pong may have gone out in part, and nobody must write into the middle of it.
    if (sent <= 0) TCP_SHUTDOWN(reader.sock);
    return std::min(kOk, sent);
}

}  // namespace

// The frames go out in separate writes, so threads that share a socket must hold one lock around
// the whole call.
int WS_WRITE(int sock, const uint8_t* data, int len, int frag, int opcode) {
    if (len <= 0) return len;
    const int frame_count = frag > 0 ? DivideRoundingUp(len, frag) : 1;
    // Evens the frames out: 10 bytes with a `frag` of 7 make 2 frames of 5, not one of 7 and one
    // of 3.
    const size_t frame_size = DivideRoundingUp(len, frame_count);

    ByteWriter frame;
    // Only the first frame carries the caller's opcode, and only the one that empties `rest` is
    // marked final.
    for (std::span rest(data, len); !rest.empty(); opcode = kWsContinuation) {
        const auto payload = rest.first(std::min(frame_size, rest.size()));
        rest = rest.subspan(payload.size());
        frame.clear();
        AppendFrame(frame, payload, opcode, rest.empty());
        if (const int sent = TCP_WRITE(sock, frame.data(), frame.size()); sent <= 0) return sent;
    }
    return len;
}

void WS_APPEND(ByteWriter& frames, std::span<const uint8_t> message, int opcode) {
    AppendFrame(frames, message, opcode, true);
}

int WS_READ(int sock, uint8_t* buf, int size, int* opcode) {
    // This reader ends with the call, so it gets no room to read ahead: bytes fetched beyond the
    // message would be lost with it.
    WebSocketReader reader{.sock = sock};
    return WS_READ(reader, buf, size, opcode);
}

int WS_READ(WebSocketReader& reader, uint8_t* buf, int size, int* opcode) {
    // A negative size would turn into a huge unsigned number in the length check below and let any
    // frame pass.
    if (size < 0) return size;
    for (int filled = 0;;) {
        FrameHeader header;
        if (const int result = ReadHeader(reader, header, opcode); result != kOk) return result;
        // Compared in 64 bits, before anything narrows the length to an int. As every accepted
        // frame fits, `size - filled` never drops below 0.
        if (header.length > static_cast<uint64_t>(size - filled)) return kWsProtocolError;

        if (header.opcode > kWsBinary) {
            if (const int result = HandleControlFrame(reader, header); result != kOk) return result;
            // Control frames may come between the fragments of a message, so `filled` stays as it
            // is.
            continue;
        }
        // A sender that streams its fragments learns too late which was the last, and ends with an empty one.
        if (header.length == 0 && filled == 0) return 0;
        if (const int result = ReadPayload(reader, header, buf + filled); result != kOk) return result;
        filled += static_cast<int>(header.length);
        if (header.is_final) return filled;
    }
}
