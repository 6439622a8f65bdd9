// A spooler that fails the port: the server stopped in the middle of a job, a server
// that takes connections and never answers, and servers that answer wrongly. The calls
// that might hang run in a child process with a time limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>

#include "devicetest.h"
#include "privatecups.h"
#include "wychild.h"
#include "wyprinter.h"

using wytest::ElapsedMs;
using wytest::LoopbackPrinter;
using wytest::MisbehavingCupsServer;
using wytest::PrivateCups;
using wytest::SilentCupsServer;

namespace {

void CountClosed(void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }

// Gives the calling process a terminal of its own that nobody types into, as the
// technician's terminal is when the window is started from one: whatever asks there for
// a password waits for good.
bool TakeSilentTerminal() {
    int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0 || ::setsid() < 0)
        return false;
    // The first terminal that a session leader opens becomes its controlling terminal.
    return ::open(::ptsname(terminal), O_RDWR) >= 0;
}

// Lists the queues and opens one, each in a child of its own: a call that waits for good
// is killed by the child's time limit and fails the test instead of stopping the run.
void ExpectAnEmptyListAndAFailedOpenWithinSeconds() {
    int listed = wytest::RunInChild([] {
        if (!TakeSilentTerminal()) return 3;
        wchar_t names[256] = {};
        int needed = -1;
        int count = -1;
        long long ms = ElapsedMs([&] { count = WyPort_EnumPrn(names, sizeof names, &needed); });
        if (count != 0 || needed != 0 || names[0] != 0) return 1;
        return ms < 8000 ? 0 : 2;
    }, 20);
    EXPECT_EQ(listed, 0) << "1: names listed, 2: too slow, 3: no terminal, 99: no answer within 20 s";
    int opened = wytest::RunInChild([] {
        if (!TakeSilentTerminal()) return 3;
        void* handle = nullptr;
        long long ms = ElapsedMs([&] { handle = WyPort_OpenPrn("Receipt"); });
        if (handle != nullptr) return 1;
        return ms < 8000 ? 0 : 2;
    }, 20);
    EXPECT_EQ(opened, 0) << "1: opened, 2: too slow, 3: no terminal, 99: no answer within 20 s";
}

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
    ExpectAnEmptyListAndAFailedOpenWithinSeconds();
}

struct WrongAnswer {
    MisbehavingCupsServer::Answer answer;
    const char* name;
};

void PrintTo(const WrongAnswer& wrong, std::ostream* out) { *out << wrong.name; }

class SpoolerWrongAnswerTest : public testing::TestWithParam<WrongAnswer> {};

TEST_P(SpoolerWrongAnswerTest, GivesAnEmptyListAndAFailedOpenWithinSeconds) {
    WY_REQUIRE_PRIVATE_NETWORK();
    MisbehavingCupsServer server(GetParam().answer);
    ASSERT_TRUE(server.Ok());
    ExpectAnEmptyListAndAFailedOpenWithinSeconds();
}

using Answer = MisbehavingCupsServer::Answer;
INSTANTIATE_TEST_SUITE_P(Servers, SpoolerWrongAnswerTest,
                         testing::Values(WrongAnswer{Answer::JunkThenHangUp, "JunkThenHangUp"},
                                         WrongAnswer{Answer::EndlessJunk, "EndlessJunk"},
                                         WrongAnswer{Answer::Trickle, "Trickle"},
                                         WrongAnswer{Answer::EndlessContinue, "EndlessContinue"},
                                         WrongAnswer{Answer::EndlessBody, "EndlessBody"},
                                         WrongAnswer{Answer::RedirectThenHangUp, "RedirectThenHangUp"},
                                         WrongAnswer{Answer::PasswordDemand, "PasswordDemand"}),
                         [](const testing::TestParamInfo<WrongAnswer>& info) { return info.param.name; });
