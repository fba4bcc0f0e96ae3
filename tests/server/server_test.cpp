#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <deque>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/assertion.h"
#include "base/clock.h"
#include "base/messages.h"
#include "base/units.h"
#include "net/network.h"
#include "server/internal/budget.h"
#include "server/internal/door.h"
#include "server/internal/log.h"
#include "server/internal/players.h"
#include "server/process.h"
#include "server/relay.h"
#include "tests/net/loopback.h"
#include "tests/support/eventually.h"

namespace {

using namespace std::string_literals;
using Messages = std::vector<std::string>;

/// The sample of RFC 6455, section 1.3.
const std::string kRequest =
    "GET /ws/y5/ HTTP/1.1\r\nHost: here\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
const std::string kAnswer =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
constexpr Pose kUnmoved = {.pos = {0, 0, -1000}};

std::string Text(const Message& message) { return std::string(AsText(message)); }
Pose At(float x) { return {.frame = 3, .pos = {x, 0, 0}, .weapon = 1}; }

/// For the tests that connect from one address many times, and are about something else.
constexpr Allowance kAnyVisits = {.interval_us = 1, .burst = 1'000'000};

/// The real server on a thread, for as long as the object lives.
struct RunningServer {
    explicit RunningServer(int join_timeout_ms = kJoinTimeoutMs, const Allowance& visits = kAnyVisits)
        : thread(ServePlayers, listener.fd(), join_timeout_ms, visits) {}
    ~RunningServer() {
        TCP_SHUTDOWN(listener.fd());
        thread.join();
    }

    /// From `from`, one of 127.0.0.0/8.
    TestSocket Connect(const char* from = "127.0.0.1") const {
        TestSocket socket = NewTcpSocket();
        socket.BindTo(from);
        socket.ConnectTo(listener.Port());
        return socket;
    }

    TestSocket listener{Listen("0")};
    std::thread thread;
};

/// A connection that has been upgraded.
struct Player {
    explicit Player(TestSocket connected) : socket(std::move(connected)) {
        socket.Write(kRequest);
        EXPECT_EQ(socket.Read(kAnswer.size()), kAnswer);
    }
    /// Joins as well, and returns once the others have been told: the server announces a newcomer only after it has
    /// answered it and introduced the others to it.
    Player(TestSocket connected, const std::string& name) : Player(std::move(connected)) {
        Send(EncodeJoinRequest(name));
        const std::string answer = Receive();
        EXPECT_TRUE(answer.size() == 4 && answer.starts_with("j\x32")) << answer;
        if (answer.size() == 4) id = answer[2];
        introductions = Sync();
    }

    bool Send(std::span<const uint8_t> message) const { return socket.Write(Frame('\x81', AsText(message))); }

    /// Empty when the connection has ended.
    std::string Receive() const {
        ByteWriter message(512);
        int opcode = kWsBinary;
        message.resize(std::max(0, WS_READ(socket.fd(), message.data(), message.size(), &opcode)));
        EXPECT_EQ(opcode, kWsBinary);
        return std::string(AsText(message));
    }

    /// Waits until the server has dealt with all that was sent, and returns what it sent meanwhile.
    Messages Sync() const {
        Send(AsBytes("Labc"));
        Messages messages;
        for (std::string message; (message = Receive()) != "labc"; messages.push_back(message)) {
            if (!message.empty()) continue;
            ADD_FAILURE() << "player " << id << " lost the connection";
            break;
        }
        return messages;
    }

    /// Sends a pose, which fetches the queue.
    Messages Move(const Pose& pose = kUnmoved) const {
        Send(EncodeOwnPose(pose));
        return Sync();
    }

    /// Returns once the server has closed its end, which it does just before it tells the others and frees the id.
    void Leave() const {
        socket.Write("\x88\0"s);
        EXPECT_FALSE(socket.ReadToEnd().ends_with("<still open>"));
    }

    TestSocket socket;
    uint16_t id = UINT16_MAX;
    Messages introductions;  ///< Of the others who were there when this one joined.
};

TEST(Handshake, AnswersOnlyAValidRequest) {
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    const struct {
        std::string from, to;
        bool is_accepted;
    } cases[] = {
        {"websocket", "WebSocket", true},
        {"Connection: Upgrade", "Connection: keep-alive, Upgrade", true},
        {"Host: here", "Host: here\r\nHost: there\r\nContent-Length: 0", true},
        {key, std::string(63, 'k'), true},
        {key, std::string(64, 'k'), false},
        {"y5/", "y5", false},
        {"websocket", "WEBSOCKET", false},
        {"Connection: Upgrade", "Connection: keep-alive,Upgrade", false},
        {"Connection: Upgrade", "Connection: keep-alive, Upgraded", false},
        {"Version: 13", "Version: 12", false},
        {"Host: here", "Content-Length: 1", false},
        {"Host: here", "Upgrade: websocket", false},
        {"Host: here", "Host:here", false},
        {"Upgrade: ", "Other: ", false},
        {"Connection: ", "Other: ", false},
        {"Sec-WebSocket-Key", "Other", false},
        {"Sec-WebSocket-Version", "Other", false},
        {"\r\n\r\n", "\r\n\r\n\x81", false},
    };
    const RunningServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        const TestSocket socket = server.Connect();
        socket.Write(std::string(kRequest).replace(kRequest.find(c.from), c.from.size(), c.to));
        if (c.is_accepted)
            EXPECT_EQ(socket.Read(12), "HTTP/1.1 101");
        else
            EXPECT_EQ(socket.ReadToEnd(), "");
    }
}

TEST(Relay, PassesOnJoinsPosesTalkAndExitsWithTheNextPose) {
    const RunningServer server;
    const Player ann(server.Connect(), "ann");
    EXPECT_EQ(ann.Move(At(1)), Messages{});

    const Player bob(server.Connect(), "bob");
    EXPECT_EQ(bob.introductions, Messages{Text(EncodePlayerJoin({0, At(1), "ann"}))});
    bob.Move(At(2));
    bob.Move(At(2));
    bob.Send(EncodeOwnTalk("\x1B[2J\0\xFF"s));
    bob.Leave();

    const Player cat(server.Connect(), "cat");
    EXPECT_EQ(ann.Sync(), Messages{}) << "a lag probe fetches nothing";
    EXPECT_EQ(ann.Move(At(1)),
              (Messages{Text(EncodePlayerJoin({1, kUnmoved, "bob"})), Text(EncodePlayerPose({1, At(2)})),
                        "t\6\1\0\x1B[2J\0\xFF"s, "e\0\1\0"s, Text(EncodePlayerJoin({1, kUnmoved, "cat"}))}));
}

TEST(Relay, EndsAConnectionThatBreaksTheProtocolAndRelaysNothingOfIt) {
    const std::string join = Text(EncodeJoinRequest("eve"));
    const std::string pose = Text(EncodeOwnPose(At(1)));
    const struct {
        const char* what;
        bool joins_first;
        std::string message;
    } cases[] = {
        {"a pose before the join", false, pose},
        {"talk before the join", false, "T\2hi\0\0"s},
        {"a short join", false, join.substr(0, 31)},
        {"a name without an end", false, join.substr(0, 31) + "x"},
        {"a second join", true, join},
        {"a short pose", true, pose.substr(0, 21)},
        {"a long pose", true, pose + "x"},
        {"talk that overstates its length", true, "T\xFFhi\0\0"s},
        {"a long lag probe", true, "Labcd"},
        {"a server's message", true, "e\0\0\0"s},
        {"an empty frame", true, ""},
        {"an oversized frame", true, std::string(2048, 'T')},
    };
    const RunningServer server;
    const Player witness(server.Connect(), "ann");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Player eve = c.joins_first ? Player(server.Connect(), "eve") : Player(server.Connect());
        eve.Sync();
        eve.Send(AsBytes(c.message));
        EXPECT_EQ(eve.socket.ReadToEnd(), "");

        // A relay waits for the exit in progress, so the witness's next pose finds all there is.
        witness.Send(EncodeOwnTalk(""));
        const Messages came_and_went = {Text(EncodePlayerJoin({1, kUnmoved, "eve"})), "e\0\1\0"s};
        EXPECT_EQ(witness.Move(), c.joins_first ? came_and_went : Messages{});
    }
}

int SlotsTaken() {
    const ReadLock id_list(PlayerCon::cs);
    return PlayerCon::clients;
}

/// Has `count` visitors join and leave, a few at the same time, which puts 2 * `count` messages into every queue.
void Visit(const RunningServer& server, int count) {
    constexpr int kAtATime = 4;
    const int slots_taken = SlotsTaken();
    std::vector<std::thread> threads;
    for (int i = 0; i < kAtATime; ++i) {
        threads.emplace_back([&server, visits = (count + i) / kAtATime] {
            for (int visit = 0; visit < visits; ++visit) Player(server.Connect(), "visitor").Leave();
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Once the last visitor's slot is free, its exit is in every queue. A player whose queue overflowed may have left.
    EXPECT_TRUE(Eventually([&] { return SlotsTaken() <= slots_taken; }));
}

TEST(Relay, AFullQueueFirstMissesPosesAndThenEndsTheConnection) {
    const RunningServer server(kJoinTimeoutMs, kAnyVisits);
    std::deque<Player> posers;
    posers.emplace_back(server.Connect(), "ann");
    const Player& ann = posers.front();
    const Player idle(server.Connect(), "idle");
    // Six share the poses, so that each stays within its budget when the queue is filled twice.
    while (posers.size() < 6) posers.emplace_back(server.Connect(), "poser");
    idle.Move();
    const auto fill_queue = [&](int visitors) {
        int x = 0;
        for (const Player& poser : posers) {
            for (int i = 0; i < 85; ++i) poser.Send(EncodeOwnPose(At(x++)));
            poser.Sync();
        }
        Visit(server, visitors);
    };

    fill_queue(2250);
    const Messages queue = idle.Move();
    ASSERT_EQ(queue.size(), 5000u);
    EXPECT_EQ(queue[499], Text(EncodePlayerPose({posers[5].id, At(499)})));
    EXPECT_EQ(queue[500].substr(0, 1), "j");

    ann.Move();
    fill_queue(2251);
    EXPECT_EQ(idle.socket.ReadToEnd(), "");
    EXPECT_TRUE(Eventually([&] { return std::ranges::count(ann.Move(), "e\0\1\0"s) == 1; }));
}

TEST(Relay, OthersHearOnlyOfTheExitOfANewcomerWhoseAnswerCannotBeSent) {
    const RunningServer server;
    const Player ann(server.Connect(), "ann");
    ann.Sync();
    const Player eve(server.Connect());
    {
        // From here on the server reads what eve sends, but cannot answer.
        const ReadLock id_list(PlayerCon::cs);
        shutdown(PlayerCon::players[1].sock, SHUT_WR);
    }
    eve.Send(EncodeJoinRequest("eve"));

    Messages news;
    EXPECT_TRUE(Eventually([&] {
        for (const std::string& message : ann.Move()) news.push_back(message);
        return !news.empty() && news.back() == "e\0\1\0"s;
    }));
    EXPECT_EQ(news, Messages{"e\0\1\0"s});
}

TEST(Slots, AFullServerTurnsAwayAndHandsOutTheIdFreedLast) {
    const RunningServer server;
    std::deque<Player> players;
    for (int id = 0; id < 50; ++id)
        EXPECT_EQ(players.emplace_back(server.Connect(id % 2 ? "127.0.0.2" : "127.0.0.3"), "ann").id, id);
    EXPECT_EQ(server.Connect("127.0.0.4").ReadToEnd(), "");

    for (const int id : {7, 49, 0}) players[id].Leave();
    for (const int id : {0, 49, 7}) EXPECT_EQ(players.emplace_back(server.Connect("127.0.0.4"), "bob").id, id);
    EXPECT_EQ(players.back().introductions.size(), 49u);
}

TEST(Slots, OneAddressHoldsHalfThePlacesAtTheMost) {
    const RunningServer server;
    std::deque<Player> household;
    for (int id = 0; id < kMaxPlacesPerAddress; ++id)
        EXPECT_EQ(household.emplace_back(server.Connect("127.0.0.2"), "ann").id, id);
    TestSocket one_more = server.Connect("127.0.0.2");
    static_cast<void>(one_more.Write(kRequest));  // Closed without an answer, maybe before the request arrives.
    EXPECT_EQ(one_more.ReadToEnd(), "") << "joined, its places count all the same";
    const Player neighbour(server.Connect("127.0.0.3"), "bob");
    EXPECT_EQ(neighbour.id, kMaxPlacesPerAddress);

    household.front().Leave();
    EXPECT_EQ(Player(server.Connect("127.0.0.2"), "cat").id, 0) << "a place given back is the address's again";
}

TEST(Slots, WhoeverDoesNotJoinInTimeIsDroppedHoweverBusy) {
    const RunningServer server(1000);
    const Player joined(server.Connect(), "ann");
    const TestSocket trickling = server.Connect();
    const Player probing(server.Connect());
    EXPECT_TRUE(Eventually([&] {
        const bool is_trickling = trickling.Write("G");
        const bool is_probing = probing.Send(AsBytes("Labc")) && probing.Receive() == "labc";
        return !is_trickling && !is_probing;
    }));
    EXPECT_EQ(server.Connect().ReadToEnd(), "") << "silent, on a server where nothing else happens";
    EXPECT_EQ(joined.Move(), Messages{});
}

TEST(Listening, RefusesAPortInUseAndOutlivesAFailedAccept) {
    const RunningServer server;
    EXPECT_EQ(ServerLoop(server.listener.Port().c_str()), 1);
    EXPECT_EQ(ServerLoop("no such port"), 1);

    const Player first(server.Connect(), "ann");
    TestSocket second = NewTcpSocket();
    const std::string port = server.listener.Port();
    rlimit descriptors;
    getrlimit(RLIMIT_NOFILE, &descriptors);
    const rlimit none_left{.rlim_cur = 3, .rlim_max = descriptors.rlim_max};
    setrlimit(RLIMIT_NOFILE, &none_left);
    second.ConnectTo(port);
    THREAD_SLEEP(200);
    setrlimit(RLIMIT_NOFILE, &descriptors);
    EXPECT_EQ(Player(std::move(second), "bob").id, 1);
}

/// Who is there as one player was told, checking that nobody comes twice or acts while absent.
struct Roster {
    void Note(const Messages& news) {
        for (const std::string& message : news) {
            const auto bytes = AsBytes(message);
            bool is_consistent = false;
            if (const auto join = DecodePlayerJoin(bytes)) is_consistent = ids.insert(join->id).second;
            if (const auto move = DecodePlayerPose(bytes)) is_consistent = ids.contains(move->id);
            if (const auto talk = DecodePlayerTalk(bytes)) is_consistent = ids.contains(talk->id);
            if (const auto id = DecodePlayerExit(bytes)) is_consistent = ids.erase(*id);
            EXPECT_TRUE(is_consistent) << testing::PrintToString(message);
        }
    }

    std::set<int> ids;
};

TEST(Crowd, PlayersWhoJoinAtOnceLearnOfEachOtherExactlyOnce) {
    constexpr size_t kCount = 16;
    const RunningServer server(kJoinTimeoutMs, kAnyVisits);
    for (int round = 0; round < 20; ++round) {
        std::deque<Player> players;
        while (players.size() < kCount) players.emplace_back(server.Connect());
        for (const Player& player : players) player.Send(EncodeJoinRequest("ann"));
        for (const Player& player : players) EXPECT_EQ(player.Receive().size(), 4u);
        // A player's thread answers the probe only after it has announced the join.
        std::vector<Roster> rosters(kCount);
        for (size_t i = 0; i < kCount; ++i) rosters[i].Note(players[i].Sync());
        for (size_t i = 0; i < kCount; ++i) {
            rosters[i].Note(players[i].Move());
            EXPECT_EQ(rosters[i].ids.size(), kCount - 1);
        }
        for (const Player& player : players) player.Leave();
    }
}

void ComeAndGo(const RunningServer& server, const std::atomic<bool>& is_over) {
    while (!is_over && !testing::Test::HasFailure()) {
        const Player visitor(server.Connect(), "visitor");
        for (int phrase = 0; phrase < 10; ++phrase) visitor.Send(EncodeOwnTalk("hello"));
        Roster roster;
        roster.Note(visitor.introductions);
        for (int x = 0; x < 3; ++x) roster.Note(visitor.Move(At(x)));
        EXPECT_TRUE(roster.ids.contains(0));
        visitor.Leave();
    }
}

TEST(Crowd, APlayerWhoNeverReadsHoldsUpNobodyWhileOthersComeAndGo) {
    const RunningServer server(kJoinTimeoutMs, kAnyVisits);
    const Player host(server.Connect(), "host");
    server.listener.ShrinkBuffers();
    TestSocket narrow = NewTcpSocket();
    narrow.ShrinkBuffers();
    narrow.ConnectTo(server.listener.Port());
    const Player deaf(std::move(narrow), "deaf");

    std::atomic<bool> is_over = false;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int x = 0; deaf.Send(EncodeOwnPose(At(x))); ++x) THREAD_SLEEP(1);
    });
    for (int i = 0; i < 4; ++i) threads.emplace_back([&] { ComeAndGo(server, is_over); });

    // The visitors come and go until the deaf player's thread is stuck in a send and its queue has overflowed.
    Roster roster;
    bool deaf_has_left = false;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (int round = 0; !deaf_has_left && !HasFailure() && std::chrono::steady_clock::now() < deadline; ++round) {
        const Messages news = host.Move(At(round));
        roster.Note(news);
        deaf_has_left = std::count(news.begin(), news.end(), Text(EncodePlayerExit(deaf.id))) > 0;
    }
    EXPECT_TRUE(deaf_has_left);

    is_over = true;
    TCP_SHUTDOWN(deaf.socket.fd());
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(Eventually([&] {
        roster.Note(host.Move());
        return roster.ids.empty();
    }));
}

struct Stretch {
    int messages;
    uint64_t every_us;  ///< The time from each message to the next.
};

/// How many of the messages fit into a budget, sent in stretches one after the other.
int Passed(const Allowance& allowance, uint64_t start_us, const std::vector<Stretch>& stretches) {
    Budget budget;
    uint64_t now_us = start_us;
    int passed = 0;
    for (const Stretch& stretch : stretches) {
        for (int i = 0; i < stretch.messages; ++i, now_us += stretch.every_us)
            passed += Spend(budget, allowance, now_us) ? 1 : 0;
    }
    return passed;
}

TEST(Budget, LimitsAFloodAndNobodyHonest) {
    constexpr uint64_t kHourUs = 3'600'000'000;
    const Allowance talk = kTalkAllowance;
    const Allowance poses = kPoseAllowance;
    const Allowance visits = kVisitAllowance;
    const struct {
        const char* what;
        Allowance allowance;
        uint64_t start_us;
        std::vector<Stretch> stretches;
        int passed;
    } cases[] = {
        {"a burst of twenty phrases", talk, kHourUs, {{20, 0}}, 20},
        {"a phrase beyond it", talk, kHourUs, {{21, 0}}, 20},
        {"on a clock that starts at zero", talk, 0, {{21, 0}}, 20},
        {"five phrases a second for an hour", talk, kHourUs, {{18'000, 200'000}}, 18'000},
        {"ten at once, then five a second for a minute", talk, kHourUs, {{9, 0}, {301, 200'000}}, 310},
        {"ten phrases a second for an hour", talk, kHourUs, {{36'000, 100'000}}, 36'000},
        {"an hour of silence earns back one burst", talk, kHourUs, {{19, 0}, {1, kHourUs}, {21, 0}}, 40},
        {"20,000 phrases a second for ten seconds", talk, kHourUs, {{200'000, 50}}, 119},
        {"a burst of 200 poses", poses, kHourUs, {{200, 0}}, 200},
        {"a pose beyond it", poses, kHourUs, {{201, 0}}, 200},
        {"a step every 15 ms for an hour", poses, kHourUs, {{240'000, 15'000}}, 240'000},
        {"three seconds of steps at once, then one every 15 ms", poses, kHourUs, {{199, 0}, {4001, 15'000}}, 4200},
        {"20,000 poses a second for ten seconds", poses, kHourUs, {{200'000, 50}}, 1199},
        {"a household of 20 that comes back at once, twice", visits, kHourUs, {{60, 0}}, 60},
        {"a connection beyond it", visits, kHourUs, {{61, 0}}, 60},
        {"the household back after 12 s and 24 s, and a third time after 36 s",
         visits,
         kHourUs,
         {{19, 0}, {1, 12'000'000}, {19, 0}, {1, 12'000'000}, {19, 0}, {1, 12'000'000}, {20, 0}},
         78},
        {"a connection every 2 s for an hour", visits, kHourUs, {{1'800, 2'000'000}}, 1'800},
        {"1,000 connections a second for just under 12 s", visits, kHourUs, {{12'000, 1'000}}, 65},
        {"the same for a minute", visits, kHourUs, {{60'000, 1'000}}, 89},
    };
    for (const auto& c : cases) EXPECT_EQ(Passed(c.allowance, c.start_us, c.stretches), c.passed) << c.what;
}

/// Sends `count` messages, message(0) first, in writes of many frames: as fast as the server takes them.
void Flood(const Player& player, int count, Message (*message)(int i)) {
    constexpr int kFramesPerWrite = 1000;
    for (int i = 0; i < count;) {
        std::string frames;
        for (const int end = std::min(count, i + kFramesPerWrite); i < end; ++i)
            frames += Frame('\x81', AsText(message(i)));
        if (!player.socket.Write(frames)) return;
    }
}

Message Spam(int) { return EncodeOwnTalk("spam"); }
Message Wander(int x) { return EncodeOwnPose(At(x)); }

/// Of the messages that came from `id`, the texts of the phrases and the x of the poses.
struct Heard {
    Heard(const Messages& news, uint16_t id) {
        for (const std::string& message : news) {
            if (const auto talk = DecodePlayerTalk(AsBytes(message)); talk && talk->id == id)
                phrases.emplace_back(talk->text);
            if (const auto move = DecodePlayerPose(AsBytes(message)); move && move->id == id)
                xs.push_back(static_cast<int>(move->pose.pos[0]));
        }
    }

    std::vector<std::string> phrases;
    std::vector<int> xs;
};

/// Whether `xs` is a run of steps of one, and not empty.
testing::AssertionResult IsWhole(const std::vector<int>& xs) {
    if (xs.empty()) return testing::AssertionFailure() << "no pose arrived";
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        if (xs[i + 1] != xs[i] + 1) return testing::AssertionFailure() << "a pose went missing after x " << xs[i];
    return testing::AssertionSuccess();
}

TEST(Flood, IsPassedOnWithinItsBudgetAndCostsTheOthersNothing) {
    const struct {
        const char* what;
        Message (*message)(int i);
        Allowance allowance;
        bool fetches_news;  ///< The flood's own messages fetch the flooder's queue.
    } cases[] = {
        {"talk", Spam, kTalkAllowance, false},
        {"changing poses", Wander, kPoseAllowance, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunningServer server;
        const Player talker(server.Connect(), "ann");
        const Player flooder(server.Connect(), "eve");
        const std::array<Player, 2> readers = {Player(server.Connect(), "bob"), Player(server.Connect(), "cat")};
        for (const Player& reader : readers) reader.Sync();
        flooder.Sync();
        const uint64_t start_us = GetTime();

        std::atomic<bool> is_over = false;
        std::thread flood([&] {
            while (!is_over) Flood(flooder, 10'000, c.message);
        });
        // The readers pose and read at the pace of a game.
        std::array<Messages, 2> news;
        std::array<int, 2> last_x = {};
        std::vector<std::thread> reading;
        for (int r = 0; r < 2; ++r) {
            reading.emplace_back([&, r] {
                while (!is_over && !testing::Test::HasFailure()) {
                    for (std::string& message : readers[r].Move(At(++last_x[r]))) news[r].push_back(std::move(message));
                    THREAD_SLEEP(15);
                }
            });
        }
        // The talker says ten phrases at once, then five a second.
        std::vector<std::string> said;
        for (int i = 0; i < 20; ++i) {
            if (i >= 10) THREAD_SLEEP(200);
            said.push_back("phrase " + std::to_string(i));
            talker.Send(EncodeOwnTalk(said.back()));
        }
        talker.Sync();
        is_over = true;
        flood.join();
        for (std::thread& thread : reading) thread.join();
        const Messages flooder_news = flooder.Sync();
        const double seconds = (GetTime() - start_us) * 1e-6;

        for (int r = 0; r < 2; ++r) {
            SCOPED_TRACE(r);
            for (std::string& message : readers[r].Move(At(last_x[r]))) news[r].push_back(std::move(message));
            EXPECT_EQ(Heard(news[r], talker.id).phrases, said);
            const Heard flood_heard(news[r], flooder.id);
            const size_t flood_passed = flood_heard.phrases.size() + flood_heard.xs.size();
            EXPECT_GE(flood_passed, static_cast<size_t>(c.allowance.burst));
            EXPECT_LE(flood_passed, c.allowance.burst + seconds * 1e6 / static_cast<double>(c.allowance.interval_us));
            EXPECT_TRUE(IsWhole(Heard(news[r], readers[1 - r].id).xs));
            if (c.fetches_news) {
                EXPECT_TRUE(IsWhole(Heard(flooder_news, readers[r].id).xs)) << "to the flooder";
            }
        }
    }
}

TEST(Flood, ComingBackEarnsNoNewBurst) {
    const struct {
        const char* what;
        Message (*message)(int i);
        Allowance allowance;
    } cases[] = {
        {"talk", Spam, kTalkAllowance},
        {"changing poses", Wander, kPoseAllowance},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunningServer server;
        const Player reader(server.Connect(), "bob");
        reader.Sync();
        const uint64_t start_us = GetTime();
        for (int visit = 0; visit < 3; ++visit) {
            const Player flooder(server.Connect(), "eve");
            Flood(flooder, 2 * c.allowance.burst, c.message);
            flooder.Leave();
        }
        const double seconds = (GetTime() - start_us) * 1e-6;
        const Heard heard(reader.Move(), 1);
        EXPECT_LE(heard.phrases.size() + heard.xs.size(),
                  c.allowance.burst + seconds * 1e6 / static_cast<double>(c.allowance.interval_us));
    }
}

/// Runs `run` with standard output captured, and returns what the server logged meanwhile. The failures reported
/// while it ran are printed again once the capture has ended, since their messages went into the capture too.
std::string LogOf(auto&& run) {
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    const int reported = result.total_part_count();
    testing::internal::CaptureStdout();
    run();
    std::string log = testing::internal::GetCapturedStdout();
    for (int i = reported; i < result.total_part_count(); ++i) {
        const testing::TestPartResult& failure = result.GetTestPartResult(i);
        if (failure.failed())
            std::printf("%s:%d: failed while the log was captured\n%s\n",
                        failure.file_name() ? failure.file_name() : "?", failure.line_number(), failure.message());
    }
    return log;
}

/// The lines of `log` that stand between the phrases `from` and `to` of the player named "bob".
int LinesBetween(const std::string& log, const std::string& from, const std::string& to) {
    const size_t start = log.find("bob : " + from + "\n");
    const size_t end = log.find("bob : " + to + "\n");
    EXPECT_LT(start, end) << log.substr(0, 1000);
    if (start >= end || end == std::string::npos) return INT_MAX;
    return static_cast<int>(std::count(log.begin() + start, log.begin() + end, '\n')) - 1;
}

TEST(Flood, CostsTheLogAFewLinesASecond) {
    const struct {
        const char* what;
        int unjoined;  ///< Connections that are upgraded and never join.
        Message (*message)(int i);
        double lines, lines_a_second;
    } cases[] = {
        {"talk", 0, Spam, 20, 10},
        {"changing poses, beside connections that never join", 20, Wander, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double seconds = 0;
        const std::string log = LogOf([&] {
            const RunningServer server;
            std::deque<Player> unjoined;
            while (std::ssize(unjoined) < c.unjoined) unjoined.emplace_back(server.Connect());
            for (const Player& connection : unjoined) connection.Sync();
            const Player flooder(server.Connect(), "eve");
            const Player bob(server.Connect(), "bob");
            flooder.Sync();

            bob.Send(EncodeOwnTalk("before"));
            bob.Sync();
            const uint64_t start_us = GetTime();
            Flood(flooder, 50'000, c.message);
            flooder.Sync();
            seconds = (GetTime() - start_us) * 1e-6;
            bob.Send(EncodeOwnTalk("after"));
            bob.Sync();
        });
        // The server has written out its log.
        EXPECT_LE(LinesBetween(log, "before", "after"), c.lines + c.lines_a_second * seconds);
    }
}

/// Opens a connection from `from` that the server may close at once: no step expects an answer.
TestSocket Knock(const RunningServer& server, const char* from) {
    TestSocket socket = NewTcpSocket();
    socket.BindTo(from);
    socket.ConnectTo(server.listener.Port());
    return socket;
}

/// Ends the connection with a reset, which leaves nothing behind on this side.
void Abort(TestSocket& socket) {
    const linger now = {.l_onoff = 1, .l_linger = 0};
    setsockopt(socket.fd(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    socket.Close();
}

/// Whether a visitor from `from` joins, which it then leaves.
bool JoinsAndLeaves(const RunningServer& server, const char* from) {
    TestSocket socket = Knock(server, from);
    socket.Write(kRequest);
    const bool has_joined = socket.Read(kAnswer.size()) == kAnswer &&
                            socket.Write(Frame('\x81', Text(EncodeJoinRequest("visitor"))) + "\x88\0"s) &&
                            socket.ReadToEnd().starts_with("\x82\4j\x32");
    Abort(socket);
    return has_joined;
}

constexpr const char* kFlooder = "127.0.0.2";

/// One address's script, which runs until `is_over`.
using FloodFn = void (*)(const RunningServer& server, const std::atomic<bool>& is_over);

/// How many connections have arrived that the server has not yet taken.
int Waiting(const RunningServer& server) {
    tcp_info info{};
    socklen_t size = sizeof info;
    EXPECT_EQ(getsockopt(server.listener.fd(), IPPROTO_TCP, TCP_INFO, &info, &size), 0);
    return static_cast<int>(info.tcpi_unacked);
}

/// Connects and resets as fast as the server takes the connections, but leaves half of the system's backlog of 128 to
/// the others. Nothing else holds up a flood from this very machine: whenever the server's thread waits for a
/// processor, such a flood fills the whole backlog, and the system then drops a newcomer's connection before the server
/// sees it, which the newcomer's system tries again only a second later.
void ConnectAndClose(const RunningServer& server, const std::atomic<bool>& is_over) {
    constexpr int kMostWaiting = 64;
    while (!is_over) {
        if (Waiting(server) >= kMostWaiting) {
            THREAD_SLEEP(1);
            continue;
        }
        TestSocket socket = Knock(server, kFlooder);
        Abort(socket);
    }
}

/// Keeps sixty connections open that have sent `greeting`, and opens another for each that the server ends.
void Hold(const RunningServer& server, const std::atomic<bool>& is_over, const std::string& greeting) {
    std::list<TestSocket> held;
    while (!is_over) {
        while (held.size() < 60) {
            held.push_back(Knock(server, kFlooder));
            held.back().Write(greeting);
        }
        for (TestSocket& socket : held) {
            std::array<char, 512> answer;
            const ssize_t size = recv(socket.fd(), answer.data(), answer.size(), MSG_DONTWAIT);
            if (size == 0 || (size < 0 && errno != EAGAIN)) Abort(socket);
        }
        held.remove_if([](const TestSocket& socket) { return socket.fd() < 0; });
        THREAD_SLEEP(1);
    }
}

void SendHalfRequests(const RunningServer& server, const std::atomic<bool>& is_over) {
    Hold(server, is_over, "GET /ws/y5/ HTTP/1.1\r\n");
}

void UpgradeAndStaySilent(const RunningServer& server, const std::atomic<bool>& is_over) {
    Hold(server, is_over, kRequest);
}

void JoinAndLeave(const RunningServer& server, const std::atomic<bool>& is_over) {
    while (!is_over) JoinsAndLeaves(server, kFlooder);
}

TEST(Door, AFloodFromOneAddressKeepsNobodyElseOut) {
    constexpr int kShortJoinTimeoutMs = 1'000;
    // As with the real budget, the burst is more than the places that one address may hold.
    constexpr Allowance kFewVisits = {.interval_us = 100'000, .burst = 30};
    constexpr uint64_t kFloodUs = 2'000'000;
    constexpr uint64_t kPromptUs = 1'000'000;
    const struct {
        const char* what;
        FloodFn flood;
    } cases[] = {
        {"connect and close", ConnectAndClose},
        {"half a request", SendHalfRequests},
        {"upgrade and stay silent", UpgradeAndStaySilent},
        {"join and leave", JoinAndLeave},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t start_us = 0;
        uint64_t end_us = 0;
        const std::string log = LogOf([&] {
            const RunningServer server(kShortJoinTimeoutMs, kFewVisits);
            const Player poser(server.Connect("127.0.0.3"), "ann");
            const Player hidden(server.Connect("127.0.0.4"), "bob");
            start_us = GetTime();
            std::atomic<bool> is_over = false;
            std::thread flood(c.flood, std::cref(server), std::cref(is_over));
            std::thread posing([&] {
                for (int x = 0; !is_over && !testing::Test::HasFailure(); ++x, THREAD_SLEEP(15)) poser.Move(At(x));
            });

            // A newcomer from an address of its own every tenth of a second.
            for (int i = 0; GetTime() - start_us < kFloodUs; ++i, THREAD_SLEEP(100)) {
                const std::string from = "127.0.1." + std::to_string(i % 250 + 1);
                const uint64_t knocked_us = GetTime();
                TestSocket socket = server.Connect(from.c_str());
                const uint64_t connected_us = GetTime();
                const Player newcomer(std::move(socket), "cat");
                EXPECT_LT(GetTime() - knocked_us, kPromptUs)
                    << "newcomer " << i << ", connected after " << connected_us - knocked_us << " us";
                newcomer.Leave();
            }
            is_over = true;
            flood.join();
            posing.join();
            end_us = GetTime();

            EXPECT_TRUE(Eventually([&] { return JoinsAndLeaves(server, kFlooder); })) << "the flooder's own address";
            EXPECT_LT(GetTime() - end_us, 3 * kPromptUs);
            // Each fails if the server has ended its connection.
            poser.Move();
            hidden.Sync();
            EXPECT_TRUE(Eventually([&] { return SlotsTaken() == 2; }));
        });
        // Each connection that gets in costs the log six lines at the most: its own four, and one from each of the
        // two places that pass over it while it has not joined.
        const double seconds = (end_us - start_us) * 1e-6;
        const double visits = 2 * kFewVisits.burst + seconds * 1e6 / kFewVisits.interval_us + seconds * 10 + 10;
        EXPECT_LE(std::ranges::count(log, '\n'), 6 * visits) << log.substr(0, 2000);
    }
}

TEST(Door, AHouseholdThatDropsAndComesBackGetsInAtOnceAndAPartyItsPlaces) {
    const RunningServer server(kJoinTimeoutMs, kVisitAllowance);
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        std::deque<Player> household;
        for (int i = 0; i < 20; ++i) household.emplace_back(server.Connect("127.0.0.2"), "ann");
        for (const Player& player : household) player.Leave();
        EXPECT_TRUE(Eventually([] { return SlotsTaken() == 0; }));
    }

    // Of a party of 30 that come together and wait before joining, 25 get a place at once; the others are closed.
    std::vector<TestSocket> party;
    for (int i = 0; i < 30; ++i) {
        party.push_back(Knock(server, "127.0.0.3"));
        static_cast<void>(party.back().Write(kRequest));  // Those turned away may be closed before it arrives.
    }
    EXPECT_EQ(
        std::ranges::count_if(party, [](const TestSocket& guest) { return guest.Read(kAnswer.size()) == kAnswer; }),
        kMaxPlacesPerAddress);
    EXPECT_EQ(Player(server.Connect("127.0.0.4"), "bob").id, kMaxPlacesPerAddress);
}

TEST(Door, KeepsEachAddressToItsBudgetAndWhenFullForgetsWhatIsOwedLeast) {
    constexpr uint64_t kStartUs = 3'600'000'000;
    constexpr uint64_t kSecondUs = 1'000'000;
    constexpr uint32_t kFlooderAddress = 0x7F000002;
    Door door{.allowance = kVisitAllowance};
    // The table fills up: the flooder spends its burst, and as many others as there is room for come once each.
    for (int i = 0; i < kVisitAllowance.burst; ++i) EXPECT_TRUE(LetIn(door, kFlooderAddress, kStartUs));
    for (uint32_t address = 1; address < kDoorAddresses; ++address)
        EXPECT_TRUE(LetIn(door, kFlooderAddress + address, kStartUs)) << address;
    // Then twice as many addresses as there is room for: each takes an entry that owes one interval, never the
    // flooder's, which owes twenty.
    for (uint32_t address = 1; address <= 2 * kDoorAddresses; ++address)
        EXPECT_TRUE(LetIn(door, 0x0A000000 + address, kStartUs)) << address;

    const struct {
        const char* what;
        uint32_t address;
        uint64_t after_us;
        bool is_let_in;
    } steps[] = {
        {"the flooder beyond its burst", kFlooderAddress, 0, false},
        {"a newcomer while every entry is owed", 1, kSecondUs, true},
        {"the flooder, whose entry owes most and is kept", kFlooderAddress, kSecondUs, false},
        {"one of the others, whose entry the newcomer took", kFlooderAddress + 1, 2 * kSecondUs, true},
        {"the newcomer, once entries are made up", 1, 2 * kSecondUs, true},
        {"the flooder, at its steady rate", kFlooderAddress, 2 * kSecondUs, true},
        {"but no faster: its entry was not forgotten", kFlooderAddress, 2 * kSecondUs, false},
        {"the newcomer again: it has its own entry now", 1, 2 * kSecondUs, true},
        {"the flooder after 40 s of silence", kFlooderAddress, 42 * kSecondUs, true},
    };
    for (const auto& step : steps)
        EXPECT_EQ(LetIn(door, step.address, kStartUs + step.after_us), step.is_let_in) << step.what;
}

TEST(Log, KeepsTheOrderAndCountsWhatDidNotFit) {
    LogQueue queue{.capacity = 12};
    std::string batch = "left over";
    EXPECT_EQ(TakeLines(queue, batch), 0);
    EXPECT_EQ(batch, "");

    for (const char* line : {"one\n", "two\n", "three\n", "4\n", "five\n"}) PushLine(queue, line);
    EXPECT_EQ(TakeLines(queue, batch), 3)
        << "a short line after a lost one is lost too, or the lines would change places";
    EXPECT_EQ(batch, "one\ntwo\n");
    PushLine(queue, "six\n");
    EXPECT_EQ(TakeLines(queue, batch), 0);
    EXPECT_EQ(batch, "six\n");
}

/// Makes standard output a full pipe, which nobody reads until StartReading.
struct StalledOutput {
    StalledOutput() {
        int ends[2];
        ASSERT(pipe2(ends, O_CLOEXEC) == 0);
        reader = ends[0];
        filling = std::string(std::max(fcntl(ends[1], F_SETPIPE_SZ, 4096), 1), '.');
        ASSERT(write(ends[1], filling.data(), filling.size()) == std::ssize(filling));
        std::fflush(stdout);
        dup2(ends[1], STDOUT_FILENO);
        close(ends[1]);
    }

    /// Does so after a while in any case, since a failure prints to the pipe.
    void StartReading() {
        thread = std::thread([this] {
            static_cast<void>(Eventually([this] { return may_read.load(); }));
            std::array<char, 4096> chunk;
            for (ssize_t size; (size = read(reader, chunk.data(), chunk.size())) > 0;) text.append(chunk.data(), size);
        });
    }

    /// Gives standard output back, and returns all that came through the pipe after the filling.
    std::string Restore() {
        may_read = true;
        dup2(saved, STDOUT_FILENO);
        close(saved);
        thread.join();
        close(reader);
        EXPECT_TRUE(text.starts_with(filling));
        return text.substr(std::min(text.size(), filling.size()));
    }

    int saved = dup(STDOUT_FILENO);
    int reader = -1;
    std::string filling;
    std::atomic<bool> may_read = false;
    std::string text;
    std::thread thread;
};

TEST(Log, AnUnreadOutputHoldsUpNobody) {
    StalledOutput output;
    output.StartReading();
    std::vector<std::string> said;
    {
        const RunningServer server;
        const Player ann(server.Connect("127.0.0.2"), "ann");
        const Player bob(server.Connect("127.0.0.3"), "bob");
        ann.Sync();
        for (int i = 0; i < 15; ++i) {
            if (i >= 10) THREAD_SLEEP(200);
            said.push_back("phrase " + std::to_string(i));
            ann.Send(EncodeOwnTalk(said.back()));
        }
        std::vector<std::string> heard;
        const bool has_heard_all = Eventually([&] {
            for (std::string& phrase : Heard(bob.Move(), ann.id).phrases) heard.push_back(std::move(phrase));
            return heard.size() >= said.size();
        });
        const Player cat(server.Connect("127.0.0.4"), "cat");
        output.may_read = true;
        EXPECT_TRUE(has_heard_all);
        EXPECT_EQ(heard, said);
        EXPECT_EQ(cat.id, 2);
    }
    const std::string log = output.Restore();

    size_t at = 0;
    for (const std::string& phrase : said) {
        at = log.find("ann : " + phrase + "\n", at);
        EXPECT_NE(at, std::string::npos) << phrase << " in order";
    }
    EXPECT_NE(log.find("cat joined with ID:2\n"), std::string::npos) << log;
}

TEST(Log, AServerStopsInTimeThoughNobodyReadsItsOutput) {
    StalledOutput output;
    const uint64_t start_us = GetTime();
    {
        const RunningServer server;
        const Player ann(server.Connect(), "ann");
    }
    const uint64_t stop_us = GetTime() - start_us;
    output.StartReading();
    output.Restore();
    EXPECT_LT(stop_us, (kLogFlushMs + 2'000) * kUsPerMs);
}

TEST(Log, ALineLoggedJustBeforeAnAssertionFailsIsWritten) {
    const auto fail = [] {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        StartLog();
        Log("first");
        THREAD_SLEEP(2);  // The writer has taken the first line, and lets the next ones gather.
        Log("last words");
        ASSERT(1 + 1 == 3);
    };
    EXPECT_DEATH(fail(), "first\nlast words\n.*assertion failed: 1 \\+ 1 == 3");
}

/// The server in this process: two players leave 2 ms apart, and 3 ms after a third has been told of both and their
/// lines have been logged, the process is sent `number`, which should end it. `ignored` is sent first, to a server
/// that ignored it from the start and should play on. The log goes to `output`, or else to a pipe that nobody reads.
void StopJustAfterTwoExits(int output, int ignored, int number) {
    if (output >= 0)
        dup2(output, STDOUT_FILENO);
    else
        new StalledOutput;  // For as long as the process lives.
    if (ignored) std::signal(ignored, SIG_IGN);
    SetUpStandardFilesAndSignals();
    const RunningServer server;
    const Player watcher(server.Connect("127.0.0.2"), "ann");
    const Player bob(server.Connect("127.0.0.3"), "bob");
    const Player cat(server.Connect("127.0.0.4"), "cat");
    if (ignored) {
        kill(getpid(), ignored);
        THREAD_SLEEP(50);
    }
    bob.Leave();
    THREAD_SLEEP(2);
    cat.Leave();
    Messages news;
    const auto has_left = [&](const Player& player) {
        return std::ranges::count(news, Text(EncodePlayerExit(player.id))) == 1;
    };
    ASSERT(Eventually([&] {
        for (std::string& message : watcher.Move()) news.push_back(std::move(message));
        return has_left(bob) && has_left(cat) && INTERLOCKED_READ(&PlayerCon::unreleased) == 1;
    }));
    THREAD_SLEEP(3);
    kill(getpid(), number);
    THREAD_SLEEP(kLogFlushMs + 5'000);  // Then the death test fails: the process is still there.
}

std::string ReadAll(int file) {
    std::string text;
    std::array<char, 4096> chunk;
    lseek(file, 0, SEEK_SET);
    for (ssize_t size; (size = read(file, chunk.data(), chunk.size())) > 0;) text.append(chunk.data(), size);
    return text;
}

TEST(Log, AServerStoppedBySignalWritesEveryLineFirstAndEndsByIt) {
    const struct {
        const char* what;
        int ignored;
        int number;
        bool is_read;
    } cases[] = {
        {"Ctrl+C", 0, SIGINT, true},
        {"a service manager", 0, SIGTERM, true},
        {"a terminal that closed", 0, SIGHUP, true},
        {"a terminal that closed under nohup, then a service manager", SIGHUP, SIGTERM, true},
        {"Ctrl+C, though nobody reads the output", 0, SIGINT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* file = std::tmpfile();
        ASSERT(file);
        const uint64_t start_us = GetTime();
        EXPECT_EXIT(StopJustAfterTwoExits(c.is_read ? fileno(file) : -1, c.ignored, c.number),
                    testing::KilledBySignal(c.number), "");
        EXPECT_LT(GetTime() - start_us, (kLogFlushMs + 2'000) * kUsPerMs);
        const std::string log = ReadAll(fileno(file));
        for (const char* line : {"bob joined with ID:1\n", "DISCONNECTED ID: 1\n", "DISCONNECTED ID: 2\n"})
            EXPECT_EQ(log.find(line) != std::string::npos, c.is_read) << line << " in " << log;
        std::fclose(file);
    }
}

/// A server that is sent SIGTERM while it is starting, once the signal has begun to write out the lines logged so far
/// into an output that takes them slowly, and then starts its log.
void StopWhileStarting() {
    int ends[2];
    ASSERT(pipe2(ends, O_CLOEXEC) == 0);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    SetUpStandardFilesAndSignals();
    for (int i = 0; i < 40; ++i) Log("%0200d", i);  // More than the pipe holds.
    kill(getpid(), SIGTERM);
    int waiting = 0;
    ASSERT(Eventually([&] { return ioctl(ends[0], FIONREAD, &waiting) == 0 && waiting > 0; }));
    StartLog();
    std::thread([reader = ends[0]] {
        std::array<char, 4096> chunk;
        while (read(reader, chunk.data(), chunk.size()) > 0) continue;
    }).detach();
    THREAD_SLEEP(kLogFlushMs + 5'000);  // Then the death test fails: the process is still there.
}

TEST(Log, AServerStoppedWhileStartingEndsByTheSignal) {
    EXPECT_EXIT(StopWhileStarting(), testing::KilledBySignal(SIGTERM), "");
}

/// A server started with its standard input and output closed, whose first line of the log has been written, is sent
/// SIGTERM.
void StopWithoutStandardFiles() {
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    SetUpStandardFilesAndSignals();
    StartLog();
    Log("SERVER awaits connections");
    StopLog();
    kill(getpid(), SIGTERM);
    THREAD_SLEEP(kLogFlushMs + 5'000);  // Then the death test fails: the process is still there.
}

TEST(Log, AServerWithoutStandardOutputStillEndsBySignal) {
    EXPECT_EXIT(StopWithoutStandardFiles(), testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
