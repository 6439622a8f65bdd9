// Shared helpers of the SDK tests: temporary folders, a scripted port, a test clock and
// the private-network guard of the tests that open sockets.
#ifndef WY_TEST_H
#define WY_TEST_H

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "wyio.h"
#include "wynetns.h"

namespace wytest {

// A folder under /tmp that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
std::string Bytes(std::initializer_list<int> bytes);
std::string Hex(const std::string& bytes);  // "1B 40 0A"
// FNV-1a over bytes, to pin large outputs byte for byte.
std::uint64_t Digest(const std::string& bytes);


// Replaces the whole-second clock of the composite waits for the life of the object.
class TestClock {
public:
    TestClock();
    ~TestClock();
    static void Set(std::int64_t seconds);
    static void Advance(std::int64_t seconds);
    static std::int64_t Now();

private:
    static std::atomic<std::int64_t> now;
};

// A port whose transport is a script: each WriteOnce returns the next scripted count (or
// the whole length when the script is empty) and records what it took; each ReadOnce
// returns the next scripted chunk, an empty chunk meaning nothing arrived, or a scripted
// negative code.
class ScriptedIO : public WyIO {
public:
    struct ReadStep {
        std::string bytes;
        int result = 0;  // used when bytes is empty: 0 or a negative code
    };

    bool open = true;
    bool readable = true;
    bool writable = true;
    std::deque<int> writeResults;
    std::string written;
    std::vector<std::string> writes;
    std::deque<ReadStep> reads;
    int closeCount = 0;
    std::function<void()> onRead;  // runs before every ReadOnce (to move a test clock)

    void QueueRead(const std::string& bytes) { reads.push_back({bytes, 0}); }
    void QueueSilence(int count = 1) { for (int i = 0; i < count; ++i) reads.push_back({"", 0}); }
    void QueueReadError(int code) { reads.push_back({"", code}); }

    bool IsOpened() override { return open; }
    bool IsReadable() override { return open && readable; }
    bool IsWritable() override { return open && writable; }
    void Close() override { open = false; ++closeCount; }
    int WriteOnce(const char* data, int length, int timeoutMs) override;
    int ReadOnce(char* buffer, int length, int timeoutMs, const char* cancelFlag) override;
};

// Records what a port's monitors report.
struct Monitor {
    std::string written;
    std::vector<int> writeLengths;
    std::string read;
    int closedCalls = 0;

    static void OnWrite(const char* data, int length, void* user);
    static void OnRead(const char* data, int length, void* user);
    static void OnClosed(void* user);
};

}  // namespace wytest

// Skips a test that opens sockets unless it runs inside a private network namespace.
#define WY_REQUIRE_PRIVATE_NETWORK()                                                       \
    do {                                                                                   \
        if (!wytest::InPrivateNetwork())                                                   \
            GTEST_SKIP() << "needs a private network namespace (run through ./test.sh)";   \
    } while (0)

#endif
