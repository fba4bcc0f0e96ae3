// Pseudo-terminals: run another program as if in a terminal of ours.
//
// Open and close them on the main thread. vykReadPTY blocks, so it is meant for a thread of its own, which
// vykUnblockPTY or vykClosePTY wakes.
#pragma once

#include <cstddef>

struct VYK_PTY;
/// Whatever the owner attaches to a pseudo-terminal.
struct VYK_VT;

/// Starts `path`, searched for as a shell would, on a terminal of `w` columns and `h` rows. A null `argv` is an empty
/// list, a null `envp` our own environment. Null on failure; a program that cannot be run shows as a child that has
/// ended with status 1.
VYK_PTY* vykOpenPty(int w, int h, const char* path, char* const argv[], char* const envp[]);

/// Wakes a blocked reader, hangs up, and waits for the program to end. No call on `pty` may begin after this one has.
void vykClosePTY(VYK_PTY* pty);

/// Waits for output and reads some. Returns the count, or -1 once the program has ended or reading was unblocked.
long vykReadPTY(VYK_PTY* pty, void* buf, size_t size);
/// Types at the program. Returns the count written, or -1.
long vykWritePTY(VYK_PTY* pty, const void* buf, size_t size);
/// Makes a blocked vykReadPTY, and every later one, return -1.
void vykUnblockPTY(VYK_PTY* pty);
void vykResizePTY(VYK_PTY* pty, int w, int h);

void vykSetPtyVT(VYK_PTY* pty, VYK_VT* vt);
VYK_VT* vykGetPtyVT(VYK_PTY* pty);
