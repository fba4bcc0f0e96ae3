// The accept loop's budgets of new connections, one for each IPv4 address that has used some of its budget lately
// (kVisitAllowance in server/relay.h says what one address may). The table has room for a fixed number of addresses,
// so its memory stays the same whatever the number of addresses that connect.
//
// A budget whose moment has come (it has been made up for everything) is the same as none, so its entry is free for
// any address. An entry stays taken for one interval after each connection that it let in, 2 s for the real allowance:
// to hold all of them at once takes connections from kDoorAddresses addresses at half as many a second, together,
// where two addresses that never join already fill the server. While every entry is taken, a connection from an
// address without one is closed like one beyond its budget. Making room by forgetting a taken entry would hand that
// address budget that it has not made up for, so that enough addresses together could each pass their own; turning
// the newcomer away costs an honest address its turn only during such a flood, which fills the places anyway.
#pragma once

#include <array>
#include <cstdint>

#include "server/internal/budget.h"
#include "server/relay.h"

constexpr int kDoorAddresses = 4096;

struct Door {
    const Allowance& allowance;
    int used = 0;  ///< Entries taken at some time, at the front; those beyond are free.
    std::array<uint32_t, kDoorAddresses> addresses;
    std::array<Budget, kDoorAddresses> budgets;
};

/// Whether a connection from `address` that arrives at `now_us` fits into that address's budget, which it then uses
/// up. Time stamps must not go back.
[[nodiscard]] bool LetIn(Door& door, uint32_t address, uint64_t now_us);
