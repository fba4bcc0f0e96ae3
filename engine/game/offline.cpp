// The connection hooks of a program that never joins a server, the server itself and the editor: there is no
// connection, nothing can be sent, and nothing ever arrives.
#include "engine/game/server.h"
#include "engine/host/host.h"

Server* server = nullptr;

bool Server::Send(const uint8_t*, int) { return false; }
void Server::Proc() {}
void Server::Log(const char*) {}
