// The server's side of the upgrade from HTTP to WebSocket.
#pragma once

/// Reads the upgrade request from `sock` and answers it. A request that fails any check gets no answer.
/// Returns whether the connection now carries WebSocket frames.
[[nodiscard]] bool AcceptUpgrade(int sock);
