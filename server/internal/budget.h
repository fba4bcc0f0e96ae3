// How much a player may send of one kind of message that reaches everybody. A message beyond the budget is dropped
// before anybody stores, queues or logs it, and the connection goes on, so a flood costs the other players nothing.
// The accept loop keeps budgets of the same kind for the new connections from each address (server/internal/door.h).
// The allowances that they spend are in server/limits.h.
//
// A budget is a moment: the time at which the player will have made up for everything sent so far, at one message an
// `interval_us` of its Allowance. A message passes while that moment lies no more than `burst` intervals ahead. So a
// burst passes at once, a steady sender gets one message an interval for as long as they like, and silence earns back
// at most one burst.
#pragma once

#include <algorithm>
#include <cstdint>

#include "server/limits.h"

/// A new budget is whole.
struct Budget {
    uint64_t made_up_at_us = 0;  ///< On the clock that Spend is given.
};

/// Whether a message sent at `now_us` fits into the budget, which it then uses up. Time stamps must not go back.
inline bool Spend(Budget& budget, const Allowance& allowance, uint64_t now_us) {
    const uint64_t made_up_at_us = std::max(budget.made_up_at_us, now_us) + allowance.interval_us;
    if (made_up_at_us - now_us > static_cast<uint64_t>(allowance.burst) * allowance.interval_us) return false;
    budget.made_up_at_us = made_up_at_us;
    return true;
}
