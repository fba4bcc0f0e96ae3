// What the windowed programs need of the operating system besides windows: the clock, folders, threads and mutexes.
// Nothing here needs a display.
#pragma once

#include <cstdint>

/// Microseconds on the monotonic clock.
uint64_t vykGetTime();

enum VYK_DirItem : int {
    VYK_DIR = 0,
    VYK_FILE = 1,
};

/// Returns false to end the listing.
using DirItemFn = bool (*)(VYK_DirItem kind, const char* name, void* cookie);

/// Reports the folders ("." and ".." too) and regular files in `path`, in the system's order; links and devices are
/// left out. Returns how many `cb` accepted (all of them if it is null), or -1 when the folder cannot be opened.
int vykListDir(const char* path, DirItemFn cb, void* cookie);

bool vykSetCurDir(const char* path);
/// Stores the working directory, ending in '/' if there is room for that. False, with `buf` empty, when it cannot be
/// read or does not fit.
bool vykGetCurDir(char* buf, int size);

// The threads and mutexes are those of the network layer, under this layer's names.
using VYK_THREAD = struct THREAD_HANDLE;
using VYK_MUTEX = struct MUTEX_HANDLE;

/// Null when the thread cannot be started.
VYK_THREAD* vykCreateThread(void* (*fn)(void*), void* arg);
/// Waits for the thread, frees the handle and returns the thread's result.
void* vykWaitForThread(VYK_THREAD* thread);

VYK_MUTEX* vykCreateMutex();
void vykDeleteMutex(VYK_MUTEX* mutex);
/// Both return 0 or a POSIX error number.
int vykMutexLock(VYK_MUTEX* mutex);
int vykMutexUnlock(VYK_MUTEX* mutex);
