#include "platform/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <shared_mutex>

#include "base/list.h"

struct VYK_PTY {
    int master;
    int wake_read;  ///< Never read: once a byte is in the pipe, it wakes every reader for good.
    int wake_write;
    pid_t child;
    VYK_PTY* next;
    VYK_PTY* prev;
    VYK_VT* vt;
    std::shared_mutex in_use;  ///< Shared by the threads in vykReadPTY, so that closing can wait for them to leave.
};

namespace {

VYK_PTY* head_pty;
VYK_PTY* tail_pty;

winsize TerminalSize(int w, int h) {
    return {.ws_row = static_cast<unsigned short>(h), .ws_col = static_cast<unsigned short>(w)};
}

[[noreturn]] void BecomeProgram(const winsize& size, const char* path, char* const argv[], char* const envp[]) {
    char* const no_arguments[] = {nullptr};
    ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
    execvpe(path, argv ? argv : no_arguments, envp ? envp : environ);
    _exit(EXIT_FAILURE);
}

}  // namespace

VYK_PTY* vykOpenPty(int w, int h, const char* path, char* const argv[], char* const envp[]) {
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    const winsize size = TerminalSize(w, h);
    int master;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) BecomeProgram(size, path, argv, envp);
    if (child < 0) {
        for (const int end : wake) close(end);
        return nullptr;
    }
    // A later child that inherited the master would keep this terminal from ever hanging up.
    fcntl(master, F_SETFD, FD_CLOEXEC);

    auto* pty = new VYK_PTY{.master = master, .wake_read = wake[0], .wake_write = wake[1], .child = child};
    LinkLast(head_pty, tail_pty, pty);
    return pty;
}

void vykClosePTY(VYK_PTY* pty) {
    vykUnblockPTY(pty);
    {
        const std::unique_lock readers_gone(pty->in_use);
        close(pty->master);
    }
    TEMP_FAILURE_RETRY(waitpid(pty->child, nullptr, 0));
    close(pty->wake_read);
    close(pty->wake_write);
    Unlink(head_pty, tail_pty, pty);
    delete pty;
}

long vykReadPTY(VYK_PTY* pty, void* buf, size_t size) {
    const std::shared_lock reading(pty->in_use);
    pollfd sources[] = {{.fd = pty->wake_read, .events = POLLIN}, {.fd = pty->master, .events = POLLIN}};
    const pollfd& wake = sources[0];
    if (TEMP_FAILURE_RETRY(poll(sources, std::size(sources), -1)) < 0 || wake.revents != 0) return -1;
    return read(pty->master, buf, size);
}

long vykWritePTY(VYK_PTY* pty, const void* buf, size_t size) { return write(pty->master, buf, size); }

void vykUnblockPTY(VYK_PTY* pty) { TEMP_FAILURE_RETRY(write(pty->wake_write, "\n", 1)); }

void vykResizePTY(VYK_PTY* pty, int w, int h) {
    const winsize size = TerminalSize(w, h);
    TEMP_FAILURE_RETRY(ioctl(pty->master, TIOCSWINSZ, &size));
}

void vykSetPtyVT(VYK_PTY* pty, VYK_VT* vt) { pty->vt = vt; }
VYK_VT* vykGetPtyVT(VYK_PTY* pty) { return pty->vt; }
