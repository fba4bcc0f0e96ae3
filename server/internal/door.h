// The accept loop's budgets of new connections, one for each IPv4 address that has used some of its budget lately
// (kVisitAllowance in server/limits.h says what one address may). The table has room for a fixed number of addresses,
// so its memory stays the same whatever the number of addresses that connect.
//
// A budget whose moment has come (it has been made up for everything) is the same as none, so its entry is free for
// any address. An entry stays owed for one interval after each connection that it let in, 2 s for the real allowance,
// so to owe all of them at once takes connections from kDoorAddresses addresses at half as many a second, together.
// Then an address without an entry takes the one that will be made up soonest. So nobody who has been quiet is turned
// away, and the address forgotten gets back early only what it owed, the least that any entry owed: one interval
// where each of them connected once. An address that has spent more is forgotten only once every other entry owes
// more still, which takes kDoorAddresses addresses that each spend as much. The places that one address may hold are
// bounded apart from this (kMaxPlacesPerAddress).
#pragma once

#include <array>
#include <cstdint>

#include "server/internal/budget.h"
#include "server/limits.h"

struct Door {
    const Allowance& allowance;
    int used = 0;  ///< Entries taken at some time, at the front; those beyond are free.
    std::array<uint32_t, kDoorAddresses> addresses;
    std::array<Budget, kDoorAddresses> budgets;
};

/// Whether a connection from `address` that arrives at `now_us` fits into that address's budget, which it then uses
/// up. Time stamps must not go back.
[[nodiscard]] bool LetIn(Door& door, uint32_t address, uint64_t now_us);
