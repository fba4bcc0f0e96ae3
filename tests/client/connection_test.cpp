#include "client/connection/connection.h"

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/messages.h"
#include "client/connection/internal/game_server.h"
#include "engine/game/server.h"
#include "engine/host/host.h"
#include "net/network.h"
#include "tests/net/loopback.h"

namespace {

using namespace std::string_literals;

const std::string kRequest =
    "GET /ws/y5/ HTTP/1.1\r\nHost: localhost\r\nUser-Agent: native-glyphwalk-linux\r\nAccept: */*\r\n"
    "Accept-Language: en-US,en;q=0.5\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: Qm7vXr2LpZe9TcWa4Ns1Hg==\r\n"
    "Pragma: no-cache\r\nCache-Control: no-cache\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n\r\n";
const std::string kJoinFrame = "\x81\x20Jbob" + std::string(28, '\0');
const std::string kUpgraded = "HTTP/1.1 101 Switching Protocols\r\n\r\n";
/// 255 slots, id 3.
const std::string kJoined = "\x82\4j\xFF\3\0"s;

/// A server whose every byte the test decides.
class Connection : public testing::Test {
protected:
    ~Connection() override { Disconnect(); }

    /// Connects and starts receiving, while `script` plays the server from the end of the upgrade request.
    bool Join(auto&& script, int timeout_ms = kConnectTimeoutMs) {
        std::thread peer_thread([&] {
            peer.emplace(accept(listener.fd(), nullptr, nullptr));
            EXPECT_EQ(peer->Read(kRequest.size()), kRequest);
            script();
        });
        GameServer* connection = Connect("localhost", listener.Port().c_str(), "ws/y5/", "bob", timeout_ms);
        peer_thread.join();
        return connection && StartReceiving(connection);
    }

    bool JoinWith(const std::string& upgrade_answer = kUpgraded, const std::string& join_answer = kJoined) {
        return Join([&] {
            peer->Write(upgrade_answer);
            if (peer->Read(kJoinFrame.size()) == kJoinFrame) peer->Write(join_answer);
        });
    }

    TestSocket listener = ListenOnLoopback();
    std::optional<TestSocket> peer;
};

/// The bytes that the client's system holds and has not yet sent to the server.
int Unsent() {
    int unsent = -1;
    ioctl(static_cast<GameServer*>(server)->sock, SIOCOUTQNSD, &unsent);
    return unsent;
}

/// Runs the game's side until `is_done` holds or the connection is gone.
bool ProcUntil(auto&& is_done) {
    return Eventually([&] {
        if (server) server->Proc();
        return !server || is_done();
    });
}

TEST(ServerAddress, SplitsAndFillsInDefaults) {
    const std::pair<const char*, const char*> cases[] = {
        {"bob@host1:9000/ws/y5/", "bob|host1|9000|ws/y5/"},
        {"host1", "player|host1|8080|"},
        {"host1/ws/y5/", "player|host1|8080|ws/y5/"},
        {"a:b/c@host1:1", "a:b/c|host1|1|"},
        {"@a@b", "|a@b|8080|"},
        {"bob@", "player||8080|"},
        {"", "player||8080|"},
    };
    for (const auto& [url, parts] : cases) {
        const ServerAddress address = ParseServerAddress(url);
        EXPECT_EQ(address.name + "|" + address.host + "|" + address.port + "|" + address.path, parts) << url;
    }
}

TEST_F(Connection, JoinsOnlyAfterASoundAnswer) {
    const auto with_body = [](const std::string& length, size_t sent) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + std::string(sent, 'x');
    };
    const struct {
        const char* what;
        std::string upgrade_answer;
        std::string join_answer;
        bool joins;
    } cases[] = {
        {"a body in the same chunk", with_body("10", 10), kJoined, true},
        {"a body beyond the first chunk", with_body("2048", 2048), kJoined, true},
        {"too long a body", with_body("2049", 0), kJoined, false},
        {"a length that is 0 in 32 bits", with_body("4294967296", 0), kJoined, false},
        {"a negative length", with_body("-1", 0), kJoined, false},
        {"more than was announced", with_body("1", 2), kJoined, false},
        {"a broken header", "HTTP/1.1 101\r\nK:v\r\n\r\n", kJoined, false},
        {"a short join answer", kUpgraded, "\x82\3j\x32\3", false},
        {"a long join answer", kUpgraded, "\x82\5j\x32\3\0\0"s, false},
        {"another message", kUpgraded, "\x82\4e\0\3\0"s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JoinWith(c.upgrade_answer, c.join_answer), c.joins);
        EXPECT_EQ(server ? server->max_clients : 0, c.joins ? 255 : 0);
        Disconnect();
        EXPECT_EQ(peer->ReadToEnd(), "");
    }
}

TEST_F(Connection, FailsWithoutAServerOrWithTooLongAnAddress) {
    const std::string port = listener.Port();
    EXPECT_FALSE(Connect("localhost", port.c_str(), std::string(2048, 'x').c_str(), "bob"));
    EXPECT_EQ(TestSocket(accept(listener.fd(), nullptr, nullptr)).ReadToEnd(), "");
    listener.Close();
    EXPECT_FALSE(Connect("localhost", port.c_str(), "", "bob"));
    EXPECT_FALSE(Connect("localhost", "no such port", "", "bob"));
}

TEST_F(Connection, TheTimeLimitCutsOffOnlyAJoinThatOutlastsIt) {
    constexpr int kTimeoutMs = 1000;
    const auto ms_to_join = [&](auto&& script, int timeout_ms, bool joins) {
        const uint64_t start = GetTime();
        EXPECT_EQ(Join(script, timeout_ms), joins);
        Disconnect();
        return (GetTime() - start) / 1000;
    };
    const auto trickle = [&] { EXPECT_TRUE(Eventually([&] { return !peer->Write("x"); })); };
    EXPECT_GE(ms_to_join(trickle, kTimeoutMs, false), kTimeoutMs);
    const auto answer_only_the_upgrade = [&] {
        peer->Write(kUpgraded);
        EXPECT_EQ(peer->ReadToEnd(), kJoinFrame);
    };
    EXPECT_GE(ms_to_join(answer_only_the_upgrade, kTimeoutMs, false), kTimeoutMs);
    const auto answer_all = [&] {
        peer->Write(kUpgraded);
        if (peer->Read(kJoinFrame.size()) == kJoinFrame) peer->Write(kJoined);
    };
    EXPECT_LT(ms_to_join(answer_all, kConnectTimeoutMs, true), kConnectTimeoutMs / 2) << "waited for the limit";
}

TEST_F(Connection, HandsOverABacklogWholeAndInOrder) {
    constexpr int kPlayers = 250;
    // Small messages use up the slots first, large ones the ring.
    for (const size_t message_size : {56, 1500, 2048}) {
        SCOPED_TRACE(message_size);
        ASSERT_TRUE(JoinWith());
        std::thread sender([&] {
            for (uint16_t id = 0; id < kPlayers; ++id) {
                std::string join(AsText(EncodePlayerJoin({.id = id, .name = std::to_string(id)})));
                join.resize(message_size, '\xFF');
                peer->Write(Frame('\x82', join) + Frame('\x82', AsText(EncodePlayerPose({id, {.dir = 90}}))));
            }
        });
        THREAD_SLEEP(100);
        EXPECT_TRUE(ProcUntil([] { return server->others[kPlayers - 1].dir == 90; }));
        sender.join();

        ASSERT_TRUE(server);
        int id = kPlayers;
        for (const Human* other = server->head; other; other = other->next) {
            EXPECT_EQ(other->name, std::to_string(--id));
            EXPECT_EQ(other->dir, 90) << id;
        }
        EXPECT_EQ(id, 0);
        Disconnect();
    }
}

TEST_F(Connection, HandsOverTheLastMessagesBeforeItEnds) {
    ASSERT_TRUE(JoinWith());
    peer->Write(Frame('\x82', AsText(EncodePlayerJoin({.name = "ann"}))) + "\x82\7t\3\0\0bye"s);
    peer->Close();
    testing::internal::CaptureStdout();
    const bool has_ended = ProcUntil([] { return false; });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ann : bye\n");
    EXPECT_TRUE(has_ended);
}

TEST_F(Connection, PongsAndMessagesArriveWhole) {
    constexpr int kCount = 300;
    const std::string ping(125, 'p');
    const std::string message(125, 'm');
    ASSERT_TRUE(JoinWith());
    std::thread pinger([&] {
        for (int i = 0; i < kCount; ++i) peer->Write(Frame('\x89', ping));
    });
    for (int i = 0; i < kCount && server; ++i) server->Send(AsBytes(message).data(), message.size());
    pinger.join();

    for (int i = 0; i < 2 * kCount; ++i) {
        const std::string frame = peer->Read(127);
        ASSERT_TRUE(frame == Frame('\x8A', ping) || frame == Frame('\x81', message)) << i;
    }
}

/// Reads one unmasked frame of at most 125 bytes. Empty when none came.
std::string ReadFrame(const TestSocket& peer) {
    const std::string header = peer.Read(2);
    return header.size() == 2 ? header + peer.Read(header[1]) : "";
}

TEST_F(Connection, NeverWaitsForASlowServerAndSendsWhatMustArriveInOrder) {
    constexpr int kPoses = 1'000'000;  // More bytes than the system holds.
    constexpr int kPhrases = 50;
    const auto frame_of = [](const Message& message) { return Frame('\x81', AsText(message)); };
    const auto pose = [](int i) { return EncodeOwnPose({.pos = {static_cast<float>(i), 0, 0}}); };
    listener.ShrinkBuffers();
    ASSERT_TRUE(JoinWith());

    // The server reads nothing meanwhile, so each send could only wait or fail; neither may happen. A pose goes out
    // only while no phrase waits, so once the last pose, sent last, has come, so has every phrase.
    std::vector<std::string> phrases;
    int most_unsent = 0;
    for (int i = 1; i <= kPoses; ++i) {
        if (i % (kPoses / kPhrases) == 0) {
            const Message talk = EncodeOwnTalk(std::to_string(i));
            ASSERT_TRUE(server->Send(talk.data(), talk.size()));
            phrases.push_back(frame_of(talk));
            most_unsent = std::max(most_unsent, Unsent());
        }
        ASSERT_TRUE(server->Send(pose(i).data(), pose(i).size()));
    }
    // What waits beyond that waits in the client, where poses replace each other. The longest message of the test
    // is a phrase of 7 bytes in a frame of 13, and the system may have taken one more while it held just under the
    // limit.
    EXPECT_LE(most_unsent, kUnsentLimit + 13);
    std::printf("at most %d bytes waited unsent in the system\n", most_unsent);

    // Every phrase comes whole and in order; of the poses, fewer, the last one among them.
    std::vector<std::string> phrases_read;
    int poses_read = 0;
    for (std::string frame; frame != frame_of(pose(kPoses));) {
        frame = ReadFrame(*peer);
        ASSERT_FALSE(frame.empty()) << "after " << poses_read << " poses and " << phrases_read.size() << " phrases";
        if (frame.substr(0, 3) == frame_of(pose(1)).substr(0, 3))
            ++poses_read;
        else
            phrases_read.push_back(frame);
    }
    EXPECT_EQ(phrases_read, phrases);
    EXPECT_LT(poses_read, kPoses);
    std::printf("%d of %d poses went out\n", poses_read, kPoses);

    // On leaving, what was said goes out before the end.
    const Message bye = EncodeOwnTalk("bye");
    ASSERT_TRUE(server->Send(bye.data(), bye.size()));
    Disconnect();
    EXPECT_EQ(peer->ReadToEnd(), frame_of(bye));
}

TEST_F(Connection, WhatWasSaidArrivesBeforeTheEndThoughTheServerReadsLateAndTalksOn) {
    constexpr int kPhrases = 40;  // 8 KB, more than the server's small buffers take while it reads nothing.
    constexpr int kReadsAfterMs = 300;
    listener.ShrinkBuffers();
    ASSERT_TRUE(JoinWith());
    std::string said;
    for (int i = 0; i < kPhrases; ++i) {
        const Message talk = EncodeOwnTalk(std::string(200, static_cast<char>('a' + i % 26)));
        ASSERT_TRUE(server->Send(talk.data(), talk.size()));
        said += Frame('\x81', AsText(talk));
    }
    // The others' moves keep coming, as they do from a real server: bytes that come after a shutdown for reading make
    // the system reset the connection, which throws away what it has not yet sent.
    std::atomic<bool> is_read = false;
    std::thread others([&] {
        const std::string move = Frame('\x82', AsText(EncodePlayerPose({.id = 1})));
        while (!is_read && peer->Write(move)) THREAD_SLEEP(2);
    });
    std::string arrived;
    std::thread reader([&] {
        THREAD_SLEEP(kReadsAfterMs);
        // Slowly, so that much of what the client's system took still waits there when the client has handed it the
        // last phrase.
        std::array<uint8_t, 256> chunk;
        for (int received; (received = TCP_READ_SOME(peer->fd(), chunk.data(), chunk.size())) > 0; THREAD_SLEEP(5))
            arrived += AsText(std::span(chunk).first(received));
        is_read = true;
    });
    THREAD_SLEEP(50);  // For the send thread to fill the system.
    const uint64_t start = GetTime();
    Disconnect();
    const uint64_t waited_ms = (GetTime() - start) / 1000;
    reader.join();
    others.join();
    EXPECT_EQ(arrived.size(), said.size()) << "bytes of the phrases lost or added";
    EXPECT_TRUE(arrived == said);
    EXPECT_GE(waited_ms, kReadsAfterMs - 50);
    EXPECT_LT(waited_ms, 1'100);
}

TEST_F(Connection, ADroppedConnectionEndsBothThreadsThoughTheSendThreadWaitsForRoom) {
    listener.ShrinkBuffers();
    ASSERT_TRUE(JoinWith());
    auto* connection = static_cast<GameServer*>(server);
    INTERLOCKED_INC(&connection->owners);  // So that the test sees when the threads let go.
    const Message phrase = EncodeOwnTalk(std::string(200, 'x'));
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(server->Send(phrase.data(), phrase.size()));
    // The server reads nothing, so the send thread waits for room once the system holds kUnsentLimit.
    EXPECT_TRUE(Eventually([] { return Unsent() >= kUnsentLimit / 2; }));
    THREAD_SLEEP(20);
    Disconnect();  // Which waits its second, and drops the connection.
    EXPECT_TRUE(Eventually([&] { return INTERLOCKED_READ(&connection->owners) == 1; }));
    delete connection;
}

TEST_F(Connection, EndsWhenTheSystemGivesTheServerUp) {
    ASSERT_TRUE(JoinWith());
    // A reset is what the system makes of a connection whose timers ran out, or whose peer restarted.
    const linger at_once = {.l_onoff = 1, .l_linger = 0};
    setsockopt(peer->fd(), SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
    peer->Close();
    const Message talk = EncodeOwnTalk("hi");
    EXPECT_TRUE(ProcUntil([&] { return !server->Send(talk.data(), talk.size()); }));
    EXPECT_FALSE(server);
}

}  // namespace
