// The stream-port base: a reader thread that fills a receive ring, reads served from that
// ring, and a closing thread that reports a lost connection.
#ifndef WY_THREADIO_H
#define WY_THREADIO_H

#include <atomic>
#include <cstdint>

#include "wyio.h"

// Single-producer single-consumer byte ring: the reader thread pushes, the thread that
// runs Read or ClearReceiveBuffer pops. One slot always stays free, and a byte in the ring
// is never overwritten.
class WyReceiveRing {
public:
    WyReceiveRing();
    ~WyReceiveRing();
    WyReceiveRing(const WyReceiveRing&) = delete;
    WyReceiveRing& operator=(const WyReceiveRing&) = delete;

    bool IsEmpty() const;
    bool IsFull() const;
    int Count() const;
    // Producer: stores as many of the bytes as there is room for, in order, and returns
    // how many; it never waits.
    int Push(const char* bytes, int length);
    char Pop();            // consumer; waits while the ring is empty
    void Clear();          // consumer; drops every byte waiting now

    static constexpr int kCapacity = 16384;

private:
    const std::int32_t capacity = kCapacity;
    char* data;
    std::atomic<std::uint32_t> readIndex{0};
    std::atomic<std::uint32_t> writeIndex{0};
};

class WyThreadIO : public virtual WyIO {
public:
    WyThreadIO();
    ~WyThreadIO() override;

    virtual void StartReadThread();
    virtual void StopReadThread();
    virtual unsigned SetReadChunkSize(unsigned n);

    int Read(char* buffer, int length, int timeoutMs) override;
    // Drops every byte received before it, the chunk the reader has taken from the
    // transport and not yet stored included: a query empties the ring first, and bytes that
    // came before its request are never its reply. Bytes the reader takes afterwards stay.
    void ClearReceiveBuffer() override;
    // As the port interface's, and then waits until the closing thread and the reader have
    // ended: a closed callback on the closing thread, or a read callback that closed the
    // port itself and goes on, may still be running, and their user data may go as soon as
    // the close returns. The waits follow the rule of wythreadwaits.h.
    void CloseAndNotify() override;
    bool HoldUntilThreadsEnd(WyRelease release) override;

    bool IsReaderRunning() const;
    bool IsCloserRunning() const;

protected:
    // Sets the stop flag and waits until the reader and the closing thread have ended.
    // Every instantiated port class calls it first thing in its destructor: with virtual
    // bases the most-derived part goes first, and a live reader calls its operations.
    void StopThreads();
    // Sets the stop flag and waits until the reader has ended or no longer uses the
    // transport (the transports' Close). A reader inside its read callback has done with
    // the transport, and the callback may be waiting for this very thread (a reader that
    // closes its own port from the callback would otherwise wait for itself).
    void StopReader();
    // Waits until the reader has left, once the transport is released (the end of the
    // transports' Close): a reader that StopReader left in its read callback finishes it
    // there, and the callback's user data may go as soon as the close returns. On the
    // reader itself (its callback may be what closes), or where the reader waits, itself or
    // through other closes, for the caller, it does not wait (see wythreadwaits.h).
    void AwaitReaderLeft();
    const char* CancelFlag() const { return reinterpret_cast<const char*>(&stopFlag); }
    void SetChunkSizeDirect(int n) { readChunkSize.store(n, std::memory_order_relaxed); }

    WyReceiveRing* ring;
    std::atomic<std::int32_t> readerStarts{0};
    std::atomic<std::int32_t> readerEntered{0};
    std::atomic<std::int32_t> readerExited{0};
    std::atomic<char> stopFlag{0};
    std::atomic<std::int32_t> readChunkSize{64};
    std::atomic<std::int32_t> closerStarts{0};
    std::atomic<std::int32_t> closerEntered{0};
    std::atomic<std::int32_t> closerExited{0};
    // What a close waits for, and what holds the port's destruction while they live.
    WyThreadLives lives;
    std::atomic<bool> readerInCallback{false};
    // Raised by each ClearReceiveBuffer; a chunk the reader took before a raise is dropped.
    std::atomic<std::uint32_t> ringClears{0};
    // Set while the reader stores into the ring, so that a clear can wait for that moment.
    std::atomic<bool> readerStoring{false};

private:
    WyRelease readThreadFunc();
    void StartCloseThread();
    WyRelease closeThreadFunc();
    void PollSleep();
    void StoreInRing(const char* chunk, int n, std::uint32_t clearsWhenTaken);
    bool OnOwnThread() const;
    bool OnOwnReader() const;
};

static_assert(sizeof(std::atomic<char>) == 1, "the stop flag doubles as a one-byte cancel flag");

#endif
