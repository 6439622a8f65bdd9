// A spooler that fails the port: the server stopped in the middle of a job, and a server
// that takes connections and never answers. The calls that might hang run in a child
// process with a time limit.
#include <gtest/gtest.h>

#include <atomic>

#include "devicetest.h"
#include "privatecups.h"
#include "wychild.h"
#include "wyprinter.h"

using wytest::ElapsedMs;
using wytest::LoopbackPrinter;
using wytest::PrivateCups;
using wytest::SilentCupsServer;

namespace {

void CountClosed(void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }

}  // namespace

TEST(SpoolerFailureTest, ServerStoppedInTheMiddleOfAJobFailsTheWritesAndClosesThePortAtItsEnd) {
    WY_REQUIRE_PRIVATE_NETWORK();
    PrivateCups cups;
    ASSERT_TRUE(cups.Running()) << cups.Error();
    LoopbackPrinter printer;
    ASSERT_TRUE(cups.AddRawQueue("Midway", printer.Port())) << cups.Error();
    void* handle = WyPort_OpenPrn("Midway");
    ASSERT_NE(handle, nullptr);
    std::atomic<int> closed{0};
    WyPort_SetClosedCallback(handle, &CountClosed, &closed);
    ASSERT_EQ(WyPort_Write(handle, "first half\n", 11, 1000), 11);

    cups.Stop();
    const std::string rest(4096, 'r');
    int result = WyPort_Write(handle, rest.data(), static_cast<int>(rest.size()), 1000);
    EXPECT_TRUE(result == -1 || (result >= 0 && result < static_cast<int>(rest.size())))
        << "the write that meets the failure does not report the whole block: " << result;
    EXPECT_EQ(WyPos_PrintTextA(handle, "more text\n"), 0) << "nor does a command after it";
    EXPECT_EQ(closed.load(), 0) << "a failed write alone leaves the port to its owner";

    WyPort_EndJob(handle);
    EXPECT_EQ(closed.load(), 1) << "the document whose end fails closes the port and says so";
    EXPECT_EQ(WyPort_Write(handle, "x", 1, 1000), -1);
    WyPort_Close(handle);
    EXPECT_EQ(closed.load(), 1);
}

TEST(SpoolerFailureTest, ServerThatNeverAnswersGivesAnEmptyListAndAFailedOpenWithinSeconds) {
    SilentCupsServer server;
    ASSERT_TRUE(server.Ok());
    // Each call in its own child: a call that waits for the answer for good is killed by
    // the child's time limit and fails the test instead of stopping the run.
    int listed = wytest::RunInChild([] {
        wchar_t names[256] = {};
        int needed = -1;
        int count = -1;
        long long ms = ElapsedMs([&] { count = WyPort_EnumPrn(names, sizeof names, &needed); });
        if (count != 0 || needed != 0 || names[0] != 0) return 1;
        return ms < 8000 ? 0 : 2;
    }, 20);
    EXPECT_EQ(listed, 0) << "1: names listed, 2: too slow, 99: no answer within 20 s";
    int opened = wytest::RunInChild([] {
        void* handle = nullptr;
        long long ms = ElapsedMs([&] { handle = WyPort_OpenPrn("Receipt"); });
        if (handle != nullptr) return 1;
        return ms < 8000 ? 0 : 2;
    }, 20);
    EXPECT_EQ(opened, 0) << "1: opened, 2: too slow, 99: no answer within 20 s";
}
