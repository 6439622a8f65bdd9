// Flat calls on one handle from several threads while another thread closes it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "wyhandle.h"
#include "wyprinter.h"
#include "wytest.h"

namespace {

// A transport that several threads may write at once.
struct SharedIO : WyIO {
    // Atomic, because the closer thread sets it while writer threads read it.
    std::atomic<bool> open{true};
    std::atomic<int> bytes{0};
    bool IsOpened() override { return open; }
    void Close() override { open = false; }
    // Fails once the port is closed, and otherwise accepts the whole length at once, so a write
    // can only return 4 or -1.
    int WriteOnce(const char*, int length, int) override {
        if (!open) return WyIOResultFailed;
        bytes += length;
        return length;
    }
};

}  // namespace

// Fifty rounds vary how the writes and closes interleave. Every write must give either 4 or -1,
// and after all joins the handle must be gone from the registry.
TEST(HandleThreadsTest, CallsRacingWithCloseEitherWriteOrFailAndTheHandleGoesOnce) {
    for (int round = 0; round < 50; ++round) {
        SharedIO port;
        void* h = WyOpenHandle([&](WyPrinterHandle&) -> WyIO* { return &port; });
        ASSERT_NE(h, nullptr);
        // Threads spin until go is set, so writers and closer start together.
        std::atomic<bool> go{false};
        std::atomic<int> bad{0};
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            writers.emplace_back([&] {
                while (!go) std::this_thread::yield();
                for (int i = 0; i < 200; ++i) {
                    int r = WyPort_Write(h, "abcd", 4, 10);
                    // Counts any result other than a full write or a failure.
                    if (r != 4 && r != -1) ++bad;
                }
            });
        }
        // Closes twice, so a second close racing with writes must also be harmless.
        std::thread closer([&] {
            while (!go) std::this_thread::yield();
            WyPort_Close(h);
            WyPort_Close(h);
        });
        go = true;
        for (auto& w : writers) w.join();
        closer.join();
        EXPECT_EQ(bad.load(), 0);
        EXPECT_EQ(WyHandleRegistry::Instance().RegisteredCount(), 0);
    }
}

// Two threads set the same settings with different values and query tickets. Afterwards each
// cached setting must hold one of the two threads' values, never a mix. The ticket index must be 2
// × 500 = 1000.
TEST(HandleThreadsTest, SettersAndTicketQueriesOnOneHandleFromTwoThreadsKeepTheCache) {
    SharedIO port;
    void* h = WyOpenHandle([&](WyPrinterHandle&) -> WyIO* { return &port; });
    ASSERT_NE(h, nullptr);
    constexpr int kCalls = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                WyPos_SetLineSpacing(h, 10 + t);
                WyPos_SetCharSize(h, t, t);
                WyPos_SetBarcodeHeight(h, 50 + t);
                WyPos_QueryPrintResult(h, 0);  // no reader here: counts, then fails to read
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // The handle is still registered because it has not been closed yet.
    const WyPrinterSettings& s = WyHandleRegistry::Instance().Lookup(h)->settings;
    EXPECT_TRUE(s.lineSpacing == 10 || s.lineSpacing == 11);
    EXPECT_TRUE(s.barcodeHeight == 50 || s.barcodeHeight == 51);
    EXPECT_EQ(s.ticketIndex, 2 * kCalls) << "every query counted once";
    WyPort_Close(h);
}
