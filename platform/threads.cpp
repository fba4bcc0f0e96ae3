// The thread and mutex functions of services.h. In a file of their own, they bring the network layer only into a
// program that calls them.
#include "net/network.h"
#include "platform/services.h"

VYK_THREAD* vykCreateThread(void* (*fn)(void*), void* arg) { return THREAD_CREATE(fn, arg); }
void* vykWaitForThread(VYK_THREAD* thread) { return THREAD_JOIN(thread); }

VYK_MUTEX* vykCreateMutex() { return MUTEX_CREATE(); }
void vykDeleteMutex(VYK_MUTEX* mutex) { MUTEX_DELETE(mutex); }
int vykMutexLock(VYK_MUTEX* mutex) { return MUTEX_LOCK(mutex); }
int vykMutexUnlock(VYK_MUTEX* mutex) { return MUTEX_UNLOCK(mutex); }
