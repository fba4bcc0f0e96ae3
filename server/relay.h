// The relay server. It accepts up to kMaxPlayers WebSocket connections, gives each a thread, and passes every player's
// join, poses, talk and exit on to the others. It checks the messages' layout and simulates nothing.
//
// What the others did waits in a queue and goes out, in one write, when the player's own next pose arrives. So a
// client gets news at the rate at which it plays, and one that stops reading holds up nobody but itself: it first
// misses poses, and in the end it is disconnected.
//
// The player slots are static, so a process runs one server at a time. The log goes to standard output
// (server/internal/log.h), the limits of it all are in server/limits.h, and the process's standard files and stop
// signals are set up by server/process.h.
#pragma once

#include "server/limits.h"

/// Serves on `port` until accepting fails for good, and returns 0; or 1, after a message, when it cannot listen.
int ServerLoop(const char* port);

// The two halves of ServerLoop, for a caller that lets the system pick the port ("0") or wants to stop the server

/// A socket that listens on `port` of every IPv4 address, or -1 after a message.
int Listen(const char* port);
/// Serves until accepting fails for good, which another thread brings about with TCP_SHUTDOWN(listener). Then it
/// disconnects the players, waits for their threads and writes out the log, for kLogFlushMs at the most. The listener
/// stays open.
void ServePlayers(int listener, int join_timeout_ms = kJoinTimeoutMs, const Allowance& visits = kVisitAllowance);
