// The abstract port of the SDK and the holder that the printer classes build on.
#ifndef WY_IO_H
#define WY_IO_H

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "wyiotypes.h"
#include "wythreadwaits.h"

// Called after every write that moved at least one byte, on the writing thread. Callers of
// the SDK cannot set one, so it is not part of the public types.
typedef void (*WyWriteCallback)(const char* data, int length, void* user);

// A callback and its user pointer, published as one pair. Writers are rare (the owner sets
// a pair once after opening); readers are the port's threads. A sequence counter lets a
// reader see either the old pair or the new one, never a mix, without a lock on the reader
// side.
template <typename Fn>
class WyCallbackPair {
public:
    void Store(Fn fn, void* user) {
        unsigned seq = sequence.load(std::memory_order_relaxed);
        for (;;) {
            if ((seq & 1u) == 0 &&
                sequence.compare_exchange_weak(seq, seq + 1, std::memory_order_acquire))
                break;
            seq = sequence.load(std::memory_order_relaxed);
        }
        // The user pointer goes first, so a reader that races with a first set never sees
        // the new callback with the old user pointer even without the sequence check.
        this->user.store(user, std::memory_order_release);
        this->fn.store(fn, std::memory_order_release);
        sequence.store(seq + 2, std::memory_order_release);
    }

    // Returns the callback (null when none is set) and stores its user pointer.
    Fn Load(void** userOut) const {
        for (;;) {
            unsigned before = sequence.load(std::memory_order_acquire);
            if (before & 1u) continue;
            Fn f = fn.load(std::memory_order_acquire);
            // Acquire loads: the second look at the counter cannot move above them.
            void* u = user.load(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) == before) {
                *userOut = u;
                return f;
            }
        }
    }

    bool IsSet() const { return fn.load(std::memory_order_acquire) != nullptr; }

private:
    std::atomic<Fn> fn{nullptr};
    std::atomic<void*> user{nullptr};
    std::atomic<unsigned> sequence{0};
};

// The whole-second clock of the composite waits. Tests may replace it to run deadlines fast.
using WySecondsClock = std::int64_t (*)();
std::int64_t WyNowSeconds();
void WySetSecondsClock(WySecondsClock clock);  // null restores the C library's time()

// Deadline of the composite operations: limit = (timeoutMs + 999) / 1000 whole seconds in
// unsigned arithmetic; it has passed once more than limit whole seconds have elapsed.
class WyDeadline {
public:
    explicit WyDeadline(int timeoutMs);
    bool Passed() const;

private:
    std::uint32_t limitSeconds;
    std::int64_t start;
};

// Reads a one-byte cancel flag that another thread may set.
inline bool WyCancelRequested(const char* cancelFlag) {
    return cancelFlag != nullptr && __atomic_load_n(cancelFlag, __ATOMIC_ACQUIRE) != 0;
}

class WyIO {
public:
    virtual ~WyIO();
    virtual bool Open(const char* name);
    virtual bool OpenA(const char* name);
    virtual bool OpenW(const wchar_t* name);
    virtual bool IsOpened();
    virtual bool IsReadable();
    virtual bool IsWritable();
    virtual void Close();
    // Closes an open port and calls the closed callback, once per close. A call that meets
    // a close under way returns once that close has ended, its callback included, unless
    // the rule of wythreadwaits.h refuses the wait: made inside that close (from its closed
    // callback), or where that close waits, directly or through others, for the caller.
    virtual void CloseAndNotify();
    // The destruction of a port whose threads still live (a callback that closed its own
    // handle goes on after the close) is left to the last of them: they run release once
    // they have ended, and this returns true. False, keeping nothing, when none lives.
    virtual bool HoldUntilThreadsEnd(WyRelease release);
    virtual void SleepMs(int ms);
    virtual void ClearReceiveBuffer();
    virtual int Flush();
    virtual int WriteOnce(const char* data, int length, int timeoutMs);
    virtual int Write(const char* data, int length, int timeoutMs);
    virtual int ReadOnce(char* buffer, int length, int timeoutMs, const char* cancelFlag);
    virtual int ReadOnceMonitored(char* buffer, int length, int timeoutMs, const char* cancelFlag);
    virtual int Read(char* buffer, int length, int timeoutMs);
    virtual int Read2(char* buffer, int length, int timeoutMs);
    virtual int ReadUntilByte(char* buffer, int maxLength, int timeoutMs, char terminator);
    virtual int ReadUntilPattern(char* buffer, int maxLength, int timeoutMs, const char* pattern,
                                 int patternLength, bool* found);
    virtual int ReadExact(char* buffer, int length, int timeoutMs);
    virtual int WriteAll(const char* data, int length, int timeoutMs);
    virtual int QueryByte(const char* request, int length, int timeoutMs);
    virtual int QueryExact(const char* request, int requestLength, char* reply, int replyLength,
                           int timeoutMs);
    virtual void SetReadCallback(WyReadCallback callback, void* user);
    virtual void SetWriteCallback(WyWriteCallback callback, void* user);
    virtual void SetClosedCallback(WyClosedCallback callback, void* user);

    // Monitor calls for code that writes with WriteOnce and reports to the monitor itself.
    void NotifyWrite(const char* data, int length);
    void NotifyRead(const char* data, int length);

    // Whether a query (see WyQueryScope) is in progress on this port.
    bool QueryInProgress() const { return queriesInProgress.load() > 0; }

protected:
    WyIO() = default;
    WyIO(const WyIO&) = delete;
    WyIO& operator=(const WyIO&) = delete;

    WyCallbackPair<WyReadCallback> readCallback;
    WyCallbackPair<WyWriteCallback> writeCallback;
    WyCallbackPair<WyClosedCallback> closedCallback;
    // The close under way: one at a time, and what a second close waits for.
    WyActivity closing;

private:
    friend class WyQueryScope;
    std::atomic<std::int32_t> queriesInProgress{0};
};

// Marks a query in progress on a port for as long as it lives: from the query's first
// step (emptying the receive ring) to its last read, the gaps between its reads included.
// Meanwhile a threaded port's reader waits for room in a full receive ring instead of
// dropping what does not fit, so the reply that follows other bytes is not lost. A null
// port is allowed and marks nothing.
class WyQueryScope {
public:
    explicit WyQueryScope(WyIO* port) : io(port) {
        if (io) io->queriesInProgress.fetch_add(1);
    }
    ~WyQueryScope() {
        if (io) io->queriesInProgress.fetch_sub(1);
    }
    WyQueryScope(const WyQueryScope&) = delete;
    WyQueryScope& operator=(const WyQueryScope&) = delete;

private:
    WyIO* const io;
};

// Forwards the port operations to a port it does not own; without a port every operation
// answers -1 or false, or does nothing.
class WyIOHolder {
public:
    WyIOHolder() = default;
    virtual ~WyIOHolder();
    virtual void SetIO(WyIO* io);
    virtual WyIO* GetIO();
    virtual bool Open(const char* name);
    virtual bool OpenA(const char* name);
    virtual bool OpenW(const wchar_t* name);
    virtual bool IsOpened();
    virtual void CloseAndNotify();
    virtual void SleepMs(int ms);
    virtual int WriteOnce(const char* data, int length, int timeoutMs);
    virtual int Read(char* buffer, int length, int timeoutMs);
    virtual void ClearReceiveBuffer();
    virtual void ClearReceiveBuffer2();
    virtual int Write(const char* data, int length, int timeoutMs);
    virtual int Read2(char* buffer, int length, int timeoutMs);
    virtual int ReadUntilByte(char* buffer, int maxLength, int timeoutMs, char terminator);
    virtual int ReadUntilPattern(char* buffer, int maxLength, int timeoutMs, const char* pattern,
                                 int patternLength, bool* found);
    virtual int ReadExact(char* buffer, int length, int timeoutMs);
    virtual int WriteAll(const char* data, int length, int timeoutMs);
    virtual int QueryByte(const char* request, int length, int timeoutMs);
    virtual int QueryExact(const char* request, int requestLength, char* reply, int replyLength,
                           int timeoutMs);
    virtual void SetReadCallback(WyReadCallback callback, void* user);
    virtual void SetWriteCallback(WyWriteCallback callback, void* user);

protected:
    WyIOHolder(const WyIOHolder&) = delete;
    WyIOHolder& operator=(const WyIOHolder&) = delete;

    WyIO* io = nullptr;
};

// Narrow and wide text helpers: each result is a new heap block for the C library's free,
// null for a null text or when memory runs out.
wchar_t* WyMbsToWcsDup(const char* text);
wchar_t* WyWcsDup(const wchar_t* text);
char* WyWcsToMbsDup(const wchar_t* text);

// The wide entry points' rule: each text narrowed with WyWcsToMbsDup, the plain operation
// called with the copies (a conversion that yields null passes null on), the copies freed.
template <typename F>
bool WyWithNarrow(const wchar_t* text, F call) {
    char* narrow = WyWcsToMbsDup(text);
    bool result = call(narrow);
    std::free(narrow);
    return result;
}

template <typename F>
bool WyWithNarrow(const wchar_t* first, const wchar_t* second, F call) {
    return WyWithNarrow(first, [&](const char* a) {
        return WyWithNarrow(second, [&](const char* b) { return call(a, b); });
    });
}

// Copy routine shared with the text conversion of the printer layer.
char* WyText_StrDup(const char* s);

#endif
