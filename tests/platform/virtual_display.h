// An X server with OpenGL that exists while the object does, and that DISPLAY names meanwhile.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct VirtualDisplay {
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 960;

    /// A server that cannot be started ends the test program.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// Returns once it manages the screen.
    void StartWindowManager();

    std::vector<pid_t> processes;
};

/// Runs a shell command, which must succeed, and returns what it printed.
std::string Shell(const std::string& command);
