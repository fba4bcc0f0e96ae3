// What a game tells the server. Each function does nothing while there is no connection, and may lose the one that
// there is.
#pragma once

#include <cstdint>
#include <string_view>

struct Human;

void SendTalk(std::string_view text);
void SendPose(const Human& human);
/// Probes ten times a second, but never before the last probe was answered.
void SendLagProbeIfDue(uint64_t now);
