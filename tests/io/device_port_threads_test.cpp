// The reader thread and the closing thread of the serial, USB and parallel ports on
// pseudo-terminals: bytes both ways, a lost line, a pending read that a close ends, and
// writes that the device does not take.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "devicetest.h"
#include "win/wyasyncfileio_win.h"
#include "wyportprobe.h"

using wytest::ElapsedMs;
using wytest::FakeDeviceTree;
using wytest::PendingOperations;
using wytest::PortRecorder;
using wytest::PtyPair;
using wytest::WaitUntil;

// The reader thread hands each incoming chunk to the read callback and also keeps it in the ring
// that Read drains, so the same nine bytes (six letters and three escapes) are checked on both
// paths.
TEST(DevicePortThreadsTest, SerialBytesGoBothWaysThroughTheReader) {
    PtyPair line;
    WyComIO_win port;
    PortRecorder recorder;
    ASSERT_TRUE(port.Open(line.DeviceName().c_str(), 115200, 8, 0, 0, 0));
    port.SetReadCallback(&PortRecorder::OnRead, &recorder);

    line.Write("status\x10\x04\x01");
    // The reader may deliver the nine bytes over several callbacks, so the test waits for the
    // total instead of for one call.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Bytes().size() == 9; }, 3000));
    EXPECT_EQ(recorder.Bytes(), "status\x10\x04\x01");
    char reply[9];
    // The bytes were already taken by the reader, so this Read must be served from the ring and
    // not from the line.
    EXPECT_EQ(port.Read(reply, 9, 1000), 9) << "the reader also keeps the bytes in the ring";
    EXPECT_EQ(std::string(reply, 9), "status\x10\x04\x01");

    EXPECT_EQ(port.Write("\x1b\x40hello", 7, 1000), 7);
    EXPECT_EQ(line.Read(7, 2000), "\x1b\x40hello");
    port.Close();
    // The check comes right after Close with no wait, so Close must have stopped the reader before
    // it returns.
    EXPECT_FALSE(port.IsReaderRunning());
}

TEST(DevicePortThreadsTest, SerialLineThatHangsUpClosesThePortAndNotifiesOnce) {
    PtyPair line;
    WyComIO_win port;
    PortRecorder recorder;
    ASSERT_TRUE(port.Open(line.DeviceName().c_str(), 9600, 8, 0, 0, 0));
    port.SetClosedCallback(&PortRecorder::OnClosed, &recorder);

    // The port prints a trace of its closing thread on stdout, and the test checks the order of
    // two of its lines.
    testing::internal::CaptureStdout();
    line.CloseMaster();
    bool closed = WaitUntil([&] { return !port.IsOpened() && recorder.ClosedCalls() > 0; }, 3000);
    // The closing thread must finish before the capture ends, or its trace could fall outside the
    // captured text.
    EXPECT_TRUE(WaitUntil([&] { return !port.IsCloserRunning(); }, 3000));
    std::string out = testing::internal::GetCapturedStdout();
    // This is asserted only after GetCapturedStdout, so a failure cannot leave stdout captured for
    // later tests.
    ASSERT_TRUE(closed);
    EXPECT_EQ(recorder.ClosedCalls(), 1);
    size_t started = out.find("StartCloseThread ");
    size_t entered = out.find("closeThreadFunc  ");
    EXPECT_NE(started, std::string::npos) << out;
    EXPECT_NE(entered, std::string::npos) << out;
    // The "StartCloseThread " line must come before the "closeThreadFunc  " line, so the thread is
    // started before its function runs.
    EXPECT_LT(started, entered);
    port.CloseAndNotify();
    EXPECT_EQ(recorder.ClosedCalls(), 1) << "a closed port does not notify again";
    char b;
    // On a closed port Read returns -1, even with a zero timeout.
    EXPECT_EQ(port.Read(&b, 1, 0), -1);
}

TEST(DevicePortThreadsTest, UsbReaderTakesSixtyFourBytesAtATime) {
    FakeDeviceTree tree;
    PtyPair device;
    // The fake tree registers a USB printer at index 0 and links its lp0 node to the pty slave, so
    // the interface path opened below reaches the pty.
    tree.AddUsbPrinter(0, 0x0fe6, 0x811e);
    tree.LinkDevice("usb/lp0", device.SlavePath());
    WyUsbIO_win port;
    PortRecorder recorder;
    // The callback is set before Open, so the first chunk the reader takes also reaches the
    // recorder.
    port.SetReadCallback(&PortRecorder::OnRead, &recorder);
    ASSERT_TRUE(port.Open("\\\\?\\usb#vid_0fe6&pid_811e#lp0#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}"));

    // 150 bytes cannot come in one 64-byte read; they need at least three chunks, for example 64,
    // 64 and 22.
    std::string reply(150, 'r');
    device.Write(reply);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Bytes().size() == reply.size(); }, 3000));
    for (int n : recorder.ChunkLengths()) EXPECT_LE(n, 64);
    EXPECT_EQ(port.Write("\x1b\x40", 2, 1000), 2);
    EXPECT_EQ(device.Read(2, 2000), "\x1b\x40");
    port.Close();
}

TEST(DevicePortThreadsTest, ClosingEndsTheReadThatWaitsForData) {
    PtyPair device;
    wytest::Probe<WyUsbIO_win> port;
    PortRecorder recorder;
    ASSERT_TRUE(port.Open(device.DeviceName().c_str()));
    port.SetClosedCallback(&PortRecorder::OnClosed, &recorder);
    // PendingOperations with false counts pending reads, and with true, as in the later tests,
    // pending writes; one pending read means the reader is blocked waiting for data.
    ASSERT_TRUE(WaitUntil([&] { return PendingOperations(port.Handle(), false) == 1; }, 5000))
        << "the reader's read is pending";
    ASSERT_TRUE(port.IsReaderRunning());

    testing::internal::CaptureStdout();
    // Close has to cancel the pending read itself; the 1000 ms limit fails the test if it instead
    // waits for data that never comes.
    long long ms = ElapsedMs([&] { port.Close(); });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LT(ms, 1000);
    EXPECT_FALSE(port.IsOpened());
    EXPECT_FALSE(port.IsReaderRunning());
    EXPECT_FALSE(port.IsCloserRunning());
    // A read ended by Close must not be treated as a line failure, so the closing thread's trace
    // must be absent.
    EXPECT_EQ(out.find("StartCloseThread"), std::string::npos) << "a cancelled read is no failure";
    EXPECT_EQ(recorder.ClosedCalls(), 0) << "Close alone does not notify";

    ASSERT_TRUE(port.Open(device.DeviceName().c_str())) << "a closed port opens again";
    port.CloseAndNotify();
    EXPECT_EQ(recorder.ClosedCalls(), 1);
}

TEST(DevicePortThreadsTest, WriteTheDeviceDoesNotTakeEndsAfterItsTimeout) {
    PtyPair device;
    WyUsbIO_win port;
    ASSERT_TRUE(port.Open(device.DeviceName().c_str()));
    // StopOutput(true) makes the device take no bytes, so any write stays pending until its
    // timeout.
    device.StopOutput(true);

    testing::internal::CaptureStderr();
    // -9 is a value no write returns, so a lambda that never ran would show up as a mismatch.
    int result = -9;
    long long ms = ElapsedMs([&] { result = port.WriteOnce("abc", 3, 300); });
    std::string err = testing::internal::GetCapturedStderr();
    // A write that times out with nothing sent returns 0, not -1; the count of bytes that went out
    // is the result.
    EXPECT_EQ(result, 0);
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 1500);
    // The message must match byte for byte, including its wording and the CRLF ending.
    EXPECT_EQ(err, "Write canceled on timeout 300. Writted bytes 0.\r\n");

    device.StopOutput(false);
    // A second write of the same three bytes must arrive alone, so the cancelled write queued
    // nothing that arrives later.
    EXPECT_EQ(port.WriteOnce("abc", 3, 300), 3) << "the cancelled write left nothing behind";
    EXPECT_EQ(device.Read(3, 2000), "abc");
    port.Close();
}

// Bytes waiting in a descriptor that nobody else reads, taken without waiting.
std::string Drain(int fd) {
    // Drain reads in 4096-byte steps until 200 ms pass with no data or read returns zero or an
    // error, so it returns whatever arrived before the line went quiet.
    std::string got;
    char buffer[4096];
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) break;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // On the non-blocking FIFO, an empty pipe or a gone writer ends the loop here instead of
        // blocking.
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

TEST(DevicePortThreadsTest, WriteThatTimesOutPartWayReportsTheBytesThatWentOut) {
    // A serial line whose far end reads nothing, and a parallel port on a FIFO: each
    // device takes what fits in its buffer, then the write runs out of time.
    std::string data(512 * 1024, '\0');
    // Each byte depends on its position, so the prefix comparison below catches bytes that are
    // lost, repeated or reordered; 512 KiB is more than either device buffer takes.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + i / 977);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "serial on a pseudo-terminal" : "parallel on a FIFO");
        PtyPair line;
        FakeDeviceTree tree;
        tree.MakeFifo("lp0");
        WyComIO_win com;
        WyLptIO_win lpt;
        // One reference to the shared base lets both kinds go through the same WriteOnce and
        // Close.
        AsyncFileIOBase_win& port = kind == 0 ? static_cast<AsyncFileIOBase_win&>(com) : lpt;
        ASSERT_TRUE(kind == 0 ? com.Open(line.DeviceName().c_str(), 115200, 8, 0, 0, 0)
                              : static_cast<WyIO&>(lpt).Open("LPT1"));
        // A non-blocking open does not wait for a writer, and it keeps Drain's reads from
        // blocking.
        int fifo = ::open(tree.DevPath("lp0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fifo, 0);

        testing::internal::CaptureStderr();
        int result = port.WriteOnce(data.data(), static_cast<int>(data.size()), 300);
        std::string err = testing::internal::GetCapturedStderr();
        // Drain runs after WriteOnce has returned, so it sees exactly what the write put out, read
        // from the pty master or from the FIFO.
        std::string arrived = Drain(kind == 0 ? line.Master() : fifo);
        ::close(fifo);
        EXPECT_GT(result, 0);
        EXPECT_LT(result, static_cast<int>(data.size()));
        // The partial count must equal the bytes that arrived, not the bytes handed to the device.
        EXPECT_EQ(static_cast<size_t>(result), arrived.size()) << "the count is what went out";
        EXPECT_EQ(arrived, data.substr(0, arrived.size()));
        EXPECT_EQ(err, "Write canceled on timeout 300. Writted bytes " + std::to_string(result) + ".\r\n");
        port.Close();
    }
}

TEST(DevicePortThreadsTest, WriteWithoutTimeoutWaitsUntilTheDeviceTakesIt) {
    PtyPair device;
    wytest::Probe<WyLptIO_win> port;
    ASSERT_TRUE(port.Open(device.DeviceName().c_str()));
    device.StopOutput(true);
    int result = -9;
    std::thread writer([&] { result = port.WriteOnce("late", 4, -1); });
    // The write must be seen pending before the wait, or the 300 ms sleep would not prove that it
    // waits.
    const bool pending = WaitUntil([&] { return PendingOperations(port.Handle(), true) == 1; }, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the device takes nothing
    const bool stillPending = PendingOperations(port.Handle(), true) == 1;
    device.StopOutput(false);
    writer.join();
    EXPECT_TRUE(pending) << "the write never began to wait";
    EXPECT_TRUE(stillPending) << "the write gave up while the device took nothing";
    // The write finishes only after output resumes, with all four bytes.
    EXPECT_EQ(result, 4) << "-1 as an unsigned time-out never passes";
    EXPECT_EQ(device.Read(4, 2000), "late");
    port.Close();
}

TEST(DevicePortThreadsTest, CloseOnAnotherThreadEndsAPendingWrite) {
    PtyPair device;
    wytest::Probe<WyLptIO_win> port;
    ASSERT_TRUE(port.Open(device.DeviceName().c_str()));
    device.StopOutput(true);
    testing::internal::CaptureStderr();
    int result = -9;
    std::thread writer([&] { result = port.WriteOnce("stuck", 5, -1); });
    // A close before the write has begun would test a write on a closed port instead.
    const bool pending = WaitUntil([&] { return PendingOperations(port.Handle(), true) == 1; }, 5000);
    port.Close();
    writer.join();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(pending) << "the write never began to wait";
    // A write ended by a close on another thread returns -1, unlike a timed-out write that returns
    // its count.
    EXPECT_EQ(result, -1);
    // The writer sees the closed handle on its poll, or the close's abort of its operation.
    EXPECT_TRUE(err == "Write exit on closed\r\n" || err == "Write failed on error 995\r\n") << err;
}
