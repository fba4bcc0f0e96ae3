// How much a player may say. A phrase beyond the budget is dropped before anybody queues or logs it, and the
// connection goes on, so a flood costs the other players nothing.
//
// The budget is a moment: the time at which the player will have made up for everything said so far, at one phrase a
// kPhraseIntervalUs. A phrase passes while that moment lies no more than kTalkBurst intervals ahead. So a burst of
// kTalkBurst passes at once, a steady talker gets one phrase an interval for as long as they like, and silence earns
// back at most one burst.
//
// A person taps a phrase key about five times a second at the most, and a client that stalls for a second or two may
// send what was said meanwhile at once; the budget allows twice both. It also bounds what one sender puts into another
// player's queue between two of that player's poses, which empty it: at most kTalkBurst, plus one for each interval
// between the poses.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr int kTalkBurst = 20;
constexpr uint64_t kPhraseIntervalUs = 100'000;

/// A new budget is whole.
struct TalkBudget {
    uint64_t made_up_at_us = 0;  ///< On the clock that SpendTalk is given.
};

/// Whether a phrase said at `now_us` fits into the budget, which it then uses up. Time stamps must not go back.
inline bool SpendTalk(TalkBudget& budget, uint64_t now_us) {
    const uint64_t made_up_at_us = std::max(budget.made_up_at_us, now_us) + kPhraseIntervalUs;
    if (made_up_at_us - now_us > kTalkBurst * kPhraseIntervalUs) return false;
    budget.made_up_at_us = made_up_at_us;
    return true;
}
