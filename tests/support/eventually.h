// Waiting for what another thread or process brings about, in such a way that a fault fails and does not hang.
#pragma once

#include <chrono>
#include <thread>

/// Long enough for a busy machine under a sanitizer. Only a failing test waits that long.
constexpr std::chrono::seconds kPatience(60);

/// Calls `is_done` until it holds, or for kPatience. Returns its last result.
[[nodiscard]] bool Eventually(auto&& is_done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!is_done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
