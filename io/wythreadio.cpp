#include "wythreadio.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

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

void WyReceiveRing::Push(char byte) {
    while (IsFull()) std::this_thread::yield();
    std::uint32_t w = writeIndex.load(std::memory_order_relaxed);
    data[w] = byte;
    writeIndex.store((w + 1) % static_cast<std::uint32_t>(capacity), std::memory_order_release);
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

void WyThreadIO::StopReader() {
    stopFlag.store(1);
    while (IsReaderRunning()) PollSleep();
}

void WyThreadIO::StopThreads() {
    StopReader();
    while (IsCloserRunning()) PollSleep();
}

void WyThreadIO::StartReadThread() {
    // An open of a port that is already open must not start a second reader on one ring.
    if (IsReaderRunning()) return;
    int started = readerStarts.fetch_add(1) + 1;
    stopFlag.store(0);
    try {
        std::thread([this] { readThreadFunc(); }).detach();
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
    while (IsReaderRunning()) SleepMs(1);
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

void WyThreadIO::readThreadFunc() {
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
                SleepMs(1);
            } else {
                NotifyRead(chunk, n);
                // Byte by byte, in order: a full ring makes the reader wait for room (no
                // byte is overwritten or skipped) until a stop is asked; a port that has
                // closed drops the rest of the chunk.
                bool leave = false;
                int i = 0;
                while (i < n) {
                    if (!IsOpened()) break;
                    if (ring->IsFull()) {
                        if (stopFlag.load()) {
                            leave = true;
                            break;
                        }
                        SleepMs(1);
                        continue;
                    }
                    ring->Push(chunk[i++]);
                }
                if (leave) break;
            }
            if (!IsOpened()) break;
        }
    }
    // Nothing of this object may be touched after this: the destructor may be waiting.
    readerExited.fetch_add(1);
}

void WyThreadIO::StartCloseThread() {
    int started = closerStarts.fetch_add(1) + 1;
    std::printf("StartCloseThread %p started:%d\n", static_cast<void*>(this), started);
    std::fflush(stdout);
    try {
        std::thread([this] { closeThreadFunc(); }).detach();
    } catch (...) {
        // An exception leaving the reader thread would end the process. Without a closing
        // thread the reader still leaves; the owner's close then closes the port.
        closerEntered.fetch_add(1);
        closerExited.fetch_add(1);
        return;
    }
    while (closerEntered.load() != started) PollSleep();
}

void WyThreadIO::closeThreadFunc() {
    int entered = closerEntered.fetch_add(1) + 1;
    std::printf("closeThreadFunc  %p entered:%d\n", static_cast<void*>(this), entered);
    std::fflush(stdout);
    CloseAndNotify();
    closerExited.fetch_add(1);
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

void WyThreadIO::ClearReceiveBuffer() { ring->Clear(); }
