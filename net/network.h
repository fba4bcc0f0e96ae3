// The network layer: TCP sockets, the HTTP upgrade and WebSocket framing on top of them, and the threads, locks and
// counters that a program needs to serve them.
//
// Sockets are plain descriptors, which the programs create, bind, accept and connect themselves. The layer keeps no
// state and prints nothing, and any thread may call any function. Whatever reads or writes a socket blocks, carries on
// after a signal, and returns 0 or less when the connection is of no further use.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <span>

#include "base/bytes.h"

// Threads

struct THREAD_HANDLE;
using ThreadFn = void* (*)(void* arg);

/// Starts a thread that must be joined. Null when it could not be started.
THREAD_HANDLE* THREAD_CREATE(ThreadFn fn, void* arg);
/// Waits for the thread, frees its handle and returns what its function returned.
void* THREAD_JOIN(THREAD_HANDLE* thread);
[[nodiscard]] bool THREAD_CREATE_DETACHED(ThreadFn fn, void* arg);
void THREAD_SLEEP(int ms);

// Locks

/// Not recursive. A waiting writer goes before the readers that come after it.
struct RWLOCK_HANDLE;
RWLOCK_HANDLE* RWLOCK_CREATE();
void RWLOCK_DELETE(RWLOCK_HANDLE* lock);
void RWLOCK_READ_LOCK(RWLOCK_HANDLE* lock);
void RWLOCK_READ_UNLOCK(RWLOCK_HANDLE* lock);
void RWLOCK_WRITE_LOCK(RWLOCK_HANDLE* lock);
void RWLOCK_WRITE_UNLOCK(RWLOCK_HANDLE* lock);

/// Not recursive either.
struct MUTEX_HANDLE;
MUTEX_HANDLE* MUTEX_CREATE();
void MUTEX_DELETE(MUTEX_HANDLE* mutex);
/// These two return the platform's result, 0 on success.
int MUTEX_LOCK(MUTEX_HANDLE* mutex);
int MUTEX_UNLOCK(MUTEX_HANDLE* mutex);

/// Holds a lock until the end of the scope. A null handle stands for a lock that need not be taken.
template <typename Handle, auto kLock, auto kUnlock>
class ScopedLock {
public:
    explicit ScopedLock(Handle* handle) : handle_(handle) {
        if (handle_) kLock(handle_);
    }
    ~ScopedLock() {
        if (handle_) kUnlock(handle_);
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Handle* handle_;
};
using ReadLock = ScopedLock<RWLOCK_HANDLE, RWLOCK_READ_LOCK, RWLOCK_READ_UNLOCK>;
using WriteLock = ScopedLock<RWLOCK_HANDLE, RWLOCK_WRITE_LOCK, RWLOCK_WRITE_UNLOCK>;
using MutexLock = ScopedLock<MUTEX_HANDLE, MUTEX_LOCK, MUTEX_UNLOCK>;

// Atomic counters

/// Each of these is sequentially consistent, wraps around, and returns the new value.
inline unsigned INTERLOCKED_ADD(volatile unsigned* p, unsigned n) { return __atomic_add_fetch(p, n, __ATOMIC_SEQ_CST); }
inline unsigned INTERLOCKED_SUB(volatile unsigned* p, unsigned n) { return __atomic_sub_fetch(p, n, __ATOMIC_SEQ_CST); }
inline unsigned INTERLOCKED_INC(volatile unsigned* p) { return INTERLOCKED_ADD(p, 1); }
inline unsigned INTERLOCKED_DEC(volatile unsigned* p) { return INTERLOCKED_SUB(p, 1); }
inline unsigned INTERLOCKED_READ(const volatile unsigned* p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }

// Sockets

/// Start and stop the socket layer, for which Linux needs nothing done. TCP_INIT returns 0 on success.
int TCP_INIT();
void TCP_CLEANUP();

/// Finds the IPv4 address of `host`, or with a null `host` the one to listen on. Returns getaddrinfo's code, 0 on
/// success.
int TCP_RESOLVE(const char* host, const char* port, sockaddr_in& address);
/// Sets a connection up for a game: small messages leave at once, and an outage of up to 20 s on the way is ridden out.
/// Every read and write of the socket fails once what this end sent has waited 50 s to be acknowledged, or once the
/// peer's host has answered nothing for 50 s; so a longer outage can end the connection after the link came back. A
/// peer whose host acknowledges is never ended by that.
void TCP_TUNE(int sock);
/// Ends the connection and wakes every thread that waits on it. The descriptor stays taken until TCP_CLOSE, which
/// makes this the safe way to stop a socket that another thread uses.
void TCP_SHUTDOWN(int sock);
void TCP_CLOSE(int sock);

/// Sends all `len` bytes and returns `len`. A peer that has gone raises no SIGPIPE.
int TCP_WRITE(int sock, const uint8_t* data, int len);
/// Receives exactly `size` bytes and returns `size`, or 0 when the peer closed first.
int TCP_READ(int sock, uint8_t* buf, int size);
/// Receives what has arrived, at least one byte and at most `size`, and returns the count.
int TCP_READ_SOME(int sock, uint8_t* buf, int size);

// HTTP

/// HTTP_READ receives at most this many bytes at a time.
constexpr int kHttpChunkSize = 2048;
/// A colon without a space behind it, or a name or value of more than 65,536 bytes.
constexpr int kHttpSyntaxError = -2;

/// Takes one line of a header block; `name` is null for the first line. A negative result ends the read.
using HttpHeaderFn = int (*)(const char* name, const char* value, void* cookie);

/// Reads one header block, whose lines end in CR LF, and hands its lines to `cb`. A later line without a colon is
/// skipped. Returns the number of bytes that arrived behind the block, and copies them to `rest`, which is null or
/// holds kHttpChunkSize bytes. Otherwise `rest` becomes an empty string, and the result is that of `cb`,
/// kHttpSyntaxError, or that of the failed receive. So 0 also means that the peer closed before the block ended.
int HTTP_READ(int sock, HttpHeaderFn cb, void* cookie, char* rest);
/// The same for bytes in memory, which count as one chunk after which the peer closed.
int HTTP_PARSE(std::span<const uint8_t> bytes, HttpHeaderFn cb, void* cookie);

// WebSocket (RFC 6455)

/// The opcodes. Frames are written unmasked in both directions, and read masked or not.
constexpr int kWsContinuation = 0;
constexpr int kWsText = 1;
constexpr int kWsBinary = 2;
constexpr int kWsPing = 9;
constexpr int kWsPong = 10;

/// A frame that does not fit, a control frame of more than 125 bytes, or an opcode not named above (a close too).
constexpr int kWsProtocolError = -1;

/// Sends one message and returns `len`; an empty one is not sent. A `frag` above 0 cuts it into even frames of at
/// most that many bytes.
int WS_WRITE(int sock, const uint8_t* data, int len, int frag, int opcode);
/// Appends `message` as one frame, so that a single TCP_WRITE can send many messages.
void WS_APPEND(ByteWriter& frames, std::span<const uint8_t> message, int opcode);

/// Reads one message of at most `size` bytes, and not a byte beyond it, answering pings on the way. Returns its
/// length, 0 when its first frame is empty, kWsProtocolError, or the result of the receive or the pong that failed.
/// `opcode`, unless null, receives the opcode of each frame.
int WS_READ(int sock, uint8_t* buf, int size, int* opcode);

/// A size for `read_ahead` below, in bytes: it takes one step's news of a full server, about 1,300, in one receive.
constexpr int kWsReadAheadSize = 4096;

/// The receiving end of a connection that one thread reads for its whole life.
struct WebSocketReader {
    int sock = -1;
    /// With this room, one receive fetches as many frames as have arrived.
    std::span<uint8_t> read_ahead;
    /// Held while a pong is written. For a socket that another thread writes to under the same lock.
    MUTEX_HANDLE* send_lock = nullptr;
    /// Received and not yet parsed. Set it and leave the socket out to read frames from memory.
    std::span<const uint8_t> unread;
};
/// As WS_READ above, except that what arrives behind the message may wait in `reader` for the next call.
int WS_READ(WebSocketReader& reader, uint8_t* buf, int size, int* opcode);
