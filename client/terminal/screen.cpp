// Taking the terminal over, and giving it back whichever way the program ends.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/assertion.h"
#include "client/terminal/terminal.h"

std::atomic<bool> running = false;

namespace {

constexpr std::string_view kEnterScreen =
    "\033[?1049h"   // the alternate screen
    "\033[H"        // cursor home
    "\033[?7l"      // no wrapping
    "\033[?25l"     // no cursor
    "\033[?1002h"   // report buttons and drags
    "\033[?1006h";  // ... in the SGR form
constexpr std::string_view kLeaveScreen = "\033[39m\033[49m\033[?1049l\033[?7h\033[?25h\033[?1002l\033[?1006l";

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 50;

/// The terminal whose screen is on, which a signal gives back.
std::atomic<Terminal*> screen_owner = nullptr;

void GiveTerminalBack() {
    if (Terminal* owner = screen_owner) SetScreen(*owner, false);
}

/// Lets `signal` do what it does by default. Returns only if that is to stop the process, once it is continued.
void RaiseUncaught(int signal) {
    struct sigaction uncaught = {}, caught;
    uncaught.sa_handler = SIG_DFL;
    sigaction(signal, &uncaught, &caught);
    sigset_t only_this;
    sigemptyset(&only_this);
    sigaddset(&only_this, signal);
    pthread_sigmask(SIG_UNBLOCK, &only_this, nullptr);
    raise(signal);
    sigaction(signal, &caught, nullptr);
}

void LeaveScreenFor(int signal, siginfo_t*, void*) {
    const int interrupted_errno = errno;
    Terminal* const owner = screen_owner;
    GiveTerminalBack();
    RaiseUncaught(signal);
    if (owner) SetScreen(*owner, true);
    errno = interrupted_errno;
}

void EndOnRequest(int signal, siginfo_t*, void*) { exit_handler(signal); }

/// From another process these signals are a request to end. From the processor or from abort() they are a fault, and
/// carrying on would only repeat it.
void EndOnRequestOrFault(int signal, siginfo_t* info, void* context) {
    const bool sent_by_other = info->si_code <= SI_USER && info->si_pid != getpid();
    if (sent_by_other)
        EndOnRequest(signal, info, context);
    else
        LeaveScreenFor(signal, info, context);
}

void CatchUnlessIgnored(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action;
    sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_IGN) return;
    action = {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(signal, &action, nullptr);
}

/// A handler can deal with a stack overflow only on a stack of its own.
void ProvideSignalStack() {
    static char room[64 * 1024];
    const stack_t stack = {.ss_sp = room, .ss_size = sizeof room};
    sigaltstack(&stack, nullptr);
}

}  // namespace

Terminal* CreateTerminal() { return new Terminal; }

void DeleteTerminal(Terminal* terminal) { delete terminal; }

void SetScreen(Terminal& terminal, bool on) {
    if (on) {
        terminal.have_old = tcgetattr(STDIN_FILENO, &terminal.old) == 0;
        screen_owner = &terminal;
        termios raw = terminal.old;
        raw.c_iflag = (raw.c_iflag & ~IGNBRK) | BRKINT;
        raw.c_lflag = (raw.c_lflag & ~(ICANON | ECHO)) | ISIG;
        if (terminal.have_old) tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        WriteToTerminal(kEnterScreen);
    } else {
        if (terminal.have_old) tcsetattr(STDIN_FILENO, TCSANOW, &terminal.old);
        screen_owner = nullptr;
        WriteToTerminal(kLeaveScreen);
    }
}

void exit_handler(int) { running = false; }

void CatchSignals() {
    ProvideSignalStack();
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) CatchUnlessIgnored(signal, EndOnRequest);
    for (const int signal : {SIGTRAP, SIGILL, SIGABRT}) CatchUnlessIgnored(signal, EndOnRequestOrFault);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGQUIT, SIGPIPE, SIGTSTP})
        CatchUnlessIgnored(signal, LeaveScreenFor);
    SetAssertionHook(GiveTerminalBack);
}

bool GetWH(int wh[2]) {
    winsize size{};
    const bool known = ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
    wh[0] = known ? size.ws_col : kDefaultColumns;
    wh[1] = known ? size.ws_row : kDefaultRows;
    return known;
}

void WriteToTerminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(written);
        } else if (errno == EAGAIN) {
            pollfd output = {.fd = STDOUT_FILENO, .events = POLLOUT};
            poll(&output, 1, -1);
        } else if (errno != EINTR) {
            return;
        }
    }
}
