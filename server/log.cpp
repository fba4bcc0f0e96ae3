#include "server/internal/log.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

#include "base/assertion.h"
#include "net/network.h"

namespace {

/// Longer than any line of the server: a name of 31 bytes and a phrase of 255.
constexpr int kMaxLineSize = 512;
static_assert(kMaxLineSize <= PIPE_BUF);
/// How long the writer lets lines gather after each write, so that a busy server's go out a few at a time and do
/// not wake it for each one.
constexpr int kGatherMs = 10;

/// The queue and the state of its writer, shared by every thread that logs.
struct Shared {
    std::mutex mutex;
    std::condition_variable has_lines;  ///< Or the writer is to stop.
    std::condition_variable has_written_all;
    LogQueue queue{.capacity = kLogQueueBytes};
    /// Counts the writers started, so that one that StopLog gave up on leaves the queue, and the output, to the next
    /// when it wakes. Read outside the lock too.
    std::atomic<int> writer = 0;
    bool is_stopping = false;
    bool has_stopped = true;
    /// A stop signal has had the log written out, which may have started the writer before StartLog.
    bool is_ending = false;
};

/// Never destroyed, since a writer that StopLog gave up on may still use it while the process ends.
Shared& TheLog() {
    static Shared& shared = *new Shared;
    return shared;
}

/// Writes what it can of `bytes` and returns how many went. An output that is full is waited for, also when it does
/// not block, as a slow reader is; one that fails takes nothing more.
size_t WriteSome(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += written;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd output = {.fd = STDOUT_FILENO, .events = POLLOUT};
            static_cast<void>(poll(&output, 1, -1));
        } else if (written == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

/// Writes `lines`, which end in a line feed, a few whole ones at a time: no more than a pipe takes in one piece, so
/// that a reader never sees part of a line, whenever the process ends. Returns how many bytes went, which is all of
/// them unless the output failed, or `writer` is no longer the log's writer.
size_t WriteLines(std::string_view lines, int writer) {
    size_t done = 0;
    while (done < lines.size() && writer == TheLog().writer) {
        size_t end = lines.size();
        if (end - done > PIPE_BUF) {
            // Each line is shorter than PIPE_BUF, so a line feed ends one within it.
            const size_t line_feed = lines.rfind('\n', done + PIPE_BUF - 1);
            ASSERT(line_feed != std::string_view::npos && line_feed >= done);
            end = line_feed + 1;
        }
        const size_t written = WriteSome(lines.substr(done, end - done));
        done += written;
        if (done < end) break;
    }
    return done;
}

/// What a writer still owes the output after a write that failed.
struct Owed {
    std::string rest_of_line;  ///< Of a line that the failed write cut short: it goes first, so the line ends whole.
    uint64_t lost = 0;         ///< Lines lost since the last count of them that went out.
};

size_t CountLines(std::string_view lines) { return std::ranges::count(lines, '\n'); }

/// Writes the rest of a cut line, if any. False unless it went.
bool FinishLine(Owed& owed, int writer) {
    owed.rest_of_line.erase(0, WriteLines(owed.rest_of_line, writer));
    return owed.rest_of_line.empty();
}

/// Writes the count of the lines lost, if any. False unless it went. Once a part of it has gone, the count has been
/// told, and the rest of its line is owed.
bool WriteLostCount(Owed& owed, int writer) {
    if (owed.lost == 0) return true;
    char line[128];
    const int size = std::snprintf(line, sizeof line, "%llu lines of the log were lost here: its output fell behind\n",
                                   static_cast<unsigned long long>(owed.lost));
    const std::string_view text(line, size);
    const size_t written = WriteLines(text, writer);
    if (written == 0) return false;
    owed.lost = 0;
    owed.rest_of_line = text.substr(written);
    return owed.rest_of_line.empty();
}

/// Writes `lines`, behind which `dropped` more were lost. What the output does not take is lost in whole lines and
/// counted, but for the rest of a line that it took only in part, which is owed.
void WriteOut(Owed& owed, std::string_view lines, uint64_t dropped, int writer) {
    std::string_view unwritten = lines;
    if (FinishLine(owed, writer) && WriteLostCount(owed, writer)) {
        const size_t written = WriteLines(lines, writer);
        unwritten.remove_prefix(written);
        if (written > 0 && lines[written - 1] != '\n') {
            const size_t end = unwritten.find('\n') + 1;
            owed.rest_of_line = unwritten.substr(0, end);
            unwritten.remove_prefix(end);
        }
    }
    owed.lost += CountLines(unwritten) + dropped;
    if (unwritten.empty() && owed.rest_of_line.empty()) static_cast<void>(WriteLostCount(owed, writer));
}

/// The writer's thread, whose argument is its number.
void* RunWriter(void* number) {
    const auto writer = static_cast<int>(reinterpret_cast<intptr_t>(number));
    Shared& log = TheLog();
    std::string batch;
    Owed owed;
    std::unique_lock lock(log.mutex);
    for (;;) {
        log.has_lines.wait(lock, [&] {
            return writer != log.writer || !log.queue.lines.empty() || log.queue.lost || log.is_stopping;
        });
        if (writer != log.writer) return nullptr;
        if (log.queue.lines.empty() && !log.queue.lost) break;
        const uint64_t dropped = TakeLines(log.queue, batch);
        lock.unlock();
        WriteOut(owed, batch, dropped, writer);
        lock.lock();
        log.has_lines.wait_for(lock, std::chrono::milliseconds(kGatherMs),
                               [&] { return writer != log.writer || log.is_stopping; });
    }
    // What a failed write owes, in case the output takes it now.
    lock.unlock();
    WriteOut(owed, {}, 0, writer);
    lock.lock();
    log.has_stopped = true;
    log.has_written_all.notify_all();
    return nullptr;
}

/// Starts a writer unless one runs. Returns whether it did.
bool StartWriter() {
    Shared& log = TheLog();
    const std::lock_guard lock(log.mutex);
    if (!log.has_stopped) return false;
    log.queue.lines.reserve(log.queue.capacity);
    log.is_stopping = false;
    // Without a thread, the lines wait, and then are dropped and counted, as if nobody read them.
    log.has_stopped = !THREAD_CREATE_DETACHED(RunWriter, reinterpret_cast<void*>(static_cast<intptr_t>(++log.writer)));
    log.has_lines.notify_all();  // Ends a writer that StopLog gave up on, should it be waiting.
    return true;
}

}  // namespace

void PushLine(LogQueue& queue, std::string_view line) {
    if (queue.lost == 0 && queue.lines.size() + line.size() <= queue.capacity)
        queue.lines += line;
    else
        ++queue.lost;
}

uint64_t TakeLines(LogQueue& queue, std::string& batch) {
    batch.swap(queue.lines);
    queue.lines.clear();
    return std::exchange(queue.lost, 0);
}

void StartLog() {
    // Checked outside the lock, which the assertion's hook takes. A stop signal that came while the server was starting
    // may have started the writer first, to write out what was logged before it ends the process.
    const bool has_started = StartWriter();
    bool is_ending = false;
    {
        Shared& log = TheLog();
        const std::lock_guard lock(log.mutex);
        is_ending = log.is_ending;
    }
    ASSERT(has_started || is_ending);
    SetAssertionHook(StopLog);
}

void StopLog() {
    Shared& log = TheLog();
    std::unique_lock lock(log.mutex);
    log.is_stopping = true;
    log.has_lines.notify_all();
    if (log.has_written_all.wait_for(lock, std::chrono::milliseconds(kLogFlushMs), [&] { return log.has_stopped; }))
        return;
    // Blocked in a write: its next look at the queue tells it that it is no longer the writer. What still waits is
    // dropped, since nobody takes the output.
    ++log.writer;
    log.has_stopped = true;
    log.queue.lines.clear();
    log.queue.lost = 0;
}

void WriteOutLog() {
    {
        Shared& log = TheLog();
        const std::lock_guard lock(log.mutex);
        log.is_ending = true;
    }
    // Lines logged before the log was started, or after it was stopped, are written too.
    static_cast<void>(StartWriter());
    StopLog();
}

void Log(const char* format, ...) {
    char line[kMaxLineSize];
    va_list arguments;
    va_start(arguments, format);
    const int size = std::vsnprintf(line, kMaxLineSize - 1, format, arguments);
    va_end(arguments);
    const size_t length = std::min<size_t>(std::max(size, 0), kMaxLineSize - 2);
    line[length] = '\n';

    Shared& log = TheLog();
    const std::lock_guard lock(log.mutex);
    // The writer waits for lines only once it has taken them all.
    const bool is_awaited = log.queue.lines.empty() && log.queue.lost == 0;
    PushLine(log.queue, std::string_view(line, length + 1));
    if (is_awaited) log.has_lines.notify_one();
}
