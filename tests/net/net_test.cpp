/*
 * Checks sockets, locks, HTTP header parsing, WebSocket framing, Base64 and SHA-1 against literal
 * bytes and values. Many of the protocol cases go through Converse, which plays a scripted peer on
 * a second thread and returns what that peer received. HTTP blocks are parsed from a socket and
 * again from memory, and both must give the same lines. WebSocket input is read with several sizes
 * of read-ahead, which must not change the outcome.
 */
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net/base64.h"
#include "net/network.h"
#include "net/sha1.h"
#include "tests/net/loopback.h"

namespace {

using namespace std::string_literals;

/// Runs `use` on one end of a connection while the other sends `bytes`, and returns what that end got back.
std::string Converse(const std::string& bytes, auto&& use) {
    auto [ours, theirs] = SocketPair();
    std::string reply;
    // Needs a thread, since `use` may write more than the socket holds, as with the message of
    // 700,000 bytes, and would then block until somebody reads.
    std::thread peer([&, &peer_end = theirs] {
        peer_end.Write(bytes);
        // Lets a reader in `use` meet the end of the stream behind the last byte instead of
        // waiting for more.
        shutdown(peer_end.fd(), SHUT_WR);
        reply = peer_end.ReadToEnd();
    });
    use(ours.fd());
    // Ends the peer's ReadToEnd. `ours` is closed only after the join, so without this the reply
    // would end in "<still open>".
    TCP_SHUTDOWN(ours.fd());
    peer.join();
    return reply;
}

TEST(Tcp, ReportsAPeerThatWentAway) {
    auto [ours, theirs] = SocketPair();
    theirs.Write("half");
    theirs.Close();
    std::array<uint8_t, 8> bytes{};
    EXPECT_EQ(TCP_READ(ours.fd(), bytes.data(), 0), 0);
    // Four bytes of the eight and then the end count as an end, not as a short read.
    EXPECT_EQ(TCP_READ(ours.fd(), bytes.data(), 8), 0);
    // Writing to a closed peer raises SIGPIPE unless that is suppressed, so this also checks that
    // the process lives on.
    EXPECT_LT(TCP_WRITE(ours.fd(), bytes.data(), 8), 0);
}

TEST(Threads, LocksAndCountersLoseNoUpdate) {
    constexpr unsigned kRounds = 20'000;
    struct Shared {
        MUTEX_HANDLE* mutex = MUTEX_CREATE();
        RWLOCK_HANDLE* rwlock = RWLOCK_CREATE();
        unsigned under_mutex = 0;
        unsigned under_rwlock = 0;
        volatile unsigned counter = 0;
    } shared;
    const ThreadFn count = [](void* cookie) {
        Shared& s = *static_cast<Shared*>(cookie);
        for (unsigned i = 0; i < kRounds; ++i) {
            INTERLOCKED_INC(&s.counter);
            {
                // The inner block releases the mutex before the write lock is taken, so a thread
                // never holds both.
                const MutexLock lock(s.mutex);
                ++s.under_mutex;
            }
            const WriteLock lock(s.rwlock);
            ++s.under_rwlock;
        }
        return cookie;
    };
    THREAD_HANDLE* threads[] = {THREAD_CREATE(count, &shared), THREAD_CREATE(count, &shared)};
    for (THREAD_HANDLE* thread : threads) EXPECT_EQ(THREAD_JOIN(thread), &shared);

    EXPECT_EQ(shared.under_mutex, 2 * kRounds);
    EXPECT_EQ(shared.under_rwlock, 2 * kRounds);
    // Both functions return the new value: 40,000 - 40,000 is 0, and one less wraps round to 2^32
    // - 1.
    EXPECT_EQ(INTERLOCKED_SUB(&shared.counter, 2 * kRounds), 0u);
    EXPECT_EQ(INTERLOCKED_DEC(&shared.counter), 4'294'967'295u);
    MUTEX_DELETE(shared.mutex);
    RWLOCK_DELETE(shared.rwlock);
}

TEST(Threads, AWriterGetsInThoughTheReadersOverlap) {
    RWLOCK_HANDLE* lock = RWLOCK_CREATE();
    std::atomic<int> reads = 0;
    std::atomic<bool> is_over = false;
    std::vector<std::thread> threads;
    // The unequal times keep the four readers out of step, so there is seldom a moment when nobody
    // reads. A lock that lets new readers pass a waiting writer could starve it here.
    for (const int hold_ms : {7, 11, 13, 17}) {
        threads.emplace_back([&, hold_ms] {
            for (; !is_over; ++reads) {
                const ReadLock reading(lock);
                THREAD_SLEEP(hold_ms);
            }
        });
    }
    EXPECT_TRUE(Eventually([&] { return reads > 20; }));
    threads.emplace_back([&] {
        const WriteLock writing(lock);
        is_over = true;
    });
    EXPECT_TRUE(Eventually([&] { return is_over.load(); }));

    // If the writer starved, this stops the readers, so that it gets the lock and the joins
    // return.
    is_over = true;
    for (std::thread& thread : threads) thread.join();
    RWLOCK_DELETE(lock);
}

/// Appends "[value]" for the first line and "[name=value]" for the others to a string. Refuses the name "Stop".
int ListLine(const char* name, const char* value, void* cookie) {
    // `name` is null for the first line. The parser must stop at a negative result and pass it on,
    // here as -7.
    if (name && name == "Stop"s) return -7;
    *static_cast<std::string*>(cookie) += "["s + (name ? name + "="s : "") + value + "]";
    return 1;
}

TEST(Http, ParsesLines) {
    // The most that a value may have. One character more gives -2.
    const std::string longest(65'536, 'x');
    const struct {
        const char* what;
        std::string block;
        int result;
        std::string lines;
    } cases[] = {
        {"only the first colon splits", "a: b\r\nK: v:  w\r\nE: \r\n\r\n", 0, "[a: b][K=v:  w][E=]"},
        {"a line without a colon is skipped", "a\r\nnoise\r\nK: v\r\n\r\n", 0, "[a][K=v]"},
        {"a bare LF ends nothing", "a\nb\r\nK: v\n\nw\r\n\r\n", 0, "[ab][K=vw]"},
        {"a second CR takes the first back", "a\r\r\nb\r\n\r\n", 0, "[ab]"},
        {"no space behind the colon", "a\r\nK:v\r\n\r\n", -2, "[a]"},
        {"nothing behind the colon", "a\r\nK:\r\n\r\n", -2, "[a]"},
        {"the callback refuses", "a\r\nStop: 1\r\nK: v\r\n\r\n", -7, "[a]"},
        {"the peer closes early", "a\r\nK: v", 0, "[a]"},
        {"the longest value", "a\r\nK: " + longest + "\r\n\r\n", 0, "[a][K=" + longest + "]"},
        {"too long a value", "a\r\nK: x" + longest + "\r\n\r\n", -2, "[a]"},
        {"too long a name", "a\r\nx" + longest + ": v\r\n\r\n", -2, "[a]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string from_socket;
        // The '?' shows whether HTTP_READ wrote a terminator, which the cases expect even when it
        // fails.
        std::array<char, kHttpChunkSize> rest{'?'};
        Converse(c.block, [&](int sock) { EXPECT_EQ(HTTP_READ(sock, ListLine, &from_socket, rest.data()), c.result); });
        EXPECT_EQ(from_socket, c.lines);
        EXPECT_EQ(rest[0], '\0');

        std::string from_memory;
        EXPECT_EQ(HTTP_PARSE(AsBytes(c.block), ListLine, &from_memory), c.result);
        EXPECT_EQ(from_memory, c.lines);
    }
}

TEST(Http, CarriesItsStateAcrossChunksAndHandsBackWhatFollows) {
    const auto ends = SocketPair();
    std::thread peer([&] {
        for (const char byte : "GET\r\nK: v\r\n\r"s) {
            ends.second.Write({&byte, 1});
            // Waits until the reader has taken the byte, so that each one reaches HTTP_READ in a
            // chunk of its own, with line ends split between chunks.
            EXPECT_TRUE(Eventually(
                [&, unread = 0]() mutable { return ioctl(ends.first.fd(), FIONREAD, &unread) || unread == 0; }));
        }
        // The last LF shares its chunk with the body, whose 4 bytes must come back in `rest` and
        // be counted in the result.
        ends.second.Write("\nbody");
    });
    std::string lines;
    std::array<char, kHttpChunkSize> rest{};
    EXPECT_EQ(HTTP_READ(ends.first.fd(), ListLine, &lines, rest.data()), 4);
    EXPECT_EQ(lines, "[GET][K=v]");
    EXPECT_STREQ(rest.data(), "body");
    peer.join();
}

TEST(WebSocket, WritesFrames) {
    const auto filler = [](size_t size) { return std::string(size, 'x'); };
    const struct {
        std::string message;
        // With 0 the message goes out as one frame. With 3, seven bytes go as 3, 3 and 1: the
        // first header byte is 0x02, binary but not final, the middle one 0, and the last 0x80,
        // which marks the end.
        int frag;
        std::string wire;
    } cases[] = {
        {"", 0, ""},
        {filler(125), 0, "\x82\x7D" + filler(125)},
        {filler(126), 0, "\x82\x7E\0\x7E"s + filler(126)},
        {filler(65'535), 0, "\x82\x7E\xFF\xFF" + filler(65'535)},
        {filler(700'000), 0, "\x82\x7F\0\0\0\0\0\x0A\xAE\x60"s + filler(700'000)},
        {"ghijklm", 5, "\x02\4ghij\x80\3klm"},
        {"ghijklm", 3, "\x02\3ghi\0\3jkl\x80\1m"s},
    };
    for (const auto& c : cases) {
        const int size = c.message.size();
        const std::string wire = Converse(
            "", [&](int sock) { EXPECT_EQ(WS_WRITE(sock, AsBytes(c.message).data(), size, c.frag, kWsBinary), size); });
        // Compared inside EXPECT_TRUE, so that a mismatch prints the sizes and not 700,000 bytes.
        EXPECT_TRUE(wire == c.wire) << size << " bytes in frames of " << c.frag;
    }
}

TEST(WebSocket, ReadsFramesWithAndWithoutReadingAhead) {
    constexpr int kRoom = 300;
    const std::string full(kRoom, 'x');
    const struct {
        const char* what;
        std::string wire;
        // The message's size, 0 if it is empty or the stream ends first, and -1 for a close or a
        // frame that is refused. The length 0x8000000000000002 must be refused, though its low 32
        // bits are 2.
        int result;
        std::string message;
        // What the reader sends by itself. The ping's key of four 1s turns "qn" into "po", which
        // goes back unmasked in a pong.
        std::string reply;
    } cases[] = {
        {"16-bit length", Frame('\x82', full), kRoom, full},
        {"64-bit length, then the key", "\x82\xFF\0\0\0\0\0\0\0\2\1\2\3\4ik"s, 2, "hi"},
        {"each fragment has its key", "\x01\x85\1\2\3\4igohn\x80\x81\x20\0\0\0\x01"s, 6, "hello!"},
        {"a masked ping between fragments", "\x01\1h\x89\x82\1\1\1\1qn\x80\1i", 2, "hi", "\x8A\2po"},
        {"an empty ping and a pong", "\x89\0\x8A\2po\x81\2hi"s, 2, "hi"},
        {"an empty data frame", "\x81\0\x81\2hi"s, 0},
        {"empty fragments behind the first", "\x01\1h\0\0\0\1i\x80\x80\1\2\3\4"s, 2, "hi"},
        {"cut short", "\x81\5hi", 0},
        {"one byte too long", Frame('\x82', full + "x"), -1},
        {"too long in sum", Frame('\x02', full) + "\x80\1x", -1},
        {"a length that is 2 in 32 bits", "\x82\x7F\x80\0\0\0\0\0\0\2hi"s, -1},
        {"too long a ping", Frame('\x89', full.substr(0, 126)), -1},
        {"close", "\x88\0"s, -1},
        {"an unknown opcode", "\x83\2hi", -1},
    };
    for (const auto& c : cases) {
        // 3 is shorter than a header with a key, so such a header needs several refills, while
        // 4096 has room for a whole case.
        for (const size_t read_ahead_size : {0, 3, 4096}) {
            SCOPED_TRACE(c.what + ", reading ahead "s + std::to_string(read_ahead_size));
            const std::string reply = Converse(c.wire, [&](int sock) {
                ByteWriter read_ahead(read_ahead_size);
                ByteWriter message(kRoom);
                WebSocketReader reader{.sock = sock, .read_ahead = read_ahead};
                EXPECT_EQ(WS_READ(reader, message.data(), kRoom, nullptr), c.result);
                EXPECT_EQ(AsText(message).substr(0, c.message.size()), c.message);
            });
            EXPECT_EQ(reply, c.reply);
        }
    }
}

TEST(WebSocket, LeavesTheNextMessageInTheSocket) {
    Converse("\x81\1x\x82\1y", [](int sock) {
        for (const auto& [expected_byte, expected_opcode] : {std::pair('x', 1), std::pair('y', 2)}) {
            uint8_t byte = 0;
            int opcode = 0;
            // Each call is given just the socket, so bytes taken beyond the first frame would be
            // lost to the second call.
            EXPECT_EQ(WS_READ(sock, &byte, 1, &opcode), 1);
            EXPECT_EQ(byte, expected_byte);
            EXPECT_EQ(opcode, expected_opcode);
        }
    });
}

std::string Base64(std::span<const uint8_t> bytes) {
    std::string text(Base64Length(bytes.size()), '?');
    EXPECT_EQ(Base64Encode(bytes.data(), bytes.size(), text.data()), std::ssize(text));
    return text;
}

TEST(Base64, PadsEveryLength) {
    // Three bytes make four characters, so one byte left over is padded with two "=" and two bytes
    // with one. FB FF BF splits into the 6-bit values 62, 63, 62 and 63, the last two of the
    // alphabet.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "+/+/"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64(AsBytes(bytes)), text);
}

TEST(Sha1, GivesThePublishedDigests) {
    // The 56 bytes leave no room in a 64-byte block for the end mark and the 8-byte length, so the
    // padding runs into a second block. A million bytes fill 15,625 blocks exactly, and the
    // padding gets a block to itself.
    const std::pair<std::string, std::string> cases[] = {
        {"", "2jmj7l5rSw0yVb/vlWAYkK/YBwk="},
        {"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "hJg+RBw70m66rkqh+VEp5eVGcPE="},
        {std::string(1'000'000, 'a'), "NKqXPNTE2qT2Husr260nMWU0AW8="},
    };
    for (const auto& [text, expected] : cases) {
        std::array<uint8_t, kSha1DigestSize> digest;
        SHA1(AsBytes(text).data(), text.size(), digest.data());
        EXPECT_EQ(Base64(digest), expected) << text.size();
    }
}

}  // namespace
