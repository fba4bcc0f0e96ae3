#include "server/internal/log.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "base/assertion.h"
#include "net/network.h"
#include "server/relay.h"

namespace {

/// Longer than any line of the server: a name of 31 bytes and a phrase of 255.
constexpr int kMaxLineSize = 512;
/// How long the writer lets lines gather after each write, so that a busy server's go out a few at a time and do
/// not wake it for each one.
constexpr int kGatherMs = 10;

/// The queue and the state of its writer, shared by every thread that logs.
struct Shared {
    std::mutex mutex;
    std::condition_variable has_lines;  ///< Or the writer is to stop.
    std::condition_variable has_written_all;
    LogQueue queue{.capacity = kLogQueueBytes};
    /// Counts the writers started, so that one that StopLog gave up on leaves the queue to the next when it wakes.
    int writer = 0;
    bool is_stopping = false;
    bool has_stopped = true;
};

/// Never destroyed, since a writer that StopLog gave up on may still use it while the process ends.
Shared& TheLog() {
    static Shared& shared = *new Shared;
    return shared;
}

/// Writes all of `bytes` to standard output, however long that takes. A broken output loses them.
void WriteOut(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(written);
    }
}

/// The writer's thread, whose argument is its number.
void* WriteLines(void* number) {
    const auto writer = static_cast<int>(reinterpret_cast<intptr_t>(number));
    Shared& log = TheLog();
    std::string batch;
    std::unique_lock lock(log.mutex);
    for (;;) {
        log.has_lines.wait(lock, [&] {
            return writer != log.writer || !log.queue.lines.empty() || log.queue.lost || log.is_stopping;
        });
        if (writer != log.writer) return nullptr;
        if (log.queue.lines.empty() && !log.queue.lost) break;
        TakeLines(log.queue, batch);
        lock.unlock();
        WriteOut(batch);
        lock.lock();
        log.has_lines.wait_for(lock, std::chrono::milliseconds(kGatherMs),
                               [&] { return writer != log.writer || log.is_stopping; });
    }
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
    log.has_stopped = !THREAD_CREATE_DETACHED(WriteLines, reinterpret_cast<void*>(static_cast<intptr_t>(++log.writer)));
    log.has_lines.notify_all();  // Ends a writer that StopLog gave up on, should it be waiting.
    return true;
}

/// The signals that stop the server as an operator stops it: Ctrl+C, a service manager, and a terminal that closed.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
/// The end of a pipe through which a stop signal's handler names the signal to StopOnSignal.
int signal_pipe = -1;
/// Set once StopOnSignal has been woken, after which it may have started a writer of its own.
std::atomic<bool> is_ending_by_signal = false;

/// Writes the signal's number into a pipe that never blocks, which a handler may do whatever it interrupts.
void NameSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<char>(number);
    static_cast<void>(write(signal_pipe, &byte, 1));
    errno = saved;
}

/// The thread that the stop signals interrupt, whose argument is the other end of the pipe. It waits for the first,
/// writes out the log and then lets the signal end the process as it would have.
void* StopOnSignal(void* reading_end) {
    const auto pipe_end = static_cast<int>(reinterpret_cast<intptr_t>(reading_end));
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    for (const int number : kStopSignals) sigaddset(&stop_signals, number);
    pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
    char number = 0;
    while (read(pipe_end, &number, 1) != 1) continue;
    is_ending_by_signal = true;
    // Lines logged before the log was started, or after it was stopped, are written too.
    static_cast<void>(StartWriter());
    StopLog();
    std::signal(number, SIG_DFL);
    raise(number);
    return nullptr;
}

/// Opens /dev/null as each of standard input, output and error that is closed. Otherwise the next file opened would
/// take its number: the signals' own pipe, which would then read the log's lines as signals, or a player's socket,
/// into which the log would be written.
void OpenStandardFiles() {
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
        // Each number below is open by now, so open gives the lowest that is not: this one.
        if (fcntl(standard, F_GETFD) < 0 && errno == EBADF) static_cast<void>(open("/dev/null", O_RDWR));
    }
}

}  // namespace

void PushLine(LogQueue& queue, std::string_view line) {
    if (queue.lost == 0 && queue.lines.size() + line.size() <= queue.capacity)
        queue.lines += line;
    else
        ++queue.lost;
}

void TakeLines(LogQueue& queue, std::string& batch) {
    batch.swap(queue.lines);
    queue.lines.clear();
    if (queue.lost == 0) return;
    char lost[128];
    std::snprintf(lost, sizeof lost, "%llu lines of the log were lost here: its output fell behind\n",
                  static_cast<unsigned long long>(queue.lost));
    batch += lost;
    queue.lost = 0;
}

void StartLog() {
    // Checked outside the lock, which the assertion's hook takes. A stop signal that came while the server was starting
    // may have started the writer first, to write out what was logged before it ends the process.
    const bool has_started = StartWriter();
    ASSERT(has_started || is_ending_by_signal);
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

void WriteLogOutOnSignals() {
    OpenStandardFiles();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    signal_pipe = ends[1];
    fcntl(signal_pipe, F_SETFL, O_NONBLOCK);
    // Without the thread, the signals end the process as they always did.
    if (!THREAD_CREATE_DETACHED(StopOnSignal, reinterpret_cast<void*>(static_cast<intptr_t>(ends[0])))) return;
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    for (const int number : kStopSignals) sigaddset(&stop_signals, number);
    // The threads started from here on leave the signals to StopOnSignal, so that none of their waits is cut short.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    for (const int number : kStopSignals) {
        struct sigaction action = {};
        sigaction(number, nullptr, &action);
        // One that was ignored from the start, such as SIGHUP under nohup, stays ignored.
        if (action.sa_handler == SIG_IGN) continue;
        action.sa_handler = NameSignal;
        // A second signal of the same kind ends the process at once, while the first is still writing. Nothing is
        // restarted: StopOnSignal's read, the only call that the signals interrupt, returns and is tried again.
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
    }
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
