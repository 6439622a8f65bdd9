// File and memory ports.
#include <gtest/gtest.h>

#include "wyfileio.h"
#include "wytest.h"

using wytest::Monitor;
using wytest::ReadFile;
using wytest::TempDir;
using wytest::WriteFile;

TEST(WyFileIOTest, OpenWriteTruncatesOpenAppendKeepsAndBothCreate) {
    TempDir dir;
    const std::string path = dir.File("out.bin");
    WriteFile(path, "old content");

    WyFileIO write;
    ASSERT_TRUE(write.OpenWrite(path.c_str()));
    EXPECT_EQ(write.Write("new", 3, 1000), 3);
    write.Close();
    EXPECT_EQ(ReadFile(path), "new");

    WyFileIO append;
    // The wide path is made by widening each char of the narrow path.
    ASSERT_TRUE(append.OpenAppendW(std::wstring(path.begin(), path.end()).c_str()));
    EXPECT_EQ(append.Write("+more", 5, 1000), 5);
    append.Close();
    EXPECT_EQ(ReadFile(path), "new+more");

    for (const char* name : {"created-by-write.bin", "created-by-append.bin"}) {
        WyFileIO port;
        const std::string p = dir.File(name);
        // Index 11 is the "w" of "created-by-write.bin" and the "a" of "created-by-append.bin",
        // which picks the open mode.
        bool ok = name[11] == 'w' ? port.OpenWriteA(p.c_str()) : port.OpenAppendA(p.c_str());
        ASSERT_TRUE(ok) << name;
        port.Close();
        // Both modes create a missing file, and it stays empty when nothing is written.
        EXPECT_EQ(ReadFile(p), "") << name;
    }
}

TEST(WyFileIOTest, BytesReachTheDiskAtTheLatestOnClose) {
    TempDir dir;
    const std::string path = dir.File("out.bin");
    WyFileIO port;
    ASSERT_TRUE(port.Open(path.c_str()));
    EXPECT_EQ(port.Write("\x1B\x40", 2, 1000), 2);
    port.Flush();  // the end of a job does not force buffered bytes out
    port.Close();
    EXPECT_EQ(ReadFile(path), "\x1B\x40");
}

TEST(WyFileIOTest, UnopenablePathLeavesThePortClosed) {
    WyFileIO port;
    EXPECT_FALSE(port.OpenWrite("/nonexistent-folder/x.bin"));
    EXPECT_FALSE(port.IsOpened());
    // A null path fails the same way as an unopenable one.
    EXPECT_FALSE(port.OpenWrite(nullptr));
    // A write on a port that never opened returns -1.
    EXPECT_EQ(port.WriteOnce("a", 1, 10), -1);
}

// A file port opened for writing refuses reads and queries with -1, and the empty file shows that
// the queries sent none of their bytes.
TEST(WyFileIOTest, ReadsAndQueriesFailWithoutWriting) {
    TempDir dir;
    const std::string path = dir.File("out.bin");
    WyFileIO port;
    ASSERT_TRUE(port.OpenWrite(path.c_str()));
    char buf[4];
    EXPECT_FALSE(port.IsReadable());
    EXPECT_EQ(port.Read(buf, 4, 10), -1);
    EXPECT_EQ(port.QueryByte("abc", 3, 10), -1);
    EXPECT_EQ(port.QueryExact("abc", 3, buf, 4, 10), -1);
    port.Close();
    EXPECT_EQ(ReadFile(path), "");
}

// Close and CloseAndNotify on a port that never opened do not call the closed callback.
TEST(WyFileIOTest, CloseOfANeverOpenedPortNotifiesNothing) {
    WyFileIO port;
    Monitor monitor;
    port.SetClosedCallback(&Monitor::OnClosed, &monitor);
    port.Close();
    port.CloseAndNotify();
    EXPECT_EQ(monitor.closedCalls, 0);
}

TEST(WyMemoryIOTest, AppendsUntilFullWithoutPartialWrites) {
    WyMemoryIO port;
    ASSERT_TRUE(port.Open("16"));
    EXPECT_EQ(port.Write("0123456789", 10, 10), 10);
    EXPECT_EQ(port.Write("abcdef", 6, 10), 6);
    // A write that does not fit whole fails with -1 and copies nothing, not even the part that
    // would fit.
    EXPECT_EQ(port.Write("x", 1, 10), -1);
    EXPECT_EQ(port.GetLength(), 16);
    EXPECT_EQ(std::string(port.GetBuffer(), 16), "0123456789abcdef");
    // ResetLength keeps the block and only rewinds the length, so the full 16 bytes fit again.
    port.ResetLength();
    EXPECT_EQ(port.Write("ABCDEFGHIJKLMNOP", 16, 10), 16);
    // A negative count is refused.
    EXPECT_EQ(port.WriteOnce("x", -1, 10), -1);
    port.Close();
    // Close releases the block, leaving a null buffer and zero length.
    EXPECT_EQ(port.GetBuffer(), nullptr);
    EXPECT_EQ(port.GetLength(), 0);
}

TEST(WyMemoryIOTest, CapacityCheckCannotOverflow) {
    WyMemoryIO port;
    ASSERT_TRUE(port.Open("8"));
    ASSERT_EQ(port.Write("abcd", 4, 10), 4);
    // length + n would overflow a signed 32-bit sum; nothing may be copied.
    static const char data[1] = {0};
    // 4 plus 0x7FFFFFFF would overflow an int, so the check must reject the write before any copy
    // from the one-byte array.
    EXPECT_EQ(port.WriteOnce(data, 0x7FFFFFFF, 10), -1);
    EXPECT_EQ(port.GetLength(), 4);
    port.Close();
}

// The capacity comes from the leading number, after leading spaces; trailing text is ignored, and
// zero, negative, non-numeric, empty or null text leaves the port closed.
TEST(WyMemoryIOTest, OpenTextRules) {
    struct Case {
        const char* text;
        bool opens;
        int capacity;
    } cases[] = {
        {"0", false, 0}, {"-5", false, 0}, {"abc", false, 0}, {"", false, 0},
        {nullptr, false, 0}, {"12abc", true, 12}, {"  7", true, 7},
    };
    for (const Case& c : cases) {
        WyMemoryIO port;
        EXPECT_EQ(port.Open(c.text), c.opens) << (c.text ? c.text : "null");
        EXPECT_EQ(port.IsOpened(), c.opens);
        if (c.opens) {
            std::string fill(static_cast<std::size_t>(c.capacity), 'z');
            // Each opened port takes exactly its capacity and then refuses one more byte.
            EXPECT_EQ(port.Write(fill.data(), c.capacity, 10), c.capacity);
            EXPECT_EQ(port.Write("z", 1, 10), -1);
            port.Close();
        }
    }
}

TEST(WyMemoryIOTest, AllocateZeroOnlyAnswersWhetherABlockIsHeld) {
    WyMemoryIO port;
    // Allocate(0) allocates nothing and reports whether a block is already held, so it is false
    // before and true after Allocate(4).
    EXPECT_FALSE(port.Allocate(0));
    EXPECT_FALSE(port.IsOpened());
    ASSERT_TRUE(port.Allocate(4));
    EXPECT_TRUE(port.Allocate(0));
    char buf[1];
    // A memory port refuses reads and queries with -1.
    EXPECT_EQ(port.Read(buf, 1, 10), -1);
    EXPECT_EQ(port.QueryByte("a", 1, 10), -1);
    port.Close();
}
