// Parallel and USB ports by name, and the device-name table of the stand-in under them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "devicetest.h"
#include "platform/kernel32.h"
#include "win/wyasyncfileio_win.h"
#include "win/wyusbvidpidio_win.h"

using wytest::FakeDeviceTree;
using wytest::PortRecorder;
using wytest::PtyPair;

TEST(DevicePortTest, ParallelPortWritesButHasNoReader) {
    FakeDeviceTree tree;
    PtyPair device;
    // LPT1 reaches the node lp0, as the name table below shows; here that node leads to the pty's
    // device end.
    tree.LinkDevice("lp0", device.SlavePath());
    WyLptIO_win port;
    ASSERT_TRUE(static_cast<WyIO&>(port).Open("LPT1"));
    EXPECT_FALSE(port.IsReaderRunning());
    EXPECT_EQ(port.Write("\x1d\x56\x00", 3, 1000), 3);
    EXPECT_EQ(device.Read(3, 2000), std::string("\x1d\x56\x00", 3));
    char reply[4];
    // The parallel port runs no reader, so the read calls fail: Read returns -1, while ReadExact
    // and QueryByte return -3.
    EXPECT_EQ(port.Read(reply, 4, 1000), -1);
    EXPECT_EQ(port.ReadExact(reply, 4, 1000), -3);
    EXPECT_EQ(port.QueryByte("\x10\x04\x01", 3, 1000), -3);
    EXPECT_EQ(port.Flush(), 0);
    port.Close();
    EXPECT_FALSE(port.IsOpened());
}

// The tree holds no nodes, so every name below misses; the closed callback must not run since
// nothing ever opened.
TEST(DevicePortTest, MissingDevicesAndNullNamesFailWithoutCallback) {
    FakeDeviceTree tree;
    PortRecorder recorder;
    WyLptIO_win lpt;
    WyUsbIO_win usb;
    WyComIO_win com;
    lpt.SetClosedCallback(&PortRecorder::OnClosed, &recorder);
    usb.SetClosedCallback(&PortRecorder::OnClosed, &recorder);
    WyIO* ports[] = {&static_cast<WyIO&>(lpt), &static_cast<WyIO&>(usb), &static_cast<WyIO&>(com)};
    for (WyIO* port : ports) {
        EXPECT_FALSE(port->Open("LPT2"));
        // Names a USB interface whose lp0 node does not exist in the empty tree.
        EXPECT_FALSE(port->Open("\\\\?\\usb#vid_0fe6&pid_811e#lp0#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}"));
        EXPECT_FALSE(port->Open(nullptr));
        EXPECT_FALSE(port->OpenW(nullptr));
        EXPECT_FALSE(port->IsOpened());
    }
    EXPECT_EQ(recorder.ClosedCalls(), 0);
}

// COM1 to COM32 map to ttyS0 to ttyS31, COM33 to COM64 to ttyUSB0 to ttyUSB31, COM65 to COM96 to
// ttyACM0 to ttyACM31; for example COM33 gives 33 - 33 = 0, so ttyUSB0. LPTn maps to lp(n-1); a
// USB interface path maps to usb/ plus its lpN part, whatever its case or prefix.
TEST(DevicePortTest, DeviceNamesMapToTheirLinuxNodes) {
    struct Case {
        const char* name;
        const char* node;
    };
    const Case cases[] = {
        {"\\\\.\\COM1", "ttyS0"},     {"COM32", "ttyS31"},       {"\\\\.\\COM33", "ttyUSB0"},
        {"\\\\.\\COM64", "ttyUSB31"}, {"\\\\.\\com65", "ttyACM0"}, {"\\\\.\\COM96", "ttyACM31"},
        {"LPT1", "lp0"},              {"\\\\.\\LPT3", "lp2"},
        {"\\\\?\\usb#vid_04b8&pid_0202#lp3#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", "usb/lp3"},
        {"\\\\?\\USB#VID_04B8&PID_0202#X1&lp4#{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}", "usb/lp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDeviceTree tree;  // holds only the one node the name must reach
        tree.MakeFifo(c.node);
        // Uses CreateFileA as declared in platform/kernel32.h, so the name goes through the
        // device-name table rather than straight to a file.
        HANDLE h = CreateFileA(c.name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
}

// Rejected are numbers outside 1 to 96, a leading zero, a missing or non-numeric number, LPT0, a
// node that is a regular file, paths outside the tree, a USB path with a different trailing id or
// without an lpN part, and a drive path.
TEST(DevicePortTest, OtherNamesAndOtherKindsOfFileAreNotOpened) {
    FakeDeviceTree tree;
    for (const char* node : {"ttyS0", "lp0", "usb/lp0"}) tree.MakeFifo(node);
    tree.MakeRegularFile("ttyS1");
    wytest::TempDir outside;
    wytest::WriteFile(outside.File("f"), "x");
    std::string outsideName = "\\\\.\\" + outside.File("f");
    // Climbs out of /dev with ".." to reach the same file outside the tree.
    std::string escaping = "\\\\.\\/dev/../" + outside.File("f").substr(1);
    const char* names[] = {
        "COM0", "COM97", "COM01", "COM", "COMX", "LPT0", "\\\\.\\COM2",  // COM2: a plain file
        "/dev/null",                      // an absolute path needs the device prefix
        outsideName.c_str(), escaping.c_str(), "\\\\.\\/dev/../etc/passwd",
        "\\\\?\\usb#vid_04b8&pid_0202#lp0#{00000000-0000-0000-0000-000000000000}",
        "\\\\?\\usb#vid_04b8&pid_0202#x0#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}",
        "C:\\out.bin",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    // A null name fails even with plain flags.
    HANDLE h = CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
}

// The first open asks for no sharing, so later opens fail with ERROR_ACCESS_DENIED whatever share
// mode they ask for, until the first handle is closed.
TEST(DevicePortTest, ExclusiveOpenKeepsOthersOutUntilClosed) {
    FakeDeviceTree tree;
    tree.MakeFifo("lp0");
    HANDLE first = CreateFileA("LPT1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    for (DWORD share : {0u, static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE)}) {
        EXPECT_EQ(CreateFileA("LPT1", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0,
                              nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_TRUE(CloseHandle(first));
    // A second CloseHandle on the same handle must fail.
    EXPECT_FALSE(CloseHandle(first)) << "a closed handle is invalid";
    HANDLE again = CreateFileA("LPT1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST(DevicePortTest, OpeningAnOpenPortKeepsItsDeviceAndLeavesNoDeviceBehind) {
    FakeDeviceTree tree;
    PtyPair com1, com2;  // a serial open needs a line to configure
    tree.LinkDevice("ttyS0", com1.SlavePath());
    tree.LinkDevice("ttyS1", com2.SlavePath());
    for (const char* node : {"lp0", "lp1", "usb/lp0", "usb/lp1"}) tree.MakeFifo(node);
    // These ids line up with the vid_/pid_ parts of usb0 and usb1 and with the names of the by-ids
    // case.
    tree.AddUsbPrinter(0, 0x1234, 0x0001);
    tree.AddUsbPrinter(1, 0x1234, 0x0002);
    const std::string usb0 = "\\\\?\\usb#vid_1234&pid_0001#lp0#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    const std::string usb1 = "\\\\?\\usb#vid_1234&pid_0002#lp1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    struct Case {
        const char* what;
        // Builds a fresh port on each call, so the reopening checks below use ports with no state
        // from the first.
        std::function<std::unique_ptr<WyIO>()> make;
        std::string first, second;  // the second names another device of the same kind
    };
    const Case cases[] = {
        {"serial", [] { return std::unique_ptr<WyIO>(new WyComIO_win); }, "COM1", "COM2"},
        {"parallel", [] { return std::unique_ptr<WyIO>(new WyLptIO_win); }, "LPT1", "LPT2"},
        {"USB", [] { return std::unique_ptr<WyIO>(new WyUsbIO_win); }, usb0, usb1},
        {"USB by ids", [] { return std::unique_ptr<WyIO>(new WyUsbBaseOnVidPidIO_win); },
         "VID:0x1234,PID:0x0001", "VID:0x1234,PID:0x0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<WyIO> port = c.make();
        ASSERT_TRUE(port->Open(c.first.c_str()));
        // Opening again, with the same name or another device of the same kind, fails and must not
        // drop the device already held.
        EXPECT_FALSE(port->Open(c.first.c_str()));
        EXPECT_FALSE(port->Open(c.second.c_str()));
        EXPECT_TRUE(port->IsOpened()) << "the port keeps the device it had";
        port->Close();
        // Nothing of either open is left holding a device: both open again at once.
        for (const std::string& name : {c.first, c.second}) {
            std::unique_ptr<WyIO> other = c.make();
            EXPECT_TRUE(other->Open(name.c_str())) << name;
            other->Close();
        }
    }
}
