// The serial port on a pseudo-terminal: line settings as the kernel holds them, the
// time-outs and control block the port hands to the system, the read capped at the bytes
// waiting, the name forms and the opens that must fail.
#include <gtest/gtest.h>

#include <cstring>

#include "devicetest.h"
#include "win/wyasyncfileio_win.h"

using wytest::FakeDeviceTree;
using wytest::LineSettings;
using wytest::PortRecorder;
using wytest::PtyPair;
using wytest::WaitUntil;

namespace {

// The port with its handle visible, to ask the system what the open configured.
class InspectableCom : public WyComIO_win {
public:
    ~InspectableCom() override { StopThreads(); }
    HANDLE Handle() { return handle.load(); }
};

// A serial port without its reader, so that the test alone calls ReadOnce.
class ReaderlessCom : public WyComIO_win {
public:
    ~ReaderlessCom() override { StopThreads(); }
    void StartReadThread() override {}
};

DWORD FlagWord(const DCB& dcb) {
    DWORD word;
    std::memcpy(&word, reinterpret_cast<const char*>(&dcb) + 8, sizeof word);
    return word;
}

struct LineCase {
    int baud, dataBits, parity, stopBits, flow;
    unsigned expectBaud;
    bool expectOtherRate;
    int expectDataBits;
    char expectParity;
    int expectStopBits;
    bool expectXonXoff, expectRtsCts;
};

}  // namespace

TEST(SerialPortTest, LineSettingsReachTheKernelWithTheFallbacksForBadValues) {
    const LineCase cases[] = {
        {9600, 8, 0, 0, 0, 9600, false, 8, 'N', 1, false, false},
        {115200, 7, 2, 2, 1, 115200, false, 7, 'E', 2, true, false},
        {250000, 8, 1, 0, 2, 250000, true, 8, 'O', 1, false, true},
        {1200, 6, 3, 0, 0, 1200, false, 6, 'M', 1, false, false},
        {2400, 5, 4, 1, 0, 2400, false, 5, 'S', 2, false, false},  // 1.5 stop bits at 5 data bits
        {19200, 8, 0, 0, 3, 19200, false, 8, 'N', 1, false, false},  // DSR flow: Linux has none
        // Fallbacks: data bits 9 and 3 give 8, parity 5 and -1 none, stop bits 3 one,
        // flow control 4 and -1 none.
        {9600, 9, 5, 3, 4, 9600, false, 8, 'N', 1, false, false},
        {9600, 3, -1, -1, -1, 9600, false, 8, 'N', 1, false, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << " baud, " << c.dataBits << " data bits, parity "
                                        << c.parity << ", stop bits " << c.stopBits << ", flow "
                                        << c.flow);
        PtyPair line;
        InspectableCom port;
        ASSERT_TRUE(port.Open(line.DeviceName().c_str(), c.baud, c.dataBits, c.parity, c.stopBits, c.flow));
        LineSettings s = line.Settings();
        EXPECT_EQ(s.baud, c.expectBaud);
        EXPECT_EQ(s.otherRate, c.expectOtherRate);
        EXPECT_EQ(s.parity, c.expectParity);
        // The character size is the one setting that a pseudo-terminal does not keep: it
        // is read from the control block that the port handed to the line.
        DCB dcb;
        ASSERT_TRUE(GetCommState(port.Handle(), &dcb));
        EXPECT_EQ(dcb.ByteSize, c.expectDataBits);
        EXPECT_EQ(s.stopBits, c.expectStopBits);
        EXPECT_EQ(s.xonXoffOutput, c.expectXonXoff);
        EXPECT_FALSE(s.xonXoffInput);
        EXPECT_EQ(s.rtsCts, c.expectRtsCts);
        if (c.expectXonXoff) {
            EXPECT_EQ(s.xonChar, 0x11);
            EXPECT_EQ(s.xoffChar, 0x13);
        }
        EXPECT_TRUE(s.raw);
        EXPECT_TRUE(s.localAndRead);
        port.Close();
    }
}

TEST(SerialPortTest, FramesTheLineCannotCarryFailTheOpen) {
    // 4 data bits, and one and a half stop bits with more than 5 data bits, are refused
    // by the line as by a real serial driver; the open then ends closed.
    const int frames[][2] = {{4, 0}, {8, 1}};
    for (const auto& f : frames) {
        PtyPair line;
        WyComIO_win port;
        EXPECT_FALSE(port.Open(line.DeviceName().c_str(), 9600, f[0], 0, f[1], 0));
        EXPECT_FALSE(port.IsOpened());
        EXPECT_FALSE(port.IsReaderRunning());
    }
}

TEST(SerialPortTest, ControlBlockAndTimeoutsFollowTheOpenArguments) {
    struct Case {
        int baud, flow;
        DWORD flagWord, multiplier;
    };
    const Case cases[] = {
        {1200, 0, 0x4003, 9}, {2400, 1, 0x4103, 5}, {4800, 2, 0x4007, 3},
        {9600, 3, 0x400B, 2}, {14400, 0, 0x4003, 1}, {115200, 4, 0x4003, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        PtyPair line;
        InspectableCom port;
        ASSERT_TRUE(port.Open(line.DeviceName().c_str(), c.baud, 8, 0, 0, c.flow));
        DCB dcb;
        ASSERT_TRUE(GetCommState(port.Handle(), &dcb));
        EXPECT_EQ(dcb.DCBlength, 28u);
        EXPECT_EQ(FlagWord(dcb), c.flagWord);
        EXPECT_EQ(dcb.XonChar, c.flow == 1 ? 0x11 : 0);
        EXPECT_EQ(dcb.XoffChar, c.flow == 1 ? 0x13 : 0);
        COMMTIMEOUTS t;
        ASSERT_TRUE(GetCommTimeouts(port.Handle(), &t));
        EXPECT_EQ(t.ReadIntervalTimeout, MAXDWORD);
        EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 0u);
        EXPECT_EQ(t.ReadTotalTimeoutConstant, 0u);
        EXPECT_EQ(t.WriteTotalTimeoutMultiplier, c.multiplier);
        EXPECT_EQ(t.WriteTotalTimeoutConstant, 2000u);
        port.Close();
    }
}

TEST(SerialPortTest, SetBaudRateChangesOnlyTheRate) {
    PtyPair line;
    WyComIO_win port;
    ASSERT_TRUE(port.Open(line.DeviceName().c_str(), 9600, 7, 2, 0, 1));
    EXPECT_TRUE(port.SetBaudRate(57600));
    LineSettings s = line.Settings();
    EXPECT_EQ(s.baud, 57600u);
    EXPECT_EQ(s.parity, 'E');
    EXPECT_TRUE(s.xonXoffOutput);
    EXPECT_FALSE(port.SetBaudRate(0));
    port.Close();
    EXPECT_FALSE(port.SetBaudRate(9600)) << "a closed port has no line to change";
}

TEST(SerialPortTest, ReadTakesAtMostTheBytesWaitingAndNothingWhenNoneWait) {
    PtyPair line;
    ReaderlessCom port;
    ASSERT_TRUE(port.Open(line.DeviceName().c_str(), 9600, 8, 0, 0, 0));
    char buffer[1024];
    EXPECT_EQ(port.ReadOnce(buffer, 1024, 3600000, nullptr), 0);

    line.Write("0123456789");
    ASSERT_TRUE(WaitUntil([&] { return line.BytesWaitingAtSlave() == 10; }, 2000));
    EXPECT_EQ(port.ReadOnce(buffer, 4, 3600000, nullptr), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(port.ReadOnce(buffer, 1024, 3600000, nullptr), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(port.ReadOnce(buffer, 1024, 3600000, nullptr), 0);
    port.Close();
}

TEST(SerialPortTest, PortNameGetsTheDevicePrefixUnlessItHasOne) {
    FakeDeviceTree tree;
    PtyPair line;
    tree.LinkDevice("ttyS2", line.SlavePath());
    for (const char* name : {"COM3", "\\\\.\\COM3"}) {
        SCOPED_TRACE(name);
        WyComIO_win port;
        ASSERT_TRUE(static_cast<WyIO&>(port).Open(name));
        LineSettings s = line.Settings();
        EXPECT_EQ(s.baud, 9600u);
        EXPECT_EQ(s.parity, 'N');
        EXPECT_EQ(s.stopBits, 1);
        EXPECT_FALSE(s.rtsCts || s.xonXoffOutput);
        EXPECT_TRUE(port.IsReaderRunning());
        port.Close();
    }
    WyComIO_win other;
    EXPECT_FALSE(static_cast<WyIO&>(other).Open("COM4"));
}

TEST(SerialPortTest, OpensThatMustFailReturnFalseWithoutClosedCallback) {
    PtyPair line;
    // The path in the 200-byte buffer with its terminator: 199 characters fit. The longer
    // name ends in a character that a cut would drop, leaving the path of a real device.
    std::string fits = "\\\\.\\/dev/";
    std::string tail = line.SlavePath().substr(5);  // pts/N
    while (fits.size() + tail.size() < 199) fits += fits.size() + tail.size() == 198 ? "/" : "./";
    fits += tail;
    ASSERT_EQ(fits.size(), 199u);
    std::string tooLong = fits + "X";
    // The table keeps pointers: every name they point into lives until its end.
    const std::string device = line.DeviceName();

    struct Case {
        const char* what;
        const char* name;
        int baud;
    };
    const Case cases[] = {
        {"null name", nullptr, 9600},
        {"baud 0", device.c_str(), 0},
        {"baud -1", device.c_str(), -1},
        {"baud -15", device.c_str(), -15},
        {"name too long for the buffer", tooLong.c_str(), 9600},
        {"unknown port", "COM97", 9600},
        {"no such device", "\\\\.\\/dev/pts/999999", 9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WyComIO_win port;
        PortRecorder recorder;
        port.SetClosedCallback(&PortRecorder::OnClosed, &recorder);
        EXPECT_FALSE(port.Open(c.name, c.baud, 8, 0, 0, 0));
        EXPECT_FALSE(port.IsOpened());
        EXPECT_EQ(recorder.ClosedCalls(), 0);
        // A port opened by mistake would hold the line, and the next case would fail for
        // that instead of for what it names.
        if (port.IsOpened()) port.Close();
    }

    WyComIO_win port;
    EXPECT_TRUE(port.Open(fits.c_str(), 9600, 8, 0, 0, 0)) << "a 199-character path fits";
    port.Close();
    EXPECT_FALSE(port.OpenW(nullptr, 9600, 8, 0, 0, 0));
    EXPECT_FALSE(static_cast<WyIO&>(port).OpenW(nullptr));
}

TEST(SerialPortTest, AnOpenPortIsExclusive) {
    PtyPair line;
    WyComIO_win first;
    WyComIO_win second;
    ASSERT_TRUE(first.Open(line.DeviceName().c_str(), 9600, 8, 0, 0, 0));
    EXPECT_FALSE(second.Open(line.DeviceName().c_str(), 9600, 8, 0, 0, 0));
    first.Close();
    EXPECT_TRUE(second.Open(line.DeviceName().c_str(), 9600, 8, 0, 0, 0));
    second.Close();
}
