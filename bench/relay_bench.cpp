// The relay under a full server's load: 50 players on loopback, each from an address of its own, sending a new pose
// every 15 ms, a lag probe every 100 ms and a phrase every 200 ms, as fast as a person taps. The yardstick is the floor
// that the system sets: a server with the same threads and sockets that answers each pose with one write of the same
// size, and keeps neither state nor locks.
//
// Each round runs a server in a process of its own, so that its processor time stands apart from the load's.
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>

#include "base/assertion.h"
#include "base/clock.h"
#include "base/messages.h"
#include "bench/measure.h"
#include "net/network.h"
#include "server/internal/handshake.h"
#include "server/relay.h"

namespace {

constexpr int kRounds = 7;
constexpr int kPosesPerPlayer = 200;  ///< Three seconds a round.
constexpr int kPhrasesPerPlayer = 15;
constexpr long kPoseIntervalUs = 15'000;
constexpr long kProbeIntervalUs = 100'000;
constexpr long kPhraseIntervalUs = 200'000;
constexpr int kMessagesPerRound = (kPosesPerPlayer + kPhrasesPerPlayer) * kMaxPlayers * (kMaxPlayers - 1);
constexpr int kBufferSize = 4096;

constexpr double kGoalCpuCost = 1.7;
constexpr double kGoalLagCost = 5;

void Send(int sock, const Message& message) { ASSERT(WS_WRITE(sock, message.data(), message.size(), 0, kWsText) > 0); }

/// Each phrase comes back as many times as there are others, with the next answer to a pose.
void ServeFloorConnection(int sock) {
    TCP_TUNE(sock);
    ASSERT(AcceptUpgrade(sock));
    ByteWriter poses;
    ByteWriter phrases;
    for (int other = 1; other < kMaxPlayers; ++other) {
        WS_APPEND(poses, EncodePlayerPose({}), kWsBinary);
        WS_APPEND(phrases, EncodePlayerTalk({.text = "10"}), kWsBinary);
    }

    constexpr int kHeaderSize = 2;
    std::array<uint8_t, kBufferSize> received;
    ByteWriter news;
    for (int size; (size = TCP_READ_SOME(sock, received.data(), kBufferSize)) > 0;) {
        for (uint8_t* frame = received.data(); frame < &received[size]; frame += kHeaderSize + frame[1]) {
            uint8_t& type = frame[kHeaderSize];
            if (type == static_cast<uint8_t>(MessageType::kOwnTalk)) {
                news.insert(news.end(), phrases.begin(), phrases.end());
            } else if (type == static_cast<uint8_t>(MessageType::kOwnPose)) {
                news.insert(news.end(), poses.begin(), poses.end());
                TCP_WRITE(sock, news.data(), news.size());
                news.clear();
            } else if (type == static_cast<uint8_t>(MessageType::kLagProbe)) {
                type = static_cast<uint8_t>(MessageType::kLagAnswer);
                TCP_WRITE(sock, frame, kHeaderSize + frame[1]);
            }
        }
    }
}

void ServeFloor(int listener) {
    std::vector<std::jthread> threads;
    ASSERT(fcntl(listener, F_SETFL, 0) == 0);
    while (threads.size() < kMaxPlayers) threads.emplace_back(ServeFloorConnection, accept(listener, nullptr, nullptr));
}

void ServeRelay(int listener) { ServePlayers(listener); }

/// A server in a child process, with its log thrown away.
struct ServerProcess {
    explicit ServerProcess(void (*serve)(int listener)) {
        const int listener = Listen("0");
        socklen_t size = sizeof address;
        ASSERT(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::fflush(stdout);
        pid = fork();
        ASSERT(pid >= 0);
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            ASSERT(std::freopen("/dev/null", "w", stdout));
            serve(listener);
            _exit(0);
        }
        TCP_CLOSE(listener);
    }
    ~ServerProcess() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    double CpuSeconds() const {
        clockid_t clock;
        ASSERT(clock_getcpuclockid(pid, &clock) == 0);
        return ::CpuSeconds(clock);
    }

    sockaddr_in address;
    pid_t pid;
};

/// One player of the load. Its poses carry their serial number as their x.
struct Player {
    ~Player() { TCP_CLOSE(reader.sock); }

    /// From an address of its own, 127.0.1.`number`, as players on the internet come.
    void Join(const sockaddr_in& address, int number) {
        const sockaddr_in source{.sin_family = AF_INET, .sin_addr = {.s_addr = htonl(0x7F000100 + number)}};
        ASSERT(bind(reader.sock, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0);
        constexpr std::string_view kRequest =
            "GET /ws/y5/ HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: x\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n";
        const HttpHeaderFn ignore_line = [](const char*, const char*, void*) { return 0; };
        ASSERT(connect(reader.sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        TCP_TUNE(reader.sock);
        TCP_WRITE(reader.sock, AsBytes(kRequest).data(), kRequest.size());
        ASSERT(HTTP_READ(reader.sock, ignore_line, nullptr, nullptr) == 0);
        Send(reader.sock, EncodeJoinRequest("load"));
        Sync();
    }

    void SendPose() { Send(reader.sock, EncodeOwnPose({.pos = {static_cast<float>(poses_sent), 0, 0}})); }

    void SendProbe() {
        ++probes_sent;
        Send(reader.sock, EncodeLagProbe(GetTime()));
    }

    void Say() { Send(reader.sock, EncodeOwnTalk(std::to_string(++phrases_said))); }

    /// Waits for a message, and handles it and all that came with it.
    void Receive() {
        do {
            std::array<uint8_t, kBufferSize> buffer;
            const int size = WS_READ(reader, buffer.data(), kBufferSize, nullptr);
            ASSERT(size > 0);
            const auto message = std::span(buffer).first(size);
            if (const auto move = DecodePlayerPose(message)) {
                if (move->pose.pos[0] == ++poses_seen.at(move->id)) ++poses_in_order;
            } else if (const auto talk = DecodePlayerTalk(message)) {
                if (talk->text == std::to_string(++phrases_heard.at(talk->id))) ++phrases_in_order;
            } else if (const auto stamp_us = DecodeLagAnswer(message)) {
                lags.push_back(((GetTime() - *stamp_us) & kLagStampMask) * 1e-6);
            }
        } while (!reader.unread.empty());
    }

    /// Waits until the server has dealt with all that was sent. The probe that this takes is not counted.
    void Sync() {
        SendProbe();
        while (std::ssize(lags) < probes_sent) Receive();
        lags.pop_back();
        --probes_sent;
    }

    std::array<uint8_t, kBufferSize> read_ahead;
    WebSocketReader reader{.sock = socket(AF_INET, SOCK_STREAM, 0), .read_ahead = read_ahead};
    int poses_sent = 0;
    int probes_sent = 0;
    int phrases_said = 0;
    std::array<int, kMaxPlayers> poses_seen{};  ///< By sender.
    std::array<int, kMaxPlayers> phrases_heard{};
    int poses_in_order = 0;
    int phrases_in_order = 0;
    std::vector<double> lags;  ///< In seconds.
};

/// Gives the players their turns one after the other, so that each has one every `interval_us`.
struct Turns {
    explicit Turns(long interval_us) {
        const timespec tick{.tv_nsec = interval_us * 1000 / kMaxPlayers};
        const itimerspec ticks{.it_interval = tick, .it_value = tick};
        ASSERT(timerfd_settime(timer, 0, &ticks, nullptr) == 0);
    }
    ~Turns() { close(timer); }

    void PlayThoseDue(std::span<Player> players, auto&& play) {
        uint64_t due = 0;
        ASSERT(read(timer, &due, sizeof due) == sizeof due);
        // Catching up on a long stall in one burst would be another load, and one that overflows the queues.
        for (due = std::min<uint64_t>(due, kMaxPlayers); due > 0; --due) play(players[played++ % kMaxPlayers]);
    }

    int timer = timerfd_create(CLOCK_MONOTONIC, 0);
    int played = 0;
};

void PlayLoad(std::span<Player> players) {
    constexpr uint32_t kPoseTurn = kMaxPlayers;
    constexpr uint32_t kProbeTurn = kMaxPlayers + 1;
    constexpr uint32_t kPhraseTurn = kMaxPlayers + 2;
    const int events = epoll_create1(0);
    const auto watch = [&](int fd, uint32_t source) {
        epoll_event event{.events = EPOLLIN, .data = {.u32 = source}};
        ASSERT(epoll_ctl(events, EPOLL_CTL_ADD, fd, &event) == 0);
    };
    Turns poses(kPoseIntervalUs);
    Turns probes(kProbeIntervalUs);
    Turns phrases(kPhraseIntervalUs);
    watch(poses.timer, kPoseTurn);
    watch(probes.timer, kProbeTurn);
    watch(phrases.timer, kPhraseTurn);
    for (uint32_t id = 0; id < kMaxPlayers; ++id) watch(players[id].reader.sock, id);

    const auto move = [](Player& player) {
        if (player.poses_sent == kPosesPerPlayer) return;
        ++player.poses_sent;
        player.SendPose();
    };
    const auto say = [](Player& player) {
        if (player.phrases_said < kPhrasesPerPlayer) player.Say();
    };
    while (players.back().poses_sent < kPosesPerPlayer || players.back().phrases_said < kPhrasesPerPlayer) {
        epoll_event event;
        if (epoll_wait(events, &event, 1, -1) != 1) continue;
        switch (event.data.u32) {
            case kPoseTurn: poses.PlayThoseDue(players, move); break;
            case kProbeTurn: probes.PlayThoseDue(players, [](Player& player) { player.SendProbe(); }); break;
            case kPhraseTurn: phrases.PlayThoseDue(players, say); break;
            default: players[event.data.u32].Receive();
        }
    }
    close(events);
}

/// Fetches what still waits in the queues, by repeating each player's last pose.
void Settle(std::span<Player> players) {
    for (Player& player : players) player.Sync();
    for (Player& player : players) {
        player.SendPose();
        player.Sync();
    }
}

/// One entry for each round, in seconds.
struct Figures {
    std::vector<double> cpu_per_1000_messages;
    std::vector<double> lag_p99;
    int poses_in_order = 0;
    int phrases_in_order = 0;
};

void RunRound(void (*serve)(int listener), Figures& figures) {
    const ServerProcess server(serve);
    std::vector<Player> players(kMaxPlayers);
    for (int number = 1; Player & player : players) player.Join(server.address, number++);

    const double cpu_before = server.CpuSeconds();
    PlayLoad(players);
    figures.cpu_per_1000_messages.push_back((server.CpuSeconds() - cpu_before) * 1000 / kMessagesPerRound);
    Settle(players);

    std::vector<double> lags;
    for (const Player& player : players) {
        lags.insert(lags.end(), player.lags.begin(), player.lags.end());
        figures.poses_in_order += player.poses_in_order;
        figures.phrases_in_order += player.phrases_in_order;
    }
    std::sort(lags.begin(), lags.end());
    figures.lag_p99.push_back(lags[lags.size() * 99 / 100]);
}

/// Reports the medians, and below them each round's own ratio, which shows how much the machine disturbed the run.
bool Report(const char* name, const std::vector<double>& ours, const std::vector<double>& floor, double goal) {
    const bool met = ReportCost(name, {.ours = Median(ours), .yardstick = Median(floor)}, "bare sockets", goal);
    std::printf("    by round:");
    for (int round = 0; round < kRounds; ++round) std::printf(" %.2f", ours[round] / floor[round]);
    std::printf("\n");
    return met;
}

}  // namespace

int main() {
    Figures ours;
    Figures floor;
    for (int round = 0; round < kRounds; ++round) {
        RunRound(ServeRelay, ours);
        RunRound(ServeFloor, floor);
    }
    const int poses = kRounds * kPosesPerPlayer * kMaxPlayers * (kMaxPlayers - 1);
    const int phrases = kRounds * kPhrasesPerPlayer * kMaxPlayers * (kMaxPlayers - 1);
    std::printf("relay: %d of %d poses and %d of %d phrases arrived, in order\n", ours.poses_in_order, poses,
                ours.phrases_in_order, phrases);
    const bool is_cheap =
        Report("relay: CPU per 1,000 messages", ours.cpu_per_1000_messages, floor.cpu_per_1000_messages, kGoalCpuCost);
    const bool is_prompt = Report("relay: 99th percentile of the lag", ours.lag_p99, floor.lag_p99, kGoalLagCost);
    const bool is_whole = ours.poses_in_order == poses && ours.phrases_in_order == phrases;
    return is_whole && is_cheap && is_prompt ? 0 : 1;
}
