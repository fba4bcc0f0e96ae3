// The client's connection to a server. It stands behind the global `server` and defines the hooks Server::Send,
// Server::Proc() and Server::Log.
//
//     const ServerAddress address = ParseServerAddress(url);
//     GameServer* connection = JoinServer(address);          // Null when playing alone.
//     ... load the map ...
//     if (connection && !StartReceiving(connection)) ...     // From here on `server` is set.
//     ... each frame: if (server) server->Proc(); ...
//     Disconnect();
//
// A thread of its own receives the server's messages and queues them for Server::Proc(), and another sends what
// Server::Send hands it, so that the main thread, for which everything declared here is, never waits for the network
// once it has joined. A link that is slow or down for a while only holds messages up. The system holds no more than
// a few KB that it has not put on the way (internal/game_server.h, kUnsentLimit); the rest waits here: poses in one
// slot, where each replaces the last, and everything else in order. Each message goes out whole. Only when the system
// gives the server up (net/network.h, TCP_TUNE) do Server::Proc() or Server::Send drop the connection: `server`
// becomes null and the game goes on alone.
#pragma once

#include <string>
#include <string_view>

#include "base/messages.h"

struct GameServer;

/// How long a server has to accept the connection, upgrade it and answer the join, all together.
constexpr int kConnectTimeoutMs = 10'000;

struct ServerAddress {
    std::string name = "player";  ///< The player's, not yet cut to any length.
    std::string host;             ///< Empty when there is no server to join.
    std::string port = kServerPort;
    std::string path;  ///< Without its leading slash.
};

/// Splits `[name@]host[:port][/path]`. An address without a host gives the defaults, the name's included.
ServerAddress ParseServerAddress(std::string_view url);

/// Connects, upgrades to WebSocket and joins as `name`, telling the steps on standard output. Null on any failure.
/// The result must be passed to StartReceiving.
GameServer* Connect(const char* host, const char* port, const char* path, const char* name,
                    int timeout_ms = kConnectTimeoutMs);

/// Connect for an address that has a host, and a line for the player when that fails. Null without a host.
GameServer* JoinServer(const ServerAddress& address);

/// Makes `connection` the global `server` and starts its receive thread. Call it before the game is created.
/// When the thread cannot be started, the connection is closed and freed, and the result is false.
[[nodiscard]] bool StartReceiving(GameServer* connection);

/// Leaves the server in `server`, if there is one. What the player said goes out first, and the connection ends once
/// the server has acknowledged all of it, or after a second at the most: what it has not acknowledged by then is lost.
/// So is, then, what was said during an outage that ended a few seconds before, since the system's resends have backed
/// off to seconds apart and the first after the outage may not come within that second. The world is not touched, so
/// the other players' instances stay where they were last seen.
void Disconnect();
