// The port interface: composite reads and writes, the queries, close-and-notify and the
// holder, on a scripted transport.
#include <gtest/gtest.h>

#include "wytest.h"

using wytest::Bytes;
using wytest::Monitor;
using wytest::ScriptedIO;
using wytest::TestClock;

namespace {

// A port kind that is open but has no transport operations of its own.
class OpenOnlyIO : public WyIO {
public:
    // Only IsOpened is overridden, so WriteOnce and ReadOnce fall through to the base transport,
    // whose results the second test pins down.
    bool IsOpened() override { return true; }
};

// Overrides nothing, so the base IsOpened decides, and every operation below sees a port that is
// not open.
class NeverOpenedIO : public WyIO {};

}  // namespace

TEST(WyIOTest, NeverOpenedPortFailsEveryByteOperationAndNotifiesNothing) {
    NeverOpenedIO port;
    Monitor monitor;
    port.SetClosedCallback(&Monitor::OnClosed, &monitor);
    char buf[8] = {0};
    // found starts true, so the check below shows the call left it unwritten.
    bool found = true;
    EXPECT_EQ(port.Write("ab", 2, 100), -1);
    EXPECT_EQ(port.WriteAll("ab", 2, 100), -1);
    EXPECT_EQ(port.Read(buf, 1, 100), -1);
    EXPECT_EQ(port.ReadUntilByte(buf, 8, 100, '\n'), -1);
    EXPECT_EQ(port.ReadUntilPattern(buf, 8, 100, "AB", 2, &found), -1);
    EXPECT_TRUE(found) << "found is not written when the port is not open";
    EXPECT_EQ(port.ReadExact(buf, 4, 100), -1);
    EXPECT_EQ(port.QueryByte("q", 1, 100), -1);
    EXPECT_EQ(port.QueryExact("q", 1, buf, 4, 100), -1);
    // Closing a port that never opened must not run the closed callback.
    port.CloseAndNotify();
    EXPECT_EQ(monitor.closedCalls, 0);
}

TEST(WyIOTest, BaseTransportOfAnOpenPortGivesShortWriteAndReadFailed) {
    OpenOnlyIO port;
    char buf[4];
    EXPECT_EQ(port.WriteOnce("ab", 2, 100), WyIOResultShortWrite);
    EXPECT_EQ(port.ReadOnce(buf, 4, 100, nullptr), WyIOResultReadFailed);
}

TEST(WyIOTest, WriteCallsMonitorOnlyWhenBytesMoved) {
    ScriptedIO port;
    Monitor monitor;
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);
    // An empty write returns 0 and makes no monitor call.
    EXPECT_EQ(port.Write("", 0, 100), 0);
    EXPECT_TRUE(monitor.writeLengths.empty());
    // writeResults scripts how many bytes each transport write accepts. Write makes one attempt,
    // so it returns 2 of 3 and the monitor sees only "ab".
    port.writeResults = {2};
    EXPECT_EQ(port.Write("abc", 3, 100), 2);
    EXPECT_EQ(monitor.written, "ab");
}

TEST(WyIOTest, WriteAllRetriesShortWritesAndReportsEveryChunk) {
    ScriptedIO port;
    Monitor monitor;
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);
    // Traced: 2 bytes move ("ab"), then 0 bytes (retried but not reported), then 3 bytes ("cde").
    // The total is 5, and the monitor lengths are {2, 3}.
    port.writeResults = {2, 0, 3};
    EXPECT_EQ(port.WriteAll("abcde", 5, 1000), 5);
    EXPECT_EQ(port.written, "abcde");
    EXPECT_EQ(monitor.writeLengths, (std::vector<int>{2, 3}));

    // One byte moves, then the write fails. The whole call returns -1, not the partial count.
    port.writeResults = {1, -1};
    EXPECT_EQ(port.WriteAll("xyz", 3, 1000), -1);
}

TEST(WyIOTest, ReadUntilByteCountsTheTerminatorOrStopsAtMaxLength) {
    ScriptedIO port;
    char buf[8] = {0};
    port.QueueRead("ab\ncd");
    // The returned count includes the terminator itself.
    EXPECT_EQ(port.ReadUntilByte(buf, 8, 1000, '\n'), 3);
    EXPECT_EQ(std::string(buf, 3), "ab\n");

    ScriptedIO other;
    other.QueueRead("abcdef");
    // No terminator arrives, so the read stops at maxLength 4 and returns that length.
    EXPECT_EQ(other.ReadUntilByte(buf, 4, 1000, '\n'), 4);

    ScriptedIO failing;
    failing.QueueRead("a");
    // The byte already read is dropped from the result: an error after it still gives -1.
    failing.QueueReadError(-1);
    EXPECT_EQ(failing.ReadUntilByte(buf, 8, 1000, '\n'), -1);
}

TEST(WyIOTest, ReadUntilPatternUsesAPlainRestart) {
    struct Case {
        std::string input;
        bool found;
        int count;
    } cases[] = {
        {"\x41\x41\x42", true, 3},
        {"xx\x41\x41\x42yy", true, 5},
        {"\x41\x41\x41\x42", false, 4},  // the third 41 restarts the match at 1
    };
    for (const Case& c : cases) {
        ScriptedIO port;
        port.QueueRead(c.input);
        port.QueueReadError(-1);  // ends the read once the input is used up
        char buf[16] = {0};
        // found starts opposite to the expected value, so the assertion proves the call wrote it.
        bool found = !c.found;
        // On a match, the count runs through the last pattern byte, so the trailing "yy" of the
        // second case is not counted.
        EXPECT_EQ(port.ReadUntilPattern(buf, 16, 1000, "\x41\x41\x42", 3, &found), c.count) << c.input;
        EXPECT_EQ(found, c.found) << c.input;
    }
}

TEST(WyIOTest, ReadExactCollectsPiecesUntilTheDeadline) {
    TestClock clock;
    ScriptedIO port;
    port.QueueRead("ab");
    port.QueueRead("c");
    // Each transport read advances the test clock by one second, which turns the deadline into a
    // count of reads.
    port.onRead = [] { TestClock::Advance(1); };
    char buf[4] = {0};
    // 1000 ms: one whole second; the pass that finds two seconds elapsed stops.
    EXPECT_EQ(port.ReadExact(buf, 4, 1000), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");

    ScriptedIO failing;
    failing.QueueReadError(-1);
    // A read error before any byte gives WyIOResultReadFailed, not -1.
    EXPECT_EQ(failing.ReadExact(buf, 4, 1000), WyIOResultReadFailed);
}

TEST(WyIOTest, QueryByteResendsAfterSilenceAndTimesOutInWholeSeconds) {
    TestClock clock;
    ScriptedIO port;
    port.onRead = [] { TestClock::Advance(1); };  // every silent one-byte read takes a second
    // Silence until the deadline gives WyIOResultTimeout, and the query is sent again after each
    // silent pass.
    EXPECT_EQ(port.QueryByte("\x1D\x72\x01", 3, 3000), WyIOResultTimeout);
    // Passes begin at 0, 1, 2 and 3 seconds; the pass at 4 seconds gives up.
    EXPECT_EQ(port.writes.size(), 4u);
}

TEST(WyIOTest, QueryByteReturnsTheReplyByteEvenWhenZero) {
    ScriptedIO port;
    // The first pass is silent, so the query is resent; the reply byte 0 then comes back as 0,
    // apart from the negative error codes.
    port.QueueSilence();
    port.QueueRead(Bytes({0x00}));
    EXPECT_EQ(port.QueryByte("r", 1, 3000), 0);
    EXPECT_EQ(port.writes.size(), 2u);

    ScriptedIO high;
    high.QueueRead(Bytes({0xFF}));
    // The reply byte is returned as unsigned, so 0xFF gives 255 and never looks like -1.
    EXPECT_EQ(high.QueryByte("r", 1, 3000), 255);
}

TEST(WyIOTest, QueryByteShortWriteDoesNotWaitForAReply) {
    ScriptedIO port;
    // Only 2 of the 3 bytes are accepted, so the query returns WyIOResultShortWrite and the queued
    // reply stays unread.
    port.writeResults = {2};
    port.QueueRead("x");
    EXPECT_EQ(port.QueryByte("abc", 3, 1000), WyIOResultShortWrite);
    EXPECT_EQ(port.reads.size(), 1u) << "nothing was read";
}

TEST(WyIOTest, QueriesOnAPortThatCannotReadSendNothing) {
    ScriptedIO port;
    // With readable false, both queries return -1 before writing anything.
    port.readable = false;
    char reply[4];
    EXPECT_EQ(port.QueryByte("abc", 3, 1000), -1);
    EXPECT_EQ(port.QueryExact("abc", 3, reply, 4, 1000), -1);
    EXPECT_TRUE(port.written.empty());
}

TEST(WyIOTest, QueryExactSendsOnceThroughTheMonitorAndReturnsWhatArrived) {
    TestClock clock;
    ScriptedIO port;
    Monitor monitor;
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);
    // The reply arrives as 1 byte and then 2 bytes, each read costing a second. The deadline
    // passes before the fourth byte, so 3 is returned after a single send.
    port.QueueRead(Bytes({0x16}));
    port.QueueRead(Bytes({0x00, 0x00}));
    port.onRead = [] { TestClock::Advance(1); };
    char reply[4] = {0};
    EXPECT_EQ(port.QueryExact("\x10\x04\x01", 3, reply, 4, 1000), 3);
    EXPECT_EQ(monitor.written, "\x10\x04\x01");
    EXPECT_EQ(port.writes.size(), 1u);

    ScriptedIO shortPort;
    // A short write also ends QueryExact, with WyIOResultShortWrite.
    shortPort.writeResults = {1};
    EXPECT_EQ(shortPort.QueryExact("abc", 3, reply, 4, 1000), WyIOResultShortWrite);
}

namespace {

// Holds the port to close again from inside its own closed callback, and counts the callback runs.
struct NestedClose {
    WyIO* port = nullptr;
    int calls = 0;
};

void CloseAgain(void* user) {
    auto* n = static_cast<NestedClose*>(user);
    ++n->calls;
    n->port->CloseAndNotify();  // must return at once
}

}  // namespace

TEST(WyIOTest, CloseAndNotifyClosesOnceAndIgnoresNestedAndLaterCalls) {
    ScriptedIO port;
    NestedClose nested;
    nested.port = &port;
    // The callback calls CloseAndNotify re-entrantly; both that nested call and the later one must
    // leave closeCount and calls at 1.
    port.SetClosedCallback(&CloseAgain, &nested);
    port.CloseAndNotify();
    EXPECT_EQ(nested.calls, 1);
    EXPECT_EQ(port.closeCount, 1);
    port.CloseAndNotify();
    EXPECT_EQ(nested.calls, 1);
    EXPECT_EQ(port.closeCount, 1);
}

TEST(WyIOTest, OpenWPassesTheNarrowedNameToOpen) {
    struct NameIO : WyIO {
        std::string seen;
        bool Open(const char* name) override {
            seen = name ? name : "<null>";
            return true;
        }
    } port;
    // OpenW narrows the wide name and hands it to Open. A null name reaches Open as null, as the
    // third case shows.
    EXPECT_TRUE(port.OpenW(L"COM3"));
    EXPECT_EQ(port.seen, "COM3");
    EXPECT_TRUE(port.OpenA("LPT1"));
    EXPECT_EQ(port.seen, "LPT1");
    EXPECT_TRUE(port.OpenW(nullptr));
    EXPECT_EQ(port.seen, "<null>");
}

// A holder with no port answers null, false or -1 everywhere; the void calls only have to return.
TEST(WyIOHolderTest, WithoutAPortEverythingAnswersFalseOrMinusOne) {
    WyIOHolder holder;
    char buf[4];
    bool found = true;
    EXPECT_EQ(holder.GetIO(), nullptr);
    EXPECT_FALSE(holder.Open("x"));
    EXPECT_FALSE(holder.OpenA("x"));
    EXPECT_FALSE(holder.OpenW(L"x"));
    EXPECT_FALSE(holder.IsOpened());
    EXPECT_EQ(holder.WriteOnce("a", 1, 10), -1);
    EXPECT_EQ(holder.Write("a", 1, 10), -1);
    EXPECT_EQ(holder.WriteAll("a", 1, 10), -1);
    EXPECT_EQ(holder.Read(buf, 1, 10), -1);
    EXPECT_EQ(holder.Read2(buf, 1, 10), -1);
    EXPECT_EQ(holder.ReadUntilByte(buf, 4, 10, 0), -1);
    EXPECT_EQ(holder.ReadUntilPattern(buf, 4, 10, "a", 1, &found), -1);
    // found stays untouched when there is no port.
    EXPECT_TRUE(found);
    EXPECT_EQ(holder.ReadExact(buf, 4, 10), -1);
    EXPECT_EQ(holder.QueryByte("a", 1, 10), -1);
    EXPECT_EQ(holder.QueryExact("a", 1, buf, 4, 10), -1);
    holder.CloseAndNotify();
    holder.SleepMs(1);
    holder.ClearReceiveBuffer();
    holder.ClearReceiveBuffer2();
    holder.SetReadCallback(nullptr, nullptr);
    holder.SetWriteCallback(nullptr, nullptr);
}

TEST(WyIOHolderTest, ForwardsToItsPortAndLeavesItAlone) {
    ScriptedIO port;
    Monitor monitor;
    {
        WyIOHolder holder;
        // The holder forwards to the port it is given, and a write callback set through the holder
        // reaches the port's monitor.
        holder.SetIO(&port);
        EXPECT_EQ(holder.GetIO(), &port);
        holder.SetWriteCallback(&Monitor::OnWrite, &monitor);
        EXPECT_EQ(holder.Write("abc", 3, 10), 3);
        EXPECT_EQ(monitor.written, "abc");
        port.QueueRead("z");
        char c = 0;
        EXPECT_EQ(holder.Read(&c, 1, 10), 1);
        EXPECT_EQ(c, 'z');
        holder.CloseAndNotify();
    }
    // The port was closed once through the holder, and the holder's destruction adds no second
    // close.
    EXPECT_EQ(port.closeCount, 1);
    EXPECT_FALSE(port.IsOpened());
}
