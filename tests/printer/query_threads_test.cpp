// The printer queries against a scripted receipt printer on a loopback TCP connection,
// and on a UDP port that has no reader.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devicetest.h"
#include "wyhandle.h"
#include "wypeer.h"
#include "wyportprobe.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::Bytes;
using wytest::Hex;
using wytest::ScriptedPrinter;
using wytest::TestClock;

namespace {

const std::string kStatusRequest =
    Bytes({0x10, 0x04, 0x01, 0x10, 0x04, 0x02, 0x10, 0x04, 0x03, 0x10, 0x04, 0x04});
const std::string kBufferRequest = Bytes({0x1D, 0x72, 0x01});
const std::string kRealTimeStatus = Bytes({0x10, 0x04, 0x01});

std::string TicketRequest(int id) {
    return Bytes({0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, id, 0, 0, 0});
}
std::string TicketReply(int kind, int id) { return Bytes({0x37, kind, id, 0, 0, 0, 0}); }

// What the printer has received once the expected number of bytes is in (or after two
// seconds): the last request of a query may still be on its way when the query returns.
std::string ReceivedBy(ScriptedPrinter& printer, const std::string& expected) {
    for (int i = 0; i < 2000 && printer.Received().size() < expected.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return printer.Received();
}

std::string Repeat(const std::string& s, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += s;
    return all;
}

// A TCP port to a scripted printer on which the whole-second clock moves only while the
// printer has nothing more to say: a sleep of the waiting query, once the printer has
// answered every request the port wrote and every reply byte has been taken, reached the
// ring and been read from it, moves the test clock on by one second. Time-outs then pass
// at once and replies are never missed.
class ClockedPort : public wytest::TcpProbe {
public:
    explicit ClockedPort(ScriptedPrinter& p) : printer(p) {}
    ~ClockedPort() override { StopThreads(); }

    int WriteOnce(const char* data, int length, int timeoutMs) override {
        int n = wytest::TcpProbe::WriteOnce(data, length, timeoutMs);
        if (n > 0) written.fetch_add(n);
        return n;
    }
    int ReadOnce(char* buffer, int length, int timeoutMs, const char* cancelFlag) override {
        // The reader comes back for more only once it has stored (or dropped) the chunk it
        // took last, so everything it has taken so far is in the ring or gone by now.
        stored.store(taken.load());
        if (wholeReplies.load()) {
            // The printer is sending a reply (it has taken a request it has not yet
            // answered to the end): take nothing in before the reply is all on its way.
            for (int i = 0; i < 2000 && !WyCancelRequested(cancelFlag) &&
                            static_cast<long long>(printer.Received().size()) > printer.HandledBytes();
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int n = wytest::TcpProbe::ReadOnce(buffer, length, timeoutMs, cancelFlag);
        if (n > 0) taken.fetch_add(n);
        return n;
    }
    void SleepMs(int ms) override {
        wytest::TcpProbe::SleepMs(ms);
        if (std::this_thread::get_id() != owner) return;
        // The printer counts what it sent before what it handled, so once every request
        // is handled the sent count holds all their replies.
        if (printer.HandledBytes() != written.load()) return;
        const long long sent = printer.SentBytes();
        if (taken.load() != sent) return;
        // A reader held up between taking its last chunk and storing it must not make
        // the ring look drained.
        if (!wytest::WaitUntil([&] { return stored.load() >= sent; }, 5000)) return;
        if (RingEmpty()) TestClock::Advance(1);
    }

    // Each reply reaches the port as one burst, not in the pieces that the connection's
    // window lets through while the port is reading it.
    void TakeRepliesWhole() {
        SetReceiveBufferSize(4 << 20);
        wholeReplies = true;
    }

private:
    std::atomic<bool> wholeReplies{false};
    ScriptedPrinter& printer;
    const std::thread::id owner = std::this_thread::get_id();
    std::atomic<long long> written{0};
    std::atomic<long long> taken{0};   // bytes the reader has had from the transport
    std::atomic<long long> stored{0};  // of those, the bytes it has finished storing
};

// A printer, a port connected to it, and a handle over the port.
struct Fixture {
    TestClock clock;
    ScriptedPrinter printer;
    ClockedPort port{printer};
    void* handle = nullptr;

    void Open() {
        ASSERT_TRUE(port.Open(nullptr, "127.0.0.1", printer.Port(), 2000));
        handle = WyOpenHandle([&](WyPrinterHandle&) -> WyIO* { return &port; });
        ASSERT_NE(handle, nullptr);
    }
    ~Fixture() {
        if (handle) WyPort_Close(handle);
    }
};

}  // namespace

TEST(PrinterQueryTest, StatusQueryPacksTheFourReplyBytesFirstByteLowest) {
    WY_REQUIRE_PRIVATE_NETWORK();
    struct Case {
        std::string reply;
        int result;
    };
    const Case cases[] = {
        {Bytes({0x16, 0x00, 0x00, 0x00}), 0x16},
        {Bytes({0x12, 0x34, 0x56, 0x78}), 0x78563412},
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF}), -1},  // the same value as a failure
        {Bytes({0x16, 0x00, 0x00}), -1},        // three bytes within the time-out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.reply));
        Fixture f;
        f.printer.Expect(kStatusRequest, c.reply);
        f.Open();
        wytest::Monitor monitor;
        f.port.SetWriteCallback(&wytest::Monitor::OnWrite, &monitor);
        EXPECT_EQ(WyPos_QueryPrinterStatus(f.handle, 3000), c.result);
        EXPECT_EQ(ReceivedBy(f.printer, kStatusRequest), kStatusRequest);
        EXPECT_EQ(monitor.written, kStatusRequest);
    }
}

TEST(PrinterQueryTest, BufferQueryTakesAnyReplyByteAsEmptyAndRepeatsItselfWhileSilent) {
    WY_REQUIRE_PRIVATE_NETWORK();
    for (int reply : {0x00, 0xFF}) {
        Fixture f;
        f.printer.Expect(kBufferRequest, Bytes({reply}));
        f.Open();
        EXPECT_EQ(WyPos_QueryPrinterBufferEmpty(f.handle, 3000), 0) << reply;
    }
    Fixture f;
    f.Open();
    std::int64_t start = TestClock::Now();
    EXPECT_EQ(WyPos_QueryPrinterBufferEmpty(f.handle, 3000), -4);
    EXPECT_EQ(TestClock::Now() - start, 4) << "the first check after more than 3 seconds";
    const std::string twice = Repeat(kBufferRequest, 2);
    EXPECT_EQ(ReceivedBy(f.printer, twice), twice) << "sent again after the empty read";
}

TEST(PrinterQueryTest, TicketResultRepliesGiveTheirCodes) {
    WY_REQUIRE_PRIVATE_NETWORK();
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> script;
        int result;
        std::string line;
    };
    const Case cases[] = {
        {"printed", {{TicketRequest(1), TicketReply(0x22, 1)}}, 0,
         "Ticket Result: 37 22 01 00 00 00 00\r\n"},
        {"no paper", {{TicketRequest(1), TicketReply(0x33, 1)}}, -103,
         "Ticket Result: 37 33 01 00 00 00 00\r\n"},
        {"offline", {{TicketRequest(1), ""}, {kRealTimeStatus, Bytes({0x1A})}}, -102,
         "Printer RT Status: 1A\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        std::string sent;
        for (const auto& step : c.script) {
            f.printer.Expect(step.first, step.second);
            sent += step.first;
        }
        f.Open();
        testing::internal::CaptureStdout();
        EXPECT_EQ(WyPos_QueryPrintResult(f.handle, 3000), c.result);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.line);
        EXPECT_EQ(ReceivedBy(f.printer, sent), sent);
    }
}

TEST(PrinterQueryTest, TicketQuerySkipsOtherTicketsAndStatusBytesUntilItsOwnReply) {
    WY_REQUIRE_PRIVATE_NETWORK();
    Fixture f;
    f.printer.Expect(TicketRequest(1), TicketReply(0x22, 2));  // an earlier ticket's answer
    f.printer.Expect(kRealTimeStatus, Bytes({0x12}));           // online: wait on
    f.printer.Expect(kRealTimeStatus, Bytes({0x00}));           // no status byte: dropped
    f.printer.Expect(kRealTimeStatus, TicketReply(0x33, 1));
    f.Open();
    testing::internal::CaptureStdout();
    EXPECT_EQ(WyPos_QueryPrintResult(f.handle, 10000), -103);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "dwSendIndex:1 dwRecvIndex:2\r\n"
              "Printer RT Status: 12\r\n"
              "Ticket Result: 37 33 01 00 00 00 00\r\n");
    const std::string sent = TicketRequest(1) + Repeat(kRealTimeStatus, 3);
    EXPECT_EQ(ReceivedBy(f.printer, sent), sent);
    EXPECT_TRUE(f.printer.ScriptMatched());
}

TEST(PrinterQueryTest, SilentPrinterTimesTheTicketQueryOutAfterAStatusRequestPerEmptyRead) {
    WY_REQUIRE_PRIVATE_NETWORK();
    Fixture f;
    f.Open();
    std::int64_t start = TestClock::Now();
    EXPECT_EQ(WyPos_QueryPrintResult(f.handle, 3000), -4);
    EXPECT_EQ(TestClock::Now() - start, 4);
    const std::string sent = TicketRequest(1) + Repeat(kRealTimeStatus, 2);
    EXPECT_EQ(ReceivedBy(f.printer, sent), sent);
}

namespace {

// Bytes that no query takes for the start of its reply or for a status byte: bit 4 is
// clear in each (the ticket reply's 37 and every real-time status byte have it set).
std::string OtherBytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i % 251) & 0xEF);
    return bytes;
}

// Everything the read callback saw, in order (the callback runs on the reader thread).
class CallbackBytes {
public:
    static void OnRead(const char* data, int length, void* user) {
        auto* self = static_cast<CallbackBytes*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes.append(data, static_cast<std::size_t>(length));
    }
    std::string Get() {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }

private:
    std::mutex mutex;
    std::string bytes;
};

}  // namespace

TEST(PrinterQueryTest, QueriesGetTheirReplyWhenManyMoreBytesThanTheRingHoldsComeInOneBurst) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // The ticket reply ends a burst of 64 KiB, so that it comes at the end of a full chunk
    // of the reader's, not alone in a short one that the room freed by the query would fit.
    const std::string other = OtherBytes(64 * 1024 - TicketReply(0x22, 1).size());
    struct Case {
        const char* what;
        std::string request;
        std::string burst;
        std::function<int(void*)> query;
        int result;
    };
    // The status and buffer queries take the first bytes after their request for the
    // reply, so for them the other bytes follow it: the reader, kept waiting while they
    // read, must go on once they have ended.
    const Case cases[] = {
        {"ticket result", TicketRequest(1), other + TicketReply(0x22, 1),
         [](void* h) { return WyPos_QueryPrintResult(h, 3000); }, 0},
        {"status", kStatusRequest, Bytes({0x16, 0x00, 0x00, 0x00}) + other,
         [](void* h) { return WyPos_QueryPrinterStatus(h, 3000); }, 0x16},
        {"buffer empty", kBufferRequest, Bytes({0x00}) + other,
         [](void* h) { return WyPos_QueryPrinterBufferEmpty(h, 3000); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.printer.Expect(c.request, c.burst);
        f.Open();
        f.port.TakeRepliesWhole();
        CallbackBytes seen;
        WyPort_SetReadCallback(f.handle, &CallbackBytes::OnRead, &seen);
        testing::internal::CaptureStdout();
        const int result = c.query(f.handle);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(wytest::WaitUntil([&] { return seen.Get().size() >= c.burst.size(); }, 5000));
        const std::string got = seen.Get();
        EXPECT_EQ(got.size(), c.burst.size());
        EXPECT_TRUE(got == c.burst) << "the read callback saw other bytes or another order";
    }
}

TEST(PrinterQueryTest, TicketIdsCycleThroughOneToNineAndZeroOnARealTcpHandle) {
    WY_REQUIRE_PRIVATE_NETWORK();
    ScriptedPrinter printer;
    std::string expected;
    for (int call = 1; call <= 11; ++call) {
        printer.Expect(TicketRequest(call % 10), TicketReply(0x22, call % 10));
        expected += TicketRequest(call % 10);
    }
    void* h = WyPort_OpenTcp("127.0.0.1", printer.Port(), 2000);
    ASSERT_NE(h, nullptr);
    testing::internal::CaptureStdout();
    for (int call = 1; call <= 11; ++call) EXPECT_EQ(WyPos_QueryPrintResult(h, 3000), 0) << call;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReceivedBy(printer, expected), expected);
    WyPort_Close(h);
}

TEST(PrinterQueryTest, PortWithoutReaderSendsTheRequestsButCannotReadTheReplies) {
    WY_REQUIRE_PRIVATE_NETWORK();
    wytest::UdpPeer printer;
    wytest::UdpProbe port;
    ASSERT_TRUE(port.OpenWithoutReader(nullptr, 0, "127.0.0.1", printer.Port()));
    void* h = WyOpenHandle([&](WyPrinterHandle&) -> WyIO* { return &port; });
    ASSERT_NE(h, nullptr);
    struct Case {
        std::function<int()> query;
        int result;
        std::string request;
    };
    const Case cases[] = {
        {[&] { return WyPos_QueryPrinterBufferEmpty(h, 1000); }, -3, kBufferRequest},
        {[&] { return WyPos_QueryPrintResult(h, 1000); }, -3, TicketRequest(1)},
        {[&] { return WyPos_QueryPrinterStatus(h, 1000); }, -1, kStatusRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.request));
        EXPECT_EQ(c.query(), c.result);
        std::string datagram;
        ASSERT_TRUE(printer.Receive(&datagram, 2000));
        EXPECT_EQ(datagram, c.request);
    }
    WyPort_Close(h);
}

namespace {

// A receipt printer that answers every status request with the same four bytes, for as
// long as the connection lasts.
class StatusPrinter {
public:
    explicit StatusPrinter(std::string reply)
        : reply(std::move(reply)), thread([this] { Serve(); }) {}
    ~StatusPrinter() {
        stop = true;
        thread.join();
    }
    int Port() const { return listener.Port(); }
    int Answered() const { return answered.load(); }

private:
    void Serve() {
        wytest::TcpPeer connection = listener.Accept();
        while (!stop && connection.Ok()) {
            std::string request = connection.Receive(kStatusRequest.size(), 100);
            if (request.empty()) continue;
            if (request != kStatusRequest) {
                // Requests always come whole and one at a time; anything else is a fault.
                request += connection.Receive(kStatusRequest.size() - request.size(), 1000);
                if (request != kStatusRequest) return;
            }
            if (!connection.Send(reply)) return;
            answered.fetch_add(1);
        }
    }

    wytest::TcpListener listener;
    const std::string reply;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread thread;
};

}  // namespace

TEST(PrinterQueryTest, StatusQueriesOfOneHandleFromManyThreadsEachGetTheirOwnReply) {
    WY_REQUIRE_PRIVATE_NETWORK();
    StatusPrinter printer(Bytes({0x12, 0x34, 0x56, 0x78}));
    void* h = WyPort_OpenTcp("127.0.0.1", printer.Port(), 2000);
    ASSERT_NE(h, nullptr);
    constexpr int kThreads = 8;
    constexpr int kQueries = 300;
    std::atomic<int> wrong{0};
    std::atomic<int> lastWrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kQueries; ++i) {
                int status = WyPos_QueryPrinterStatus(h, 3000);
                if (status != 0x78563412) {
                    wrong.fetch_add(1);
                    lastWrong = status;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0) << "for example " << std::hex << lastWrong.load();
    for (int i = 0; i < 2000 && printer.Answered() < kThreads * kQueries; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(printer.Answered(), kThreads * kQueries) << "one request per query";
    WyPort_Close(h);
}
