// Every program keeps the player's stored phrases in the same file of its working directory, and none has anything to
// do once the file is written.
#include "engine/host/host.h"

const char* GetConfPath() { return "glyphwalk.cfg"; }
void SyncConf() {}
