// What the server lets its players and their addresses do, and how much it holds for them, each with its reason. The
// operator's table of them, with what each costs, is in docs/operating.md.
#pragma once

#include <cstddef>
#include <cstdint>

// Places

/// The places of the server, which the answer to every join tells the client: each one costs a thread and a queue.
constexpr int kMaxPlayers = 50;
/// The places that the connections from one IPv4 address may hold at once, whether they join or not: room for a
/// household or a LAN party, and never so many that one address keeps everybody else out. A connection beyond it is
/// closed at once, like the 51st.
constexpr int kMaxPlacesPerAddress = kMaxPlayers / 2;
/// How long a connection may hold a slot before it has finished its handshake and joined: room for both over a slow
/// link.
constexpr int kJoinTimeoutMs = 10'000;
/// The connections that the system has set up and the accept loop has not yet taken, which the system caps at
/// net.core.somaxconn: room for every place of a full server to be asked for at once, twice over. When more come faster
/// than the loop takes them, the system drops those beyond it, whose systems try again a second later.
constexpr int kBacklog = 128;

// Allowances

/// What an honest player never exceeds, with a margin, of one kind of message, or what the players behind one address
/// never exceed of new connections. A Budget (server/internal/budget.h) spends it.
struct Allowance {
    uint64_t interval_us;  ///< The steady rate: one in each.
    int burst;             ///< How many may come at once after a silence.
};

/// A person taps a phrase key about five times a second at the most, and a client that stalls for a second or two may
/// send what was said meanwhile at once; this allows twice both. It also bounds what one talker puts into another
/// player's queue between two of that player's poses, which empty it: at most the burst, plus one for each interval
/// between the poses.
constexpr Allowance kTalkAllowance = {.interval_us = 100'000, .burst = 20};

/// A client sends a pose in each frame in which its physics took a step, and the steps lie 15 ms apart on its clock:
/// in any stretch of time it sends at most one pose for each 15 ms of it, plus one. 10 ms is one and a half times
/// that rate. The burst of 200 holds three seconds of such poses, which a client whose packets were held up on the
/// way delivers at once. So between two poses of another player 15 ms apart, which empty its queue, one flooder puts
/// at most 201 poses into it and each of the 48 others at most two: well below kPoseQueueLimit.
constexpr Allowance kPoseAllowance = {.interval_us = 10'000, .burst = 200};

/// New connections from one IPv4 address. A connection beyond its address's budget is closed at once, like the 51st,
/// without an answer, a thread or a line of the log. The game's client tries to connect once and then plays alone, so
/// the burst lets a household or a LAN party of 20 behind one address join, drop and come back at once, and do so
/// again: 60 connections together. Two minutes of silence earn it back whole.
///
/// What those connections hold is bounded apart from this, by kMaxPlacesPerAddress. The budget bounds how often an
/// address comes and goes. A client that joins and leaves in a loop gets in 60 times at once and then once every 2 s:
/// up to six lines of the log each time (its own four, and one from each of the two places that pass over a
/// connection that has not joined) and a join and an exit in every other player's queue, so a player whose client has
/// stopped posing reaches kQueueLimit only after more than an hour ((5,000 - 120) / 1 a second). A newcomer from that
/// address gets in at most 2 s after the loop stops.
constexpr Allowance kVisitAllowance = {.interval_us = 2'000'000, .burst = 60};
/// The addresses whose budgets of new connections the accept loop keeps, some 48 KB (server/internal/door.h says what
/// happens when all of them are owed).
constexpr int kDoorAddresses = 4096;

// Queues

/// A player with this many messages waiting misses further poses, which a later one makes up for. It bounds what a
/// client that stops posing pins in memory, poses being most of what is relayed.
constexpr int kPoseQueueLimit = 500;
/// Nothing makes up for a join, a phrase or an exit, so a player with this many waiting is disconnected instead.
constexpr int kQueueLimit = 5000;
/// Of lines of the log waiting for the output: some 900 of the longest lines, which are phrases of 255 bytes, so over
/// three seconds of 50 players who talk as fast as people tap; of lines of a usual length, ten times as many.
constexpr size_t kLogQueueBytes = 256 * 1024;
/// How long a server that stops waits for standard output to take the last lines of the log, so that it never hangs
/// for a reader that has gone.
constexpr int kLogFlushMs = 2'000;
