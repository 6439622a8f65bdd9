// One receipt line through the flat function set on every port kind that runs here: open,
// print, end the job, close, and the bytes arrive at the far end unchanged.
#include <gtest/gtest.h>

#include "devicetest.h"
#include "privatecups.h"
#include "wypeer.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::FakeDeviceTree;
using wytest::PtyPair;

namespace {

// The receipt line every test prints, and the bytes it must produce.
const wchar_t kLine[] = L"Total \u4E2D 12.50\n";
// Built in the order PrintReceiptLine makes its calls, one piece per call. The wide character in
// kLine must arrive as its three UTF-8 bytes.
const std::string kExpected =
    std::string("\x1B\x40", 2) + "\x1C\x26" + std::string("\x1B\x39\x01", 3) +
    "Total \xE4\xB8\xAD 12.50\n" + std::string("\x1B\x64\x03", 3);

// Prints the line as the window's text tab does, then ends the job and closes.
void PrintReceiptLine(void* handle) {
    // A failed ASSERT here returns only from this helper, not from the calling test, which then
    // fails on its own byte comparison.
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(WyPos_ResetPrinter(handle), 1);
    EXPECT_EQ(WyPos_EnableCjkMode(handle), 1);
    EXPECT_EQ(WyPos_SelectCjkEncoding(handle, WyCjkEncodingUtf8), 1);
    EXPECT_EQ(WyPos_PrintTextUtf8W(handle, kLine), 1);
    EXPECT_EQ(WyPos_FeedLines(handle, 3), 1);
    // The job ends before the close. Neither call's result is checked, so any failure shows up
    // only as missing or changed bytes at the far end.
    WyPort_EndJob(handle);
    WyPort_Close(handle);
}

}  // namespace

TEST(EndToEndTest, File) {
    wytest::TempDir dir;
    const std::string path = dir.File("data.bin");
    PrintReceiptLine(WyPort_OpenFile(path.c_str()));
    EXPECT_EQ(wytest::ReadFile(path), kExpected);
}

TEST(EndToEndTest, SerialOnAPseudoTerminal) {
    PtyPair line;
    void* h = WyPort_OpenCom(line.DeviceName().c_str(), 115200, 8, 0, 0, 0);
    PrintReceiptLine(h);
    EXPECT_EQ(line.Read(kExpected.size(), 3000), kExpected);
}

TEST(EndToEndTest, SerialByComNameOnATestTree) {
    FakeDeviceTree tree;
    PtyPair line;
    // The test expects the name COM3 to reach the tree's ttyS2 entry.
    tree.LinkDevice("ttyS2", line.SlavePath());
    PrintReceiptLine(WyPort_OpenCom("COM3", 9600, 8, 0, 0, 0));
    EXPECT_EQ(line.Read(kExpected.size(), 3000), kExpected);
}

TEST(EndToEndTest, TcpWithAStatusQuery) {
    WY_REQUIRE_PRIVATE_NETWORK();
    wytest::ScriptedPrinter printer;
    // Lengths are given explicitly because the reply holds zero bytes, which would otherwise end
    // the literal early.
    printer.Expect(std::string("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04", 12),
                   std::string("\x16\x00\x00\x12", 4));
    void* h = WyPort_OpenTcp("127.0.0.1", printer.Port(), 5000);
    ASSERT_NE(h, nullptr);
    // The reply bytes 0x16, 0x00, 0x00, 0x12 give 0x12000016, so the first reply byte lands in the
    // lowest byte of the result.
    EXPECT_EQ(WyPos_QueryPrinterStatus(h, 3000), 0x12000016);
    PrintReceiptLine(h);
    const std::string status(std::string("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04", 12));
    // Bytes arrive asynchronously, so the test polls until both the status query and the receipt
    // have come in before comparing.
    ASSERT_TRUE(wytest::WaitUntil(
        [&] { return printer.Received().size() >= status.size() + kExpected.size(); }, 3000));
    EXPECT_EQ(printer.Received(), status + kExpected);
}

TEST(EndToEndTest, SpoolerQueueOnAPrivateCupsServer) {
    WY_REQUIRE_PRIVATE_NETWORK();
    wytest::PrivateCups cups;
    ASSERT_TRUE(cups.Running()) << cups.Error();
    wytest::LoopbackPrinter printer;
    ASSERT_TRUE(cups.AddRawQueue("Counter", printer.Port())) << cups.Error();
    PrintReceiptLine(WyPort_OpenPrn("Counter"));
    std::vector<std::string> jobs = printer.WaitForJobs(1, 15000);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], kExpected);
}

TEST(EndToEndTest, UsbByPathAndByIdsOnATestTree) {
    FakeDeviceTree tree;
    PtyPair device;
    tree.AddUsbPrinter(0, 0x0FE6, 0x811E);
    tree.LinkDevice("usb/lp0", device.SlavePath());

    wchar_t paths[1024] = {};
    int needed = 0;
    // sizeof gives the buffer's size in bytes, which is 1024 times sizeof(wchar_t).
    ASSERT_EQ(WyPort_EnumUsb(paths, sizeof paths, &needed), 1);
    // Each wide character is copied into one char, because OpenUsb takes a narrow string.
    std::string path(paths, paths + std::wcslen(paths));
    PrintReceiptLine(WyPort_OpenUsb(path.c_str()));
    EXPECT_EQ(device.Read(kExpected.size(), 3000), kExpected);

    wchar_t ids[256] = {};
    ASSERT_EQ(WyPort_EnumUsbVidPid(ids, sizeof ids, &needed), 1);
    EXPECT_STREQ(ids, L"VID:0x0FE6,PID:0x811E");
    PrintReceiptLine(WyPort_OpenUsbVidPid("VID:0x0FE6,PID:0x811E"));
    // Each open-and-print sends a whole new copy, so the same device is read a second time.
    EXPECT_EQ(device.Read(kExpected.size(), 3000), kExpected);
}

TEST(EndToEndTest, ParallelOnATestTree) {
    FakeDeviceTree tree;
    PtyPair device;
    tree.LinkDevice("lp0", device.SlavePath());
    // The test expects LPT1 to reach the tree's lp0 entry.
    PrintReceiptLine(WyPort_OpenLpt("LPT1"));
    EXPECT_EQ(device.Read(kExpected.size(), 3000), kExpected);
}
