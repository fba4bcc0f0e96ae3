#include "server/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "net/network.h"
#include "server/internal/log.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

/// Opens /dev/null as each of standard input, output and error that is closed. Otherwise the next file opened would
/// take its number, a player's socket, say, into which the log would be written.
void OpenStandardFiles() {
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
        // Each number below is open by now, so open gives the lowest that is not: this one.
        if (fcntl(standard, F_GETFD) < 0 && errno == EBADF) static_cast<void>(open("/dev/null", O_RDWR));
    }
}

/// The stop signals that were not ignored when the process started.
sigset_t TakenSignals() {
    sigset_t taken;
    sigemptyset(&taken);
    for (const int number : kStopSignals) {
        struct sigaction action = {};
        sigaction(number, nullptr, &action);
        if (action.sa_handler != SIG_IGN) sigaddset(&taken, number);
    }
    return taken;
}

/// The thread that waits for the first of the `taken` signals, has the log written out and ends the process by it.
void* AwaitStopSignal(void* taken) {
    const sigset_t& signals = *static_cast<const sigset_t*>(taken);
    int number = 0;
    while (sigwait(&signals, &number) != 0) continue;
    // From here on, any of them ends the process at once by its default action, this first one too once it is raised.
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    WriteOutLog();
    raise(number);
    return nullptr;
}

/// Blocks the stop signals that were not ignored, and starts the thread that waits for them.
void TakeStopSignals() {
    static const sigset_t taken = TakenSignals();
    pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    // Without the thread, the signals end the process as they always did.
    if (!THREAD_CREATE_DETACHED(AwaitStopSignal, const_cast<sigset_t*>(&taken)))
        pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
}

}  // namespace

void SetUpStandardFilesAndSignals() {
    OpenStandardFiles();
    std::signal(SIGPIPE, SIG_IGN);
    TakeStopSignals();
}
