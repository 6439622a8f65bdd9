// The spooler port against a private CUPS server whose raw queues send each job to a
// loopback listener of the test.
#include <gtest/gtest.h>

#include <memory>

#include "privatecups.h"
#include "win/wyenumerators_win.h"
#include "win/wyprnio_win.h"
#include "wyprinter.h"

using wytest::CupsJob;
using wytest::LoopbackPrinter;
using wytest::PrivateCups;

// Drives the Windows-named printer port, its flat WyPort_ functions and the printer enumerator
// against a private CUPS server, then checks what arrives at the far end. The fixture's tests
// share one server, made in the first SetUp and destroyed in TearDownTestSuite. Each test adds its
// own raw queue pointing at a LoopbackPrinter, writes through the port, and compares the bytes
// that listener receives with the job list CUPS reports. The enumerator test starts a separate
// server with no queues.
class SpoolerPortTest : public testing::Test {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() { cups.reset(); }

    void SetUp() override {
        WY_REQUIRE_PRIVATE_NETWORK();
        // The server is made once and kept for the later tests of the suite, which saves starting
        // CUPS for each one.
        if (!cups) cups = std::make_unique<PrivateCups>();
        ASSERT_TRUE(cups->Running()) << cups->Error();
        ASSERT_TRUE(cups->Error().empty()) << cups->Error();
    }

    // A fresh raw queue for each test, so that job lists do not mix.
    std::string AddQueue(LoopbackPrinter& printer) {
        // The counter is static and pre-incremented, so the names run Receipt1, Receipt2 and so on
        // and never repeat within a run.
        std::string name = "Receipt" + std::to_string(++queues);
        EXPECT_TRUE(cups->AddRawQueue(name, printer.Port())) << cups->Error();
        return name;
    }

    static std::unique_ptr<PrivateCups> cups;
    static int queues;
};

std::unique_ptr<PrivateCups> SpoolerPortTest::cups;
int SpoolerPortTest::queues = 0;

TEST_F(SpoolerPortTest, EachFlushEndsOneRawJobNamedPrinterIO) {
    LoopbackPrinter printer;
    std::string queue = AddQueue(printer);
    WyPrnIO_win port;
    ASSERT_TRUE(port.Open(queue.c_str()));
    EXPECT_TRUE(port.IsOpened());
    EXPECT_FALSE(port.IsReaderRunning());

    // The explicit length keeps the zero bytes: the literal holds 2 + 12 + 5 = 19 bytes plus its
    // terminating zero, making 20, and without the length the copy would stop at the first zero.
    std::string first = std::string("\x1b\x40Total 12.50\n\x00\xff\x1d\x56\x00", 20);
    // Writing the 20 bytes as two halves shows that separate Writes join into one job.
    EXPECT_EQ(port.Write(first.data(), 10, 1000), 10);
    EXPECT_EQ(port.Write(first.data() + 10, 10, 1000), 10);
    int secondJob = port.Flush();
    EXPECT_GT(secondJob, 0) << "Flush answers the new job's identifier";
    std::string second(5000, '\x1b');
    // Multiplying by 7 and truncating to char cycles through every byte value, zero included.
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<char>(i * 7);
    EXPECT_EQ(port.Write(second.data(), static_cast<int>(second.size()), 1000), 5000);
    EXPECT_GT(port.Flush(), secondJob);
    port.Close();
    EXPECT_FALSE(port.IsOpened());

    std::vector<std::string> received = printer.WaitForJobs(2, 15000);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], first) << "raw bytes arrive unchanged";
    EXPECT_EQ(received[1], second);
    // Waiting until the queue is idle lets the job states settle before they are counted.
    ASSERT_TRUE(cups->WaitUntilIdle(queue, 15000));
    std::vector<CupsJob> jobs = cups->Jobs(queue);
    int completed = 0;
    for (const CupsJob& job : jobs) {
        EXPECT_EQ(job.title, "PrinterIO");
        // The comparison is a bool, so each completed job adds 1.
        completed += job.state == "completed";
    }
    EXPECT_EQ(completed, 2) << "the empty documents after the last Flush print nothing";
    // Close leaves an empty document behind, and the short wait for a third job shows it prints
    // nothing.
    EXPECT_EQ(printer.WaitForJobs(3, 300).size(), 2u);
}

TEST_F(SpoolerPortTest, UnknownQueueFailsToOpenAndClosedPortAnswersMinusOne) {
    WyPrnIO_win port;
    // Each name is unknown to the server, whether empty, path-like or containing a space.
    for (const char* name : {"NoSuchQueue", "", "../admin", "Receipt 1"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(port.Open(name));
        EXPECT_FALSE(port.IsOpened());
    }
    EXPECT_FALSE(port.Open(nullptr));
    // The port was never opened, so both calls answer -1.
    EXPECT_EQ(port.Flush(), -1);
    EXPECT_EQ(port.Write("x", 1, 1000), -1);
    EXPECT_EQ(WyPort_OpenPrn("NoSuchQueue"), nullptr);
}

TEST_F(SpoolerPortTest, OpeningAnOpenPortKeepsItsPrinterAndDocument) {
    LoopbackPrinter printer;
    std::string queue = AddQueue(printer);
    LoopbackPrinter otherPrinter;
    std::string other = AddQueue(otherPrinter);
    WyPrnIO_win port;
    ASSERT_TRUE(port.Open(queue.c_str()));
    EXPECT_EQ(port.Write("one ", 4, 1000), 4);
    // A second Open fails on either queue and leaves the open document in place.
    EXPECT_FALSE(port.Open(queue.c_str()));
    EXPECT_FALSE(port.Open(other.c_str()));
    EXPECT_TRUE(port.IsOpened());
    EXPECT_EQ(port.Write("document", 8, 1000), 8);
    port.Close();
    std::vector<std::string> received = printer.WaitForJobs(1, 15000);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "one document") << "the document that was open goes on";
    EXPECT_TRUE(otherPrinter.WaitForJobs(1, 300).empty());
}

TEST_F(SpoolerPortTest, ReadsFailAndSleepReturnsAtOnce) {
    LoopbackPrinter printer;
    std::string queue = AddQueue(printer);
    WyPrnIO_win port;
    ASSERT_TRUE(port.Open(queue.c_str()));
    char reply[4];
    EXPECT_EQ(port.Read(reply, 4, 1000), -1);
    EXPECT_EQ(port.ReadOnce(reply, 4, 1000, nullptr), -1);
    EXPECT_EQ(port.QueryByte("\x10\x04\x01", 3, 1000), -3);
    port.SleepMs(100000);  // does nothing on this port
    port.Close();
    // A repeated Close on a closed port is accepted.
    port.Close();
}

TEST_F(SpoolerPortTest, FlatFunctionsPrintThroughTheQueueAndListIt) {
    LoopbackPrinter printer;
    std::string queue = AddQueue(printer);
    void* handle = WyPort_OpenPrn(queue.c_str());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(WyPort_Write(handle, "job one\n", 8, 1000), 8);
    WyPort_EndJob(handle);
    EXPECT_EQ(WyPort_Write(handle, "job two\n", 8, 1000), 8);
    WyPort_Close(handle);
    std::vector<std::string> received = printer.WaitForJobs(2, 15000);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], "job one\n");
    EXPECT_EQ(received[1], "job two\n");

    wchar_t names[512] = {};
    int needed = 0;
    // The size passed is in bytes, 512 times sizeof(wchar_t), not in characters.
    int count = WyPort_EnumPrn(names, sizeof names, &needed);
    EXPECT_GE(count, 1);
    bool listed = false;
    // The list is zero-terminated names one after another, ending at an empty name.
    for (const wchar_t* n = names; *n; n += std::wcslen(n) + 1)
        listed = listed || std::wstring(n) == std::wstring(queue.begin(), queue.end());
    EXPECT_TRUE(listed);
    EXPECT_GT(needed, 0);
}

TEST(SpoolerEnumeratorTest, ServerWithoutQueuesListsNothing) {
    WY_REQUIRE_PRIVATE_NETWORK();
    PrivateCups empty;
    ASSERT_TRUE(empty.Running()) << empty.Error();
    WyPrnIOEnumerator_win enumerator;
    // The buffer is filled beforehand, so the test can see that an empty list writes nothing into
    // it.
    char buffer[16] = "untouched";
    int needed = -1;
    EXPECT_EQ(enumerator.Enumerate(buffer, sizeof buffer, &needed), 0);
    EXPECT_EQ(needed, 0);
    EXPECT_STREQ(buffer, "untouched");
}
