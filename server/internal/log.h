// The server's log, on standard output. Every line goes into one bounded queue in memory, in the order in which it was
// logged, and a thread of the log's own writes the queue out. So whoever reads the output, or stops reading it, holds
// up no connection's thread and not the accept loop: a line costs its sender the formatting and a copy, never a wait.
//
// A line that finds the queue full, and every line after it until the queue has been taken out, is dropped and
// counted, so the lines keep their order; so are the lines that the output fails to take. The lines that appear are
// whole, and the count stands where lines are missing (docs/operating.md shows the operator what that looks like).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/limits.h"

/// The lines waiting for the output, and the count of those dropped since the queue was last taken out.
struct LogQueue {
    size_t capacity;  ///< In bytes.
    std::string lines;
    uint64_t lost = 0;
};

/// Appends `line`, which ends in a line feed, unless it does not fit or lines have been lost since the queue was last
/// taken out; then it only counts it as lost.
void PushLine(LogQueue& queue, std::string_view line);
/// Replaces `batch` with the waiting lines and empties the queue. Returns how many were lost behind them.
uint64_t TakeLines(LogQueue& queue, std::string& batch);

/// Starts the thread that writes the log. Lines logged before are written first. From then on, an assertion that fails
/// first writes out the log, as StopLog does, so that the lines that led up to it are not lost.
void StartLog();
/// Waits until the log's thread has written every line, for kLogFlushMs at the most, and stops it. After a wait that
/// ran out, the lines still waiting are dropped, and the thread may still be blocked in its write, which ending the
/// process cuts short; once that write is done, the thread ends without touching the queue.
void StopLog();
/// Writes out every line, as StopLog does, starting the log's thread if it does not run: for a stop signal, after which
/// the process ends. StartLog may still come, from a server that was starting.
void WriteOutLog();
/// Queues one line of the log, without its line feed, from any thread. Never waits for the output.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
