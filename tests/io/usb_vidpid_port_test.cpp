// The USB port chosen by vendor and product id, over a fake sysfs tree whose printers are
// pseudo-terminals: which text opens which printer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicetest.h"
#include "win/wyenumerators_win.h"
#include "win/wyusbvidpidio_win.h"
#include "wyprinter.h"

using wytest::FakeDeviceTree;
using wytest::PtyPair;

namespace {

// Printers: lp0 and lp1 are the same model; lp2's serial number spells upper-case ids
// that are not its own; lp3 has hexadecimal letters in its ids.
class VidPidTree {
public:
    VidPidTree() {
        Add(0, 0x1234, 0x00ab, "");
        Add(1, 0x1234, 0x00ab, "");
        Add(2, 0x0001, 0x0002, "VID_12CD&PID_0001");
        Add(3, 0x12ab, 0x00cd, "");
    }

    // The index of the printer that received the byte, or -1.
    int WhoGot(const std::string& bytes) {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i]->Read(bytes.size(), 50) == bytes) return static_cast<int>(i);
        return -1;
    }

    FakeDeviceTree tree;

private:
    void Add(int minor, unsigned vid, unsigned pid, const std::string& serial) {
        devices.push_back(std::make_unique<PtyPair>());
        tree.AddUsbPrinter(minor, vid, pid, serial);
        tree.LinkDevice("usb/lp" + std::to_string(minor), devices.back()->SlavePath());
    }

    std::vector<std::unique_ptr<PtyPair>> devices;
};

}  // namespace

TEST(UsbVidPidPortTest, DeviceTextOpensTheFirstPrinterWithBothIds) {
    VidPidTree printers;
    struct Case {
        const char* text;
        int printer;  // -1: the open fails
    };
    const Case cases[] = {
        {"VID:0x1234,PID:0x00AB", 0},   // two printers of that model: the first listed
        {"VID:0x1234,PID:0x00ab", 0},
        {"VID:0x12ab,PID:0x00cd", 3},   // lower-case digits find the same device
        {"VID:0x12AB,PID:0x00CD", 3},
        {"....0x12ab.....0x00cd", 3},   // only positions 4-9 and 15-20 are read
        {"VID:0x12CD,PID:0x0001", -1},  // an upper-case VID_ in a path is no id
        {"VID:0x9999,PID:0x00AB", -1},
        {"VID:0x1234,PID:0x00A", -1},   // 20 characters
        {"VID:0x1234,PID:0x00ABC", -1}, // 22 characters
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WyUsbBaseOnVidPidIO_win port;
        ASSERT_EQ(port.OpenA(c.text), c.printer >= 0);
        if (c.printer < 0) {
            EXPECT_FALSE(port.IsOpened());
            continue;
        }
        EXPECT_TRUE(port.IsReaderRunning());
        EXPECT_EQ(port.Write("\x1b\x40", 2, 1000), 2);
        EXPECT_EQ(printers.WhoGot("\x1b\x40"), c.printer);
        port.Close();
    }
    WyUsbBaseOnVidPidIO_win port;
    EXPECT_FALSE(port.Open(nullptr));
    EXPECT_FALSE(port.OpenW(nullptr));
    EXPECT_TRUE(port.OpenByVidPid(0x11234, 0x100ab)) << "ids are cut to 16 bits";
    port.Close();
}

TEST(UsbVidPidPortTest, FlatOpenReachesThePrinterByItsListedText) {
    VidPidTree printers;
    void* handle = WyPort_OpenUsbVidPid("VID:0x12AB,PID:0x00CD");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(WyPort_Write(handle, "hi", 2, 1000), 2);
    EXPECT_EQ(printers.WhoGot("hi"), 3);
    WyPort_Close(handle);
    EXPECT_EQ(WyPort_OpenUsbVidPid("VID:0x0BAD,PID:0x0BAD"), nullptr);
}

TEST(UsbVidPidPortTest, PathSearchSeesOnlyTheFirstThousandBytesOfPaths) {
    FakeDeviceTree tree;
    // Long serial numbers make paths of about 130 bytes: seven fit, the eighth does not.
    std::string serial(64, 'S');
    for (int minor = 0; minor < 7; ++minor) tree.AddUsbPrinter(minor, 0x1111, 0x0001, serial);
    tree.AddUsbPrinter(7, 0x2222, 0x0002, serial);
    WyUsbIOEnumerator_win usb;
    int needed = 0;
    usb.Enumerate(nullptr, 0, &needed);
    ASSERT_GT(needed, 1000);

    WyUsbBaseOnVidPidIO_win port;
    char path[260];
    EXPECT_TRUE(port.FindDevicePath(0x1111, 0x0001, path, sizeof path));
    EXPECT_FALSE(port.FindDevicePath(0x2222, 0x0002, path, sizeof path));

    // A path that does not fit is not found: cut, it would name another device or none.
    char shortPath[21];
    std::memset(shortPath, '#', sizeof shortPath);
    EXPECT_FALSE(port.FindDevicePath(0x1111, 0x0001, shortPath, sizeof shortPath));
    EXPECT_EQ(std::string(shortPath, sizeof shortPath), std::string(sizeof shortPath, '#'));
    const std::string found = path;
    std::vector<char> exact(found.size() + 1, '#');
    EXPECT_TRUE(port.FindDevicePath(0x1111, 0x0001, exact.data(), static_cast<int>(exact.size())));
    EXPECT_EQ(std::string(exact.data()), found);
    EXPECT_FALSE(port.FindDevicePath(0x1111, 0x0001, exact.data(), static_cast<int>(found.size())));
}
