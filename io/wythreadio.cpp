#include "wythreadio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "wythreadwaits.h"

namespace {

// Whether the calling thread is the reader (or else the closing thread) of the port it
// serves.
thread_local bool onReader = false;

}  // namespace

// ---------------------------------------------------------------------------------------
// WyReceiveRing

WyReceiveRing::WyReceiveRing() : data(static_cast<char*>(std::malloc(kCapacity))) {
    if (!data) throw std::bad_alloc();
}

WyReceiveRing::~WyReceiveRing() { std::free(data); }

bool WyReceiveRing::IsEmpty() const {
    std::uint32_t cap = static_cast<std::uint32_t>(capacity);
    return readIndex.load(std::memory_order_acquire) % cap ==
           writeIndex.load(std::memory_order_acquire) % cap;
}

bool WyReceiveRing::IsFull() const {
    std::uint32_t cap = static_cast<std::uint32_t>(capacity);
    return (writeIndex.load(std::memory_order_acquire) + 1) % cap ==
           readIndex.load(std::memory_order_acquire) % cap;
}

int WyReceiveRing::Count() const {
    std::uint32_t cap = static_cast<std::uint32_t>(capacity);
    std::uint32_t w = writeIndex.load(std::memory_order_acquire);
    std::uint32_t r = readIndex.load(std::memory_order_acquire);
    return static_cast<int>((w + cap - r) % cap);
}

int WyReceiveRing::Push(const char* bytes, int length) {
    const std::uint32_t cap = static_cast<std::uint32_t>(capacity);
    const std::uint32_t w = writeIndex.load(std::memory_order_relaxed);
    // Acquire: the consumer has taken the bytes of the slots it gave back.
    const std::uint32_t r = readIndex.load(std::memory_order_acquire);
    const std::uint32_t room = (r + cap - w - 1u) % cap;
    const std::uint32_t n = length > 0 ? std::min(room, static_cast<std::uint32_t>(length)) : 0u;
    const std::uint32_t first = std::min(n, cap - w);
    std::memcpy(data + w, bytes, first);
    std::memcpy(data, bytes + first, n - first);
    writeIndex.store((w + n) % cap, std::memory_order_release);
    return static_cast<int>(n);
}

char WyReceiveRing::Pop() {
    while (IsEmpty()) std::this_thread::yield();
    std::uint32_t r = readIndex.load(std::memory_order_relaxed);
    char byte = data[r];
    readIndex.store((r + 1) % static_cast<std::uint32_t>(capacity), std::memory_order_release);
    return byte;
}

void WyReceiveRing::Clear() {
    // Drops what waits now; bytes the producer stores while this runs stay for the next
    // read (the consumer alone moves readIndex, so one store does it).
    readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release);
}

// ---------------------------------------------------------------------------------------
// WyThreadIO

WyThreadIO::WyThreadIO() : ring(new WyReceiveRing) {}

WyThreadIO::~WyThreadIO() {
    StopThreads();
    delete ring;
}

// The waits of the threaded port poll with a 1 ms sleep. They use the platform sleep
// directly rather than the SleepMs slot: they also run in destructors, where the slot
// may no longer reach the transport's override.
void WyThreadIO::PollSleep() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

bool WyThreadIO::IsReaderRunning() const {
    return readerStarts.load() != readerExited.load();
}

bool WyThreadIO::IsCloserRunning() const {
    return closerStarts.load() != closerExited.load();
}

bool WyThreadIO::OnOwnThread() const { return WyPortServedByThisThread() == this; }

bool WyThreadIO::OnOwnReader() const { return OnOwnThread() && onReader; }

void WyThreadIO::StopReader() {
    stopFlag.store(1);
    WyAwait(lives.reader, &readerInCallback);
}

void WyThreadIO::AwaitReaderLeft() {
    // Whatever the callback still calls on this port fails at once now, so only the
    // callback's own work is waited for.
    WyAwait(lives.reader);
}

void WyThreadIO::CloseAndNotify() {
    WyIO::CloseAndNotify();
    WyAwait(lives.closer);
    WyAwait(lives.reader);
}

bool WyThreadIO::HoldUntilThreadsEnd(WyRelease release) { return lives.Hold(release); }

void WyThreadIO::StopThreads() {
    stopFlag.store(1);
    while (IsReaderRunning()) PollSleep();
    while (IsCloserRunning()) PollSleep();
}

void WyThreadIO::StartReadThread() {
    // The reader of a port closed a moment ago may still be in its read callback; a new
    // reader must not share the ring with it.
    while (IsReaderRunning() && stopFlag.load() && !OnOwnReader()) PollSleep();
    // An open of a port that is already open must not start a second reader on one ring.
    if (IsReaderRunning()) return;
    int started = readerStarts.fetch_add(1) + 1;
    stopFlag.store(0);
    try {
        // Once the reader has counted itself out, this object may be gone: what runs
        // after it touches nothing of it.
        std::thread([this] {
            WyRelease release = readThreadFunc();
            WyServePortOnThisThread(nullptr);
            release();
        }).detach();
    } catch (...) {
        // The reader that never ran counts as entered and gone, so that Close and the
        // destructor, which wait for it, do not wait for ever. The caller sees the error.
        readerEntered.fetch_add(1);
        readerExited.fetch_add(1);
        throw;
    }
    while (readerEntered.load() != started) PollSleep();
}

void WyThreadIO::StopReadThread() {
    stopFlag.store(1);
    while (IsReaderRunning() && !OnOwnReader()) SleepMs(1);
}

unsigned WyThreadIO::SetReadChunkSize(unsigned n) {
    if (n == 0) {
        readChunkSize.store(1);
        return 0;
    }
    unsigned size = n < 1024u ? n : 1024u;
    readChunkSize.store(static_cast<std::int32_t>(size));
    return size;
}

WyRelease WyThreadIO::readThreadFunc() {
    WyServePortOnThisThread(this);
    onReader = true;
    lives.Begin(lives.reader);
    readerEntered.fetch_add(1);
    char chunk[1024];
    if (IsOpened()) {
        for (;;) {
            if (stopFlag.load()) break;
            int size = readChunkSize.load();
            if (size < 1) size = 1;
            if (size > 1024) size = 1024;
            if (!IsOpened() || !IsReadable()) {
                StartCloseThread();
                break;
            }
            int n = ReadOnce(chunk, size, 3600000, CancelFlag());
            if (n < 0) {
                StartCloseThread();
                break;
            }
            if (n == 0) {
                // A close wakes a waiting read that way; it need not wait any longer.
                if (!stopFlag.load()) SleepMs(1);
            } else {
                // Read before the callback sees the chunk: a query begun once it has seen
                // these bytes drops them, as they came before the query.
                const std::uint32_t clears = ringClears.load();
                // Only a callback that is there can keep the reader from the transport
                // for long; without one, a close waits the moment until the reader leaves.
                const bool callback = readCallback.IsSet();
                if (callback) {
                    readerInCallback.store(true);
                    // A stop under way waits for this moment (only then is the lock taken).
                    if (stopFlag.load()) WyWakeWaiters();
                }
                NotifyRead(chunk, n);
                if (callback) readerInCallback.store(false);
                StoreInRing(chunk, n, clears);
            }
            if (!IsOpened()) break;
        }
    }
    // Nothing of this object may be touched after this: the destructor may be waiting.
    return lives.End(lives.reader, readerExited);
}

void WyThreadIO::StoreInRing(const char* chunk, int n, std::uint32_t clearsWhenTaken) {
    // A port that has closed drops the chunk. While no query is in progress, a full ring
    // drops what does not fit: the read callback has had every byte, and the reader must
    // go on reading, or a caller who receives through the callback alone would get nothing
    // more and the printer's sends would block. While a query is in progress it is
    // consuming the ring, and its reply may come after the bytes that fill it: the reader
    // waits for room instead, until the query ends, a stop is asked or the port closes.
    // This never waits for the reader itself: a query made on this thread (from the read
    // callback) has ended before the reader gets here. The bytes in the ring stay as they
    // came. A clear since the chunk was taken drops the rest of it: those bytes came before
    // the clear. This raises the storing flag and then reads the clear count, the clear
    // raises the count and then reads the flag: either this sees the clear, or the clear
    // sees this push and waits for it to land. The flag is never up while the reader waits.
    int stored = 0;
    for (;;) {
        if (!IsOpened()) return;
        readerStoring.store(true);
        if (ringClears.load() != clearsWhenTaken) {
            readerStoring.store(false);
            return;
        }
        stored += ring->Push(chunk + stored, n - stored);
        readerStoring.store(false);
        if (stored == n || !QueryInProgress() || stopFlag.load()) return;
        PollSleep();
    }
}

void WyThreadIO::StartCloseThread() {
    int started = closerStarts.fetch_add(1) + 1;
    std::printf("StartCloseThread %p started:%d\n", static_cast<void*>(this), started);
    std::fflush(stdout);
    try {
        std::thread([this] {
            WyRelease release = closeThreadFunc();
            WyServePortOnThisThread(nullptr);
            release();
        }).detach();
    } catch (...) {
        // An exception leaving the reader thread would end the process. Without a closing
        // thread the reader still leaves; the owner's close then closes the port.
        closerEntered.fetch_add(1);
        closerExited.fetch_add(1);
        return;
    }
    while (closerEntered.load() != started) PollSleep();
}

WyRelease WyThreadIO::closeThreadFunc() {
    WyServePortOnThisThread(this);
    onReader = false;
    lives.Begin(lives.closer);
    int entered = closerEntered.fetch_add(1) + 1;
    std::printf("closeThreadFunc  %p entered:%d\n", static_cast<void*>(this), entered);
    std::fflush(stdout);
    CloseAndNotify();
    return lives.End(lives.closer, closerExited);
}

int WyThreadIO::Read(char* buffer, int length, int timeoutMs) {
    if (!IsOpened()) return WyIOResultFailed;
    if (!IsReaderRunning()) return WyIOResultFailed;
    if (!IsReadable()) return WyIOResultFailed;
    WyDeadline deadline(timeoutMs);
    if (!IsOpened()) return 0;
    int got = 0;
    for (;;) {
        if (deadline.Passed()) break;
        if (got == length) break;
        if (ring->IsEmpty()) {
            SleepMs(1);
        } else {
            buffer[got++] = ring->Pop();
        }
        if (!IsOpened()) break;
    }
    return got;
}

void WyThreadIO::ClearReceiveBuffer() {
    ringClears.fetch_add(1);
    // A push that began before the count was raised lands first and goes with the rest. It
    // copies at most one chunk and never waits, so this spin is short.
    while (readerStoring.load()) std::this_thread::yield();
    ring->Clear();
}
