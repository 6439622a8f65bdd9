// A spooler port left open and idle for longer than the server keeps a silent client,
// as a technician's window does between jobs, still prints the next job.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "privatecups.h"
#include "wyprinter.h"

TEST(SpoolerIdleTest, NextJobPrintsAfterTheServerDroppedIdleClients) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // The server gives up on silent clients and waiting jobs after one second.
    wytest::PrivateCups cups("Timeout 1\nMultipleOperationTimeout 1\n");
    ASSERT_TRUE(cups.Running()) << cups.Error();
    wytest::LoopbackPrinter printer;
    ASSERT_TRUE(cups.AddRawQueue("Idle", printer.Port())) << cups.Error();
    void* handle = WyPort_OpenPrn("Idle");
    ASSERT_NE(handle, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(WyPort_Write(handle, "after a pause\n", 14, 1000), 14);
    WyPort_EndJob(handle);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(WyPort_Write(handle, "and again\n", 10, 1000), 10);
    WyPort_Close(handle);
    std::vector<std::string> jobs = printer.WaitForJobs(2, 15000);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0], "after a pause\n");
    EXPECT_EQ(jobs[1], "and again\n");
}
