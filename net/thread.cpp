// Threads and locks, on POSIX threads.
#include "net/network.h"

#include <pthread.h>

#include <chrono>
#include <thread>

struct THREAD_HANDLE {
    pthread_t id;
};

struct RWLOCK_HANDLE {
    // The default kind admits readers for as long as one of them is inside, which under load is for ever.
    pthread_rwlock_t lock = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
};

struct MUTEX_HANDLE {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};

THREAD_HANDLE* THREAD_CREATE(ThreadFn fn, void* arg) {
    pthread_t id;
    if (pthread_create(&id, nullptr, fn, arg) != 0) return nullptr;
    // The new thread may already be running, or even be done, before the caller gets this handle.
    return new THREAD_HANDLE{id};
}

// Call it once for each handle, which is gone afterwards.
void* THREAD_JOIN(THREAD_HANDLE* thread) {
    void* result = nullptr;
    pthread_join(thread->id, &result);
    delete thread;
    return result;
}

// With no handle nobody can wait for the thread, so whatever `arg` points to must live for as long
// as `fn` uses it. The system frees the thread's resources when it ends.
bool THREAD_CREATE_DETACHED(ThreadFn fn, void* arg) {
    pthread_t id;
    if (pthread_create(&id, nullptr, fn, arg) != 0) return false;
    pthread_detach(id);
    return true;
}

void THREAD_SLEEP(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

RWLOCK_HANDLE* RWLOCK_CREATE() { return new RWLOCK_HANDLE; }

// No thread may hold the lock or wait for it any more, since destroying a lock in use is
// undefined. The same goes for MUTEX_DELETE.
void RWLOCK_DELETE(RWLOCK_HANDLE* lock) {
    pthread_rwlock_destroy(&lock->lock);
    delete lock;
}

void RWLOCK_READ_LOCK(RWLOCK_HANDLE* lock) { pthread_rwlock_rdlock(&lock->lock); }

// POSIX has one unlock call for both kinds of hold and tells by itself which one the thread has.
void RWLOCK_READ_UNLOCK(RWLOCK_HANDLE* lock) { pthread_rwlock_unlock(&lock->lock); }

void RWLOCK_WRITE_LOCK(RWLOCK_HANDLE* lock) { pthread_rwlock_wrlock(&lock->lock); }

void RWLOCK_WRITE_UNLOCK(RWLOCK_HANDLE* lock) { pthread_rwlock_unlock(&lock->lock); }

MUTEX_HANDLE* MUTEX_CREATE() { return new MUTEX_HANDLE; }

void MUTEX_DELETE(MUTEX_HANDLE* mutex) {
    pthread_mutex_destroy(&mutex->mutex);
    delete mutex;
}

int MUTEX_LOCK(MUTEX_HANDLE* mutex) { return pthread_mutex_lock(&mutex->mutex); }

int MUTEX_UNLOCK(MUTEX_HANDLE* mutex) { return pthread_mutex_unlock(&mutex->mutex); }
