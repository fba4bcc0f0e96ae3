// The relay server. It accepts up to kMaxPlayers WebSocket connections, gives each a thread, and passes every player's
// join, poses, talk and exit on to the others. It checks the messages' layout and simulates nothing.
//
// What the others did waits in a queue and goes out, in one write, when the player's own next pose arrives. So a
// client gets news at the rate at which it plays, and one that stops reading holds up nobody but itself: it first
// misses poses, and in the end it is disconnected.
//
// The player slots are static, so a process runs one server at a time. The log goes to standard output, through a
// queue that a thread of its own writes out, so that nobody waits for the log's reader (server/internal/log.h).
#pragma once

#include <cstdint>

constexpr int kMaxPlayers = 50;
/// The places that the connections from one IPv4 address may hold at once, whether they join or not: room for a
/// household or a LAN party, and never so many that one address keeps everybody else out. A connection beyond it is
/// closed at once, like the 51st.
constexpr int kMaxPlacesPerAddress = kMaxPlayers / 2;
/// How long a connection may hold a slot before it has finished its handshake and joined.
constexpr int kJoinTimeoutMs = 10'000;

/// What an honest player never exceeds, with a margin, of one kind of message, or what the players behind one address
/// never exceed of new connections.
struct Allowance {
    uint64_t interval_us;  ///< The steady rate: one in each.
    int burst;             ///< How many may come at once after a silence.
};

/// New connections from one IPv4 address. A connection beyond its address's budget is closed at once, like the 51st,
/// without an answer, a thread or a line of the log. The game's client tries to connect once and then plays alone, so
/// the burst lets a household or a LAN party of 20 behind one address join, drop and come back at once, and do so
/// again: 60 connections together. Two minutes of silence earn it back whole.
///
/// What those connections hold is bounded apart from this, by counting them: joined or not, one address holds
/// kMaxPlacesPerAddress places at the most. The budget bounds how often an address comes and goes. A client that joins
/// and leaves in a loop gets in 60 times at once and then once every 2 s: up to six lines of the log each time (its
/// own four, and one from each of the two places that pass over a connection that has not joined) and a join and an
/// exit in every other player's queue, so a player whose client has stopped posing reaches the 5,000 queued messages
/// that end a connection only after more than an hour ((5,000 - 120) / 1 a second). A newcomer from that address gets
/// in at most 2 s after the loop stops.
constexpr Allowance kVisitAllowance = {.interval_us = 2'000'000, .burst = 60};

/// Serves on `port` until accepting fails for good, and returns 0; or 1, after a message, when it cannot listen.
int ServerLoop(const char* port);

// The two halves of ServerLoop, for a caller that lets the system pick the port ("0") or wants to stop the server

/// A socket that listens on `port` of every IPv4 address, or -1 after a message.
int Listen(const char* port);
/// Serves until accepting fails for good, which another thread brings about with TCP_SHUTDOWN(listener). Then it
/// disconnects the players, waits for their threads and writes out the log, for kLogFlushMs at the most. The listener
/// stays open.
void ServePlayers(int listener, int join_timeout_ms = kJoinTimeoutMs, const Allowance& visits = kVisitAllowance);
