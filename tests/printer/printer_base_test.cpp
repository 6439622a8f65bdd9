// The two write patterns of the printer command classes.
#include <gtest/gtest.h>

#include <cstring>

#include "wyprinterbase.h"
#include "wytest.h"

using wytest::Monitor;
using wytest::ScriptedIO;

// Three bytes go out in one write, so the first call succeeds. Then the port is scripted to move
// only 1 of the next 2 bytes: SendFixed returns false. The monitor records only the bytes that
// moved, the first 3 plus 1B, 4 in all.
TEST(WyPrinterTest, FixedPatternWritesOnceAndMonitorsWhatLeft) {
    ScriptedIO port;
    Monitor monitor;
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);
    WyPrinter printer;
    printer.SetIO(&port);
    EXPECT_TRUE(printer.SendFixed("\x1B\x64\x03", 3));
    port.writeResults = {1};
    EXPECT_FALSE(printer.SendFixed("\x1B\x40", 2));
    EXPECT_EQ(monitor.written, std::string("\x1B\x64\x03\x1B", 4));
    EXPECT_EQ(port.writes.size(), 2u) << "a short write is not retried";
}

// SendFixed returns false both on a printer that never got a port and on a port whose writable
// flag is off, and in neither case does a write reach the port.
TEST(WyPrinterTest, FixedPatternSendsNothingWithoutAWritablePort) {
    WyPrinter noPort;
    EXPECT_FALSE(noPort.SendFixed("a", 1));
    ScriptedIO port;
    port.writable = false;
    WyPrinter printer;
    printer.SetIO(&port);
    EXPECT_FALSE(printer.SendFixed("a", 1));
    EXPECT_TRUE(port.writes.empty());
}

TEST(WyPrinterTest, VariablePatternBuildsOneBufferAndWritesItOnce) {
    ScriptedIO port;
    Monitor monitor;
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);
    WyPrinter printer;
    printer.SetIO(&port);
    // SendVariable gets a length, a time-out and a filler that writes exactly that many bytes into
    // one buffer, which then goes to the port in a single write.
    EXPECT_TRUE(printer.SendVariable(4, printer.writeTimeoutMs,
                                     [](unsigned char* b) { std::memcpy(b, "\x1D\x6B\x49\x00", 4); }));
    EXPECT_EQ(port.written, std::string("\x1D\x6B\x49\x00", 4));
    // Only 2 of 3 bytes move, so the call fails and the monitor appends just "xy" after the
    // earlier four bytes, six in all.
    port.writeResults = {2};
    EXPECT_FALSE(printer.SendVariable(3, 10, [](unsigned char* b) { std::memcpy(b, "xyz", 3); }));
    EXPECT_EQ(monitor.written, std::string("\x1D\x6B\x49\x00xy", 6));
    WyPrinter noPort;
    EXPECT_FALSE(noPort.SendVariable(1, 10, [](unsigned char* b) { b[0] = 0; }));
}
