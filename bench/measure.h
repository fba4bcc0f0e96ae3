// What the benchmarks share. Each measures one piece of our code side by side with a yardstick and prints the ratio,
// which carries over from one machine to another far better than a time does.
//
//     const Times times = MeasureSideBySide(31, [&] { Ours(); }, [&] { Yardstick(); });
//     const bool met = ReportSpeedUp("decode a PNG", times, "libpng", 1.0);
//     return met ? 0 : 1;
//
// Times are processor time of the whole process, so other programs on the machine disturb them little, and work that a
// yardstick hands to a thread of its own still counts.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/assertion.h"

/// The median time of one call, in seconds, for both sides.
struct Times {
    double ours;
    double yardstick;
};

/// The processor time that a process has used, in seconds; this one, unless the `clock` of another is given.
inline double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec now{};
    ASSERT(clock_gettime(clock, &now) == 0);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The processor time of one call of `work`. Reading the clock costs about a microsecond, so let it do enough.
double CpuSecondsOf(auto&& work) {
    const double start = CpuSeconds();
    work();
    return CpuSeconds() - start;
}

/// `values` must not be empty.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// Keeps the compiler from dropping the computation of `value`.
inline void KeepResult(const auto& value) { asm volatile("" : : "r"(&value) : "memory"); }

/// Calls the two sides in turn, so that both meet the same load: once to warm up, then `rounds` times.
Times MeasureSideBySide(int rounds, auto&& ours, auto&& yardstick) {
    ours();
    yardstick();
    std::vector<double> our_times;
    std::vector<double> yardstick_times;
    for (int round = 0; round < rounds; ++round) {
        our_times.push_back(CpuSecondsOf(ours));
        yardstick_times.push_back(CpuSecondsOf(yardstick));
    }
    return {.ours = Median(our_times), .yardstick = Median(yardstick_times)};
}

/// Starts a line of the report with the two times. The Report functions below finish it.
inline void PrintTimes(const char* name, Times times, const char* yardstick) {
    std::printf("%-36s %10.3f ms   %-24s %10.3f ms   ", name, times.ours * 1e3, yardstick, times.yardstick * 1e3);
}

/// Prints how many times as fast as the yardstick we are. Returns whether that is at least `goal`.
inline bool ReportSpeedUp(const char* name, Times times, const char* yardstick, double goal) {
    const double ratio = times.yardstick / times.ours;
    PrintTimes(name, times, yardstick);
    std::printf("%6.2f x as fast (goal: at least %g) %s\n", ratio, goal, ratio >= goal ? "met" : "MISSED");
    return ratio >= goal;
}

/// Prints how many times as long as the yardstick we take. Returns whether that is at most `goal`.
inline bool ReportCost(const char* name, Times times, const char* yardstick, double goal) {
    const double ratio = times.ours / times.yardstick;
    PrintTimes(name, times, yardstick);
    std::printf("%6.2f x as long (goal: at most %g) %s\n", ratio, goal, ratio <= goal ? "met" : "MISSED");
    return ratio <= goal;
}
