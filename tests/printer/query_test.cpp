// The printer queries on ports that cannot read, on failing writes, and on handles that
// are not open.
#include <gtest/gtest.h>

#include "wyhandle.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::Bytes;
using wytest::ScriptedIO;

namespace {
// The expected ticket request: seven fixed bytes, then the id as four bytes lowest first, so only
// ids below 256 are built right here.
std::string TicketRequest(int id) {
    return Bytes({0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, id, 0, 0, 0});
}
}  // namespace

// Each query returns -1 for a null handle and for a pointer to something that is not a handle.
TEST(PrinterQueryBasicsTest, NullHandleGivesMinusOne) {
    EXPECT_EQ(WyPos_QueryPrinterStatus(nullptr, 1000), -1);
    EXPECT_EQ(WyPos_QueryPrinterBufferEmpty(nullptr, 1000), -1);
    EXPECT_EQ(WyPos_QueryPrintResult(nullptr, 1000), -1);
    int notAHandle = 0;
    EXPECT_EQ(WyPos_QueryPrintResult(&notAHandle, 1000), -1);
}

// A file port cannot read. The status and buffer queries return -1 without writing, while the
// ticket query still writes its request and returns -3. Its id goes up with every call, 1 then 2,
// even though no reply ever came.
TEST(PrinterQueryBasicsTest, FilePortSendsOnlyTheTicketQueryAndCountsEveryCall) {
    wytest::TempDir dir;
    const std::string path = dir.File("queries.bin");
    void* h = WyPort_OpenFile(path.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WyPos_QueryPrinterStatus(h, 1000), -1);
    EXPECT_EQ(WyPos_QueryPrinterBufferEmpty(h, 1000), -1);
    EXPECT_EQ(WyPos_QueryPrintResult(h, 1000), -3);
    EXPECT_EQ(WyPos_QueryPrintResult(h, 1000), -3);
    WyPort_Close(h);
    EXPECT_EQ(wytest::ReadFile(path), TicketRequest(1) + TicketRequest(2))
        << "the status and buffer queries send nothing on a port that cannot read";
}

// The first write is the 11-byte ticket request: a shorter count gives -2 and a failed write -1.
// After it goes through, one silent read leads to a real-time status request, and a short or
// failed write there gives the same codes.
TEST(PrinterQueryBasicsTest, TicketQueryReportsWriteFailures) {
    struct Case {
        const char* what;
        std::deque<int> writeResults;
        int reads;  // silent reads before the script runs out
        int result;
    };
    const Case cases[] = {
        {"request cut short", {5}, 0, -2},
        {"request failed", {-1}, 0, -1},
        {"status request cut short", {11, 1}, 1, -2},
        {"status request failed", {11, -1}, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wytest::TestClock clock;
        ScriptedIO port;
        port.writeResults = c.writeResults;
        port.QueueSilence(c.reads);
        wytest::Monitor monitor;
        port.SetWriteCallback(&wytest::Monitor::OnWrite, &monitor);
        WyPosPrinter printer;
        printer.SetIO(&port);
        EXPECT_EQ(printer.QueryPrintResult(7, 1000), c.result);
        // Only positive write counts reach the monitor, so a failed write leaves no length behind.
        std::vector<int> moved;
        for (int n : c.writeResults)
            if (n > 0) moved.push_back(n);
        EXPECT_EQ(monitor.writeLengths, moved) << "the monitor sees what moved";
    }
}

// Without a port, or on a port that is not open, both queries return -1 and nothing is written.
TEST(PrinterQueryBasicsTest, QueriesWithoutAPortOrOnAClosedPortFail) {
    WyPosPrinter printer;
    EXPECT_EQ(printer.QueryPrinterStatus(1000), -1);
    EXPECT_EQ(printer.QueryPrintResult(1, 1000), -1);
    ScriptedIO port;
    port.open = false;
    printer.SetIO(&port);
    EXPECT_EQ(printer.QueryPrinterStatus(1000), -1);
    EXPECT_EQ(printer.QueryPrintResult(1, 1000), -1);
    EXPECT_TRUE(port.writes.empty());
}

TEST(PrinterQueryBasicsTest, TicketQuerySendsTheIdLowByteFirst) {
    wytest::TestClock clock;
    ScriptedIO port;
    // The reply 37 22 carries the id back as 04 03 02 01, which matches the request, so the result
    // is 0. The line the query prints is captured and dropped.
    port.QueueRead(Bytes({0x37, 0x22, 0x04, 0x03, 0x02, 0x01, 0x00}));
    WyPosPrinter printer;
    printer.SetIO(&port);
    testing::internal::CaptureStdout();
    EXPECT_EQ(printer.QueryPrintResult(0x01020304, 1000), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(wytest::Hex(port.written), "1D 28 48 06 00 30 30 04 03 02 01");
}
