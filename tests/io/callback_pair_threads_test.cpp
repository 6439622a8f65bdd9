// A callback and its user pointer cross threads as one pair.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "wyio.h"

namespace {

// Counts calls whose user pointer belongs to the other pair; atomic because the reader thread
// increments it while the main thread reads it at the end.
std::atomic<int> mismatches{0};

void First(const char*, int, void* user) {
    if (user != reinterpret_cast<void*>(1)) ++mismatches;
}
void Second(const char*, int, void* user) {
    if (user != reinterpret_cast<void*>(2)) ++mismatches;
}

// Always reports itself open and accepts every byte, so writes run without any device.
struct MonitoredIO : WyIO {
    bool IsOpened() override { return true; }
    int WriteOnce(const char*, int length, int) override { return length; }
};

}  // namespace

// The writer swaps between the pairs (First, 1) and (Second, 2) 20000 times while the reader keeps
// writing; if callback and pointer were stored apart, the reader could call First with 2 and count
// a mismatch.
TEST(CallbackPairThreadsTest, ReadersNeverSeeACallbackWithAnotherPairsUser) {
    MonitoredIO port;
    port.SetWriteCallback(&First, reinterpret_cast<void*>(1));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            if (i % 2) port.SetWriteCallback(&First, reinterpret_cast<void*>(1));
            else port.SetWriteCallback(&Second, reinterpret_cast<void*>(2));
        }
        // Set only after the last swap, so the reader keeps writing for the writer's whole run.
        stop = true;
    });
    std::thread reader([&] {
        while (!stop) port.Write("x", 1, 10);
    });
    writer.join();
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(CallbackPairThreadsTest, ConcurrentCloseAndNotifyClosesExactlyOnce) {
    struct CountingIO : WyIO {
        std::atomic<bool> open{true};
        std::atomic<int> closes{0};
        bool IsOpened() override { return open; }
        void Close() override {
            ++closes;
            open = false;
        }
    };
    // Repeated 200 times so the two threads get many chances to race.
    for (int round = 0; round < 200; ++round) {
        CountingIO port;
        std::atomic<int> notified{0};
        port.SetClosedCallback([](void* u) { ++*static_cast<std::atomic<int>*>(u); }, &notified);
        std::thread a([&] { port.CloseAndNotify(); });
        std::thread b([&] { port.CloseAndNotify(); });
        a.join();
        b.join();
        // A loser of the guard returns at once; the winner closes once and notifies once.
        EXPECT_LE(port.closes.load(), 1);
        EXPECT_EQ(notified.load(), port.closes.load());
        // A third call after both threads finished finds the port closed and leaves both counts at
        // one, so across all three calls the port closed exactly once.
        port.CloseAndNotify();
        EXPECT_EQ(port.closes.load(), 1);
        EXPECT_EQ(notified.load(), 1);
    }
}
