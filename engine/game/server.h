// The game's view of a connection to a server. It reaches it through the host's `server`, which is null while it plays
// alone. The client derives its connection from this record.
//
// Everything here belongs to the thread that runs the game. When the record is destroyed the others' bubbles go with
// it, and their instances stay in the world where they were last seen.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/game/human.h"

struct Server {
    /// A connection with `player_slots` ids, none of which has joined.
    explicit Server(int player_slots) : max_clients(player_slots), others(player_slots) {}
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const int max_clients;
    std::vector<Human> others;  ///< Indexed by player id.
    Human* head = nullptr;      ///< Those of `others` who have joined, newest first.
    Human* tail = nullptr;

    uint64_t stamp = 0;      ///< The time of the last frame, in microseconds.
    uint64_t lag_stamp = 0;  ///< When the last lag probe went out.
    int lag = 0;             ///< Its round trip in milliseconds.
    bool lag_wait = false;   ///< Its answer has yet to come.

    /// Applies one message from the server to the other players or to the lag; call it between frames. Any bytes are
    /// safe: what is cut short, names nobody or is not a number changes nothing. Returns 1 when the message has a type
    /// that servers send, else 0.
    int Proc(const uint8_t* data, int len);

    // What each program defines: the client for its connection, the others through the `offline` library (offline.cpp)

    /// Sends one message. False means that the connection is gone, and `server` is null from then on.
    bool Send(const uint8_t* data, int len);
    /// Hands the messages that have arrived since the last call to the handler above.
    void Proc();
    void Log(const char* text);
};
