// The one clock. Programs read it and hand time stamps to the engine, which never does.
#pragma once

#include <cstdint>
#include <ctime>

/// Microseconds on the monotonic clock.
inline uint64_t GetTime() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}
