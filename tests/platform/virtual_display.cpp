/*
 * Runs an X server, and on request a window manager, as child processes, and points DISPLAY at
 * that server. The processes are kept in the order of their start and ended from the back, so the
 * window manager goes before the server it depends on.
 */
#include "tests/platform/virtual_display.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/assertion.h"
#include "tests/support/eventually.h"

namespace {

/// The process ends with ours, also if ours crashes.
pid_t Spawn(const std::string& command) {
    // With `exec` the shell becomes the command, so the pid returned is the program's own and the
    // destructor's signal reaches it.
    const std::string script = "exec " + command + " >/dev/null";
    const pid_t child = fork();
    ASSERT(child >= 0);
    if (child > 0) return child;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execl("/bin/sh", "sh", "-c", script.c_str(), nullptr);
    _exit(EXIT_FAILURE);
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    int ends[2];
    ASSERT(pipe(ends) == 0);
    const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
    // Xvfb inherits the pipe's write end, picks a free display number and announces it there.
    processes.push_back(Spawn("Xvfb -noreset -screen 0 " + screen + " -displayfd " + std::to_string(ends[1])));
    // While our copy stayed open, the read below would never see the end of the pipe if Xvfb died.
    close(ends[1]);

    FILE* announcement = fdopen(ends[0], "r");
    int number = 0;
    const bool xvfb_started = std::fscanf(announcement, "%d\n", &number) == 1;
    std::fclose(announcement);
    ASSERT(xvfb_started);
    setenv("DISPLAY", std::to_string(number).insert(0, 1, ':').c_str(), true);
}

VirtualDisplay::~VirtualDisplay() {
    for (; !processes.empty(); processes.pop_back()) {
        kill(processes.back(), SIGTERM);
        waitpid(processes.back(), nullptr, 0);
    }
    unsetenv("DISPLAY");
}

void VirtualDisplay::StartWindowManager() {
    // The startup command sets READY on the root window, which the poll below looks for.
    processes.push_back(Spawn("openbox --sm-disable --config-file " GLYPHWALK_OPENBOX_CONFIG
                              " --startup 'xprop -root -format READY 8s -set READY yes'"));
    ASSERT(Eventually([] { return Shell("xprop -root READY").find("yes") != std::string::npos; }));
}

std::string Shell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT(pipe);
    std::string output;
    for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    const bool command_succeeded = pclose(pipe) == 0;
    ASSERT(command_succeeded);
    return output;
}
