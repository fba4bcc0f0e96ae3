// The relay server. It accepts up to kMaxPlayers WebSocket connections, gives each a thread, and passes every player's
// join, poses, talk and exit on to the others. It checks the messages' layout and simulates nothing.
//
// What the others did waits in a queue and goes out, in one write, when the player's own next pose arrives. So a
// client gets news at the rate at which it plays, and one that stops reading holds up nobody but itself: it first
// misses poses, and in the end it is disconnected.
//
// The player slots are static, so a process runs one server at a time. The log goes to standard output.
#pragma once

#include <cstdint>

constexpr int kMaxPlayers = 50;
/// How long a connection may hold a slot before it has finished its handshake and joined.
constexpr int kJoinTimeoutMs = 10'000;

/// What an honest player never exceeds, with a margin, of one kind of message, or what honest players together never
/// exceed of new connections.
struct Allowance {
    uint64_t interval_us;  ///< The steady rate: one in each.
    int burst;             ///< How many may come at once after a silence.
};

/// New connections, one budget for the whole server. The burst of 50 lets a whole server's players come back at once
/// after a restart; after that, ten a second refill it within five seconds, where an honest player comes once a game.
/// A client that joins and leaves in a loop gets in at most ten times a second: 40 lines a second in the log, and a
/// join and an exit, 20 messages a second, in every other player's queue. A player whose client stops posing, say
/// behind a hidden window, then reaches the 5,000 queued messages that end a connection only after some four minutes
/// ((5,000 - 100 of the burst) / 20 a second), where it used to take about a second. Connections beyond the budget
/// are not refused: they wait in the listen backlog in the order they came, honest newcomers among them, a tenth of
/// a second for each one ahead, and their time to join starts once they are taken.
constexpr Allowance kVisitAllowance = {.interval_us = 100'000, .burst = 50};

/// Serves on `port` until accepting fails for good, and returns 0; or 1, after a message, when it cannot listen.
int ServerLoop(const char* port);

// The two halves of ServerLoop, for a caller that lets the system pick the port ("0") or wants to stop the server

/// A socket that listens on `port` of every IPv4 address, or -1 after a message.
int Listen(const char* port);
/// Serves until accepting fails for good, which another thread brings about with TCP_SHUTDOWN(listener). Then it
/// disconnects the players and waits for their threads. The listener stays open.
void ServePlayers(int listener, int join_timeout_ms = kJoinTimeoutMs, const Allowance& visits = kVisitAllowance);
