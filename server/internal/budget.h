// How much a player may send of one kind of message that reaches everybody. A message beyond the budget is dropped
// before anybody stores, queues or logs it, and the connection goes on, so a flood costs the other players nothing.
// The accept loop keeps budgets of the same kind for the new connections from each address (server/internal/door.h).
//
// A budget is a moment: the time at which the player will have made up for everything sent so far, at one message an
// `interval_us` of its Allowance. A message passes while that moment lies no more than `burst` intervals ahead. So a
// burst passes at once, a steady sender gets one message an interval for as long as they like, and silence earns back
// at most one burst.
#pragma once

#include <algorithm>
#include <cstdint>

#include "server/relay.h"

/// A person taps a phrase key about five times a second at the most, and a client that stalls for a second or two may
/// send what was said meanwhile at once; this allows twice both. It also bounds what one talker puts into another
/// player's queue between two of that player's poses, which empty it: at most the burst, plus one for each interval
/// between the poses.
constexpr Allowance kTalkAllowance = {.interval_us = 100'000, .burst = 20};

/// A client sends a pose in each frame in which its physics took a step, and the steps lie 15 ms apart on its clock:
/// in any stretch of time it sends at most one pose for each 15 ms of it, plus one. 10 ms is one and a half times
/// that rate. The burst of 200 holds three seconds of such poses, which a client whose packets were held up on the
/// way delivers at once. So between two poses of another player 15 ms apart, which empty its queue, one flooder puts
/// at most 201 poses into it and each of the 48 others at most two: well below the 500 at which it misses poses.
constexpr Allowance kPoseAllowance = {.interval_us = 10'000, .burst = 200};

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
