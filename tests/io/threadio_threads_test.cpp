// The threaded port: its reader thread, the receive ring, Read's whole-second deadlines,
// and the waits of close and destruction, on a transport fed by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "wychild.h"
#include "wytest.h"
#include "wythreadio.h"

using wytest::TestClock;

namespace {

void SleepMsReal(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls cond for up to five seconds.
bool WaitFor(const std::function<bool()>& cond) {
    for (int i = 0; i < 5000; ++i) {
        if (cond()) return true;
        SleepMsReal(1);
    }
    return cond();
}

char PatternByte(long long i) { return static_cast<char>(i % 251); }

// A transport fed by the test: queued chunks (an empty chunk carries a result code), or a
// generator of `limit` pattern bytes. Its SleepMs on the test's own thread can run a hook
// (to move the test clock while Read waits).
class FeedPort : public WyThreadIO {
public:
    ~FeedPort() override { StopThreads(); }

    std::atomic<bool> open{true};
    std::atomic<long long> generate{0};  // pattern bytes still to produce
    std::atomic<long long> produced{0};
    std::atomic<int> readOnceCalls{0};
    std::atomic<int> lastLength{0};
    std::function<void()> onOwnerSleep;

    void Queue(const std::string& bytes, int result = 0) {
        std::lock_guard<std::mutex> lock(mutex);
        chunks.push_back({bytes, result});
    }

    bool IsOpened() override { return open.load(); }
    void Close() override {
        StopReader();
        open = false;
    }
    void SleepMs(int ms) override {
        if (std::this_thread::get_id() == owner && onOwnerSleep) onOwnerSleep();
        SleepMsReal(ms);
    }
    int ReadOnce(char* buffer, int length, int, const char*) override {
        readOnceCalls.fetch_add(1);
        lastLength.store(length);
        if (generate.load() > 0) {
            int n = 0;
            for (; n < length && generate.load() > 0; ++n) {
                buffer[n] = PatternByte(produced.fetch_add(1));
                generate.fetch_sub(1);
            }
            return n;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (chunks.empty()) return 0;
        Chunk& c = chunks.front();
        if (c.bytes.empty()) {
            int r = c.result;
            chunks.pop_front();
            return r;
        }
        int n = static_cast<int>(c.bytes.size()) < length ? static_cast<int>(c.bytes.size()) : length;
        c.bytes.copy(buffer, static_cast<std::size_t>(n));
        c.bytes.erase(0, static_cast<std::size_t>(n));
        if (c.bytes.empty()) chunks.pop_front();
        return n;
    }

    int RingCount() const { return ring->Count(); }
    char PopForTest() { return ring->Pop(); }
    int ReaderStarts() const { return readerStarts.load(); }
    int CloserStarts() const { return closerStarts.load(); }

private:
    struct Chunk {
        std::string bytes;
        int result;
    };
    const std::thread::id owner = std::this_thread::get_id();
    std::mutex mutex;
    std::deque<Chunk> chunks;
};

struct ChunkLog {
    FeedPort* port = nullptr;
    std::atomic<long long> bytes{0};
    std::atomic<int> chunks{0};
    std::vector<std::string> data;       // written by the reader only
    std::vector<int> ringCountAtCall;   // written by the reader only

    static void OnRead(const char* d, int length, void* user) {
        auto* log = static_cast<ChunkLog*>(user);
        if (log->port) log->ringCountAtCall.push_back(log->port->RingCount());
        log->data.emplace_back(d, static_cast<std::size_t>(length));
        log->bytes.fetch_add(length);
        log->chunks.fetch_add(1);
    }
};

// Waits until the reader has finished with the chunk it holds now: it has asked the
// transport again.
void WaitReaderPassed(FeedPort& port) {
    int now = port.readOnceCalls.load();
    WaitFor([&] { return port.readOnceCalls.load() > now; });
}

}  // namespace

TEST(ThreadIOTest, FullRingKeepsItsBytesWhileTheReaderReadsAndReportsEveryChunk) {
    FeedPort port;
    ChunkLog log;
    port.SetReadCallback(&ChunkLog::OnRead, &log);
    ASSERT_EQ(port.SetReadChunkSize(1000), 1000u);
    port.generate = 60000;
    port.StartReadThread();

    // Nobody reads the ring: it fills, and the reader goes on reading and reporting.
    ASSERT_TRUE(WaitFor([&] { return log.bytes.load() == 60000; }))
        << "the read callback got " << log.bytes.load() << " bytes";
    WaitReaderPassed(port);
    EXPECT_EQ(port.RingCount(), 16383) << "one slot stays free";
    std::string seen;
    for (const std::string& chunk : log.data) seen += chunk;
    for (int i = 0; i < 60000; ++i) ASSERT_EQ(seen[i], PatternByte(i)) << "callback byte " << i;

    // The ring kept the bytes it took first; none was overwritten by the later ones.
    TestClock clock;  // the clock stands still: only the byte count ends these reads
    // Reads count bytes from the ring: the pattern from byte `from` on, unbroken.
    auto readPattern = [&](int count, long long from) {
        std::string got(static_cast<std::size_t>(count), '\0');
        ASSERT_EQ(port.Read(&got[0], count, 1000), count);
        for (int i = 0; i < count; ++i) ASSERT_EQ(got[i], PatternByte(from + i)) << "byte " << i;
    };
    readPattern(16383, 0);

    // With room again, what arrives from now on is kept whole and in order.
    port.generate = 20000;
    ASSERT_TRUE(WaitFor([&] { return port.RingCount() == 16383; }));
    readPattern(16383, 60000);

    // Clearing makes room as well; what the reader stores after it follows on unbroken.
    ASSERT_TRUE(WaitFor([&] { return log.bytes.load() == 80000; }));
    WaitReaderPassed(port);
    port.ClearReceiveBuffer();
    port.generate = 5000;
    ASSERT_TRUE(WaitFor([&] { return port.RingCount() == 5000; }));
    readPattern(5000, 80000);
    EXPECT_EQ(log.bytes.load(), 85000);
}

TEST(ThreadIOTest, ReadCallbackSeesEachChunkBeforeItsBytesEnterTheRing) {
    FeedPort port;
    ChunkLog log;
    log.port = &port;
    port.SetReadCallback(&ChunkLog::OnRead, &log);
    port.Queue("abc");
    port.Queue("de");
    port.Queue("f");
    port.StartReadThread();
    ASSERT_TRUE(WaitFor([&] { return port.RingCount() == 6; }));
    port.StopReadThread();
    EXPECT_EQ(log.data, (std::vector<std::string>{"abc", "de", "f"}));
    EXPECT_EQ(log.ringCountAtCall, (std::vector<int>{0, 3, 5}));
}

TEST(ThreadIOTest, ReadWaitsWholeSecondsForTheBytesAskedFor) {
    struct Case {
        std::string waiting;
        int length;
        int timeoutMs;
        int result;
        int secondsWaited;
    };
    const Case cases[] = {
        {"wxyz", 4, 1000, 4, 0},  // all there: at once
        {"wx", 4, 1000, 2, 2},    // part: after the limit of one second has been exceeded
        {"", 4, 1000, 0, 2},
        {"", 4, 3000, 0, 4},
        {"", 4, 0, 0, 1},         // until the second changes
        {"ab", 0, 1000, 0, 0},    // nothing asked: at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("waiting \"" + c.waiting + "\", length " + std::to_string(c.length) +
                     ", timeout " + std::to_string(c.timeoutMs));
        TestClock clock;
        FeedPort port;
        port.onOwnerSleep = [] { TestClock::Advance(1); };
        if (!c.waiting.empty()) port.Queue(c.waiting);
        port.StartReadThread();
        ASSERT_TRUE(WaitFor([&] { return port.RingCount() == static_cast<int>(c.waiting.size()); }));
        std::int64_t start = TestClock::Now();
        char buffer[8] = {0};
        EXPECT_EQ(port.Read(buffer, c.length, c.timeoutMs), c.result);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(c.result)),
                  c.waiting.substr(0, static_cast<std::size_t>(c.result)));
        EXPECT_EQ(TestClock::Now() - start, c.secondsWaited);
    }
}

TEST(ThreadIOTest, ClearReceiveBufferKeepsWhatArrivesAfterIt) {
    TestClock clock;
    FeedPort port;
    port.StartReadThread();
    port.ClearReceiveBuffer();  // empty: returns at once
    port.Queue("xy");
    ASSERT_TRUE(WaitFor([&] { return port.RingCount() == 2; }));
    char buffer[2];
    ASSERT_EQ(port.Read(buffer, 2, 1000), 2);
    EXPECT_EQ(std::string(buffer, 2), "xy");
}

TEST(ThreadIOTest, ReadFailsWhenNoReaderRunsEvenWithBytesInTheRing) {
    FeedPort port;
    char buffer[4];
    EXPECT_EQ(port.Read(buffer, 1, 1000), -1) << "open, but no reader was started";

    port.Queue("ab");
    port.StartReadThread();
    ASSERT_TRUE(WaitFor([&] { return port.RingCount() == 2; }));
    port.StopReadThread();
    EXPECT_FALSE(port.IsReaderRunning());
    EXPECT_EQ(port.Read(buffer, 2, 1000), -1);
    EXPECT_EQ(port.RingCount(), 2);
}

TEST(ThreadIOTest, ReaderAsksForTheChunkSizeSetLast) {
    struct Case {
        unsigned asked;
        unsigned answer;
        int readLength;
    };
    const Case cases[] = {{0, 0, 1}, {5000, 1024, 1024}, {1024, 1024, 1024}, {7, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE("SetReadChunkSize(" + std::to_string(c.asked) + ")");
        FeedPort port;
        port.StartReadThread();
        ASSERT_TRUE(WaitFor([&] { return port.lastLength.load() == 64; })) << "the default";
        EXPECT_EQ(port.SetReadChunkSize(c.asked), c.answer);
        EXPECT_TRUE(WaitFor([&] { return port.lastLength.load() == c.readLength; }));
    }
}

TEST(ThreadIOTest, StartingAgainWhileAReaderRunsKeepsTheOneReader) {
    FeedPort port;
    port.StartReadThread();
    port.StartReadThread();
    EXPECT_EQ(port.ReaderStarts(), 1);
    port.StopReadThread();
    EXPECT_FALSE(port.IsReaderRunning());
    port.StartReadThread();  // as a reopened port does
    EXPECT_EQ(port.ReaderStarts(), 2);
    EXPECT_TRUE(port.IsReaderRunning());
}

TEST(ThreadIOTest, CloseWhileTheRingIsFullEndsTheReader) {
    FeedPort port;
    port.generate = 20000;
    port.StartReadThread();
    ASSERT_TRUE(WaitFor([&] { return port.RingCount() == 16383; }));
    port.CloseAndNotify();
    EXPECT_FALSE(port.IsReaderRunning());
    EXPECT_FALSE(port.IsOpened());
    EXPECT_EQ(port.CloserStarts(), 0) << "a stop is no transport error";
}

namespace {

// A port whose reader has 60000 pattern bytes to read in chunks of 1000 while a query is
// in progress; returns once the ring is full and the reader waits with the 617 bytes of
// its 17th chunk that did not fit (the callback has had that chunk whole).
bool FillRingDuringQuery(FeedPort& port, ChunkLog& log, std::optional<WyQueryScope>& query) {
    port.SetReadCallback(&ChunkLog::OnRead, &log);
    port.SetReadChunkSize(1000);
    query.emplace(&port);
    port.StartReadThread();
    port.generate = 60000;
    if (!WaitFor([&] { return port.RingCount() == 16383 && log.bytes.load() == 17000; }))
        return false;
    SleepMsReal(50);
    return log.bytes.load() == 17000;
}

}  // namespace

TEST(ThreadIOTest, DuringAQueryAFullRingMakesTheReaderWaitSoThatNoByteIsLost) {
    FeedPort port;
    ChunkLog log;
    std::optional<WyQueryScope> query;
    ASSERT_TRUE(FillRingDuringQuery(port, log, query))
        << "the read callback got " << log.bytes.load() << " bytes, the ring holds "
        << port.RingCount();

    // The query reads on: every byte reaches it, whole and in order.
    std::string got(60000, '\0');
    ASSERT_EQ(port.Read(&got[0], 60000, 5000), 60000);
    for (int i = 0; i < 60000; ++i) ASSERT_EQ(got[i], PatternByte(i)) << "byte " << i;
    EXPECT_EQ(log.bytes.load(), 60000);
}

TEST(ThreadIOTest, TheReadersWaitForRoomEndsWithTheQueryAStopOrAClose) {
    struct Case {
        const char* what;
        // Ends the wait; returns 0 when the port is then as it should be.
        std::function<int(FeedPort&, ChunkLog&, std::optional<WyQueryScope>&)> end;
    };
    const Case cases[] = {
        {"the query ends (or times out)",
         [](FeedPort& port, ChunkLog& log, std::optional<WyQueryScope>& query) {
             query.reset();
             // As with no query: the reader drops what does not fit and reads on.
             if (!WaitFor([&] { return log.bytes.load() == 60000; })) return 2;
             WaitReaderPassed(port);
             return port.RingCount() == 16383 && port.PopForTest() == PatternByte(0) ? 0 : 3;
         }},
        {"the port closes",
         [](FeedPort& port, ChunkLog&, std::optional<WyQueryScope>&) {
             port.CloseAndNotify();  // on the query's own thread, between two of its reads
             return !port.IsReaderRunning() && !port.IsOpened() ? 0 : 2;
         }},
        {"a stop is asked",
         [](FeedPort& port, ChunkLog&, std::optional<WyQueryScope>&) {
             port.StopReadThread();
             return port.IsReaderRunning() ? 2 : 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int code = wytest::RunInChild([&] {
            FeedPort port;
            ChunkLog log;
            std::optional<WyQueryScope> query;
            if (!FillRingDuringQuery(port, log, query)) return 1;
            return c.end(port, log, query);
        });
        EXPECT_EQ(code, 0) << "99: the reader's wait did not end";
    }
}

namespace {

// What a port's reader leaves behind, kept outside the port so that it can be looked at
// after the port is gone.
struct Witness {
    std::atomic<bool> inside{false};
    std::atomic<int> calls{0};
};

// A transport whose read waits 30 ms without looking at the cancel flag, as a socket read
// with its own time-out does.
class SlowReadPort : public FeedPort {
public:
    explicit SlowReadPort(Witness& w) : witness(w) {}
    ~SlowReadPort() override { StopThreads(); }
    int ReadOnce(char*, int, int, const char*) override {
        witness.inside = true;
        SleepMsReal(30);
        witness.calls.fetch_add(1);
        witness.inside = false;
        return 0;
    }

private:
    Witness& witness;
};

}  // namespace

TEST(ThreadIOTest, DestructorWaitsForARunningReader) {
    Witness witness;
    auto* port = new SlowReadPort(witness);
    port->StartReadThread();
    ASSERT_TRUE(WaitFor([&] { return witness.inside.load(); }));
    delete port;  // not closed: the destructor stops the reader itself
    EXPECT_FALSE(witness.inside.load()) << "the reader left before the port went";
    int calls = witness.calls.load();
    SleepMsReal(100);
    EXPECT_EQ(witness.calls.load(), calls) << "no read after the destruction";
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
using wytest::kNotShown;
using wytest::LimitAddressSpace;
using wytest::RunInChild;

TEST(ThreadIOTest, AReaderThatCannotStartLeavesThePortClosable) {
    int code = RunInChild([] {
        FeedPort port;
        if (!LimitAddressSpace()) return kNotShown;
        try {
            port.StartReadThread();
            return kNotShown;
        } catch (const std::exception&) {
        }
        if (port.IsReaderRunning()) return 1;
        port.CloseAndNotify();  // waits for the reader: must not wait for ever
        return port.IsOpened() ? 2 : 0;
    });
    if (code == kNotShown) GTEST_SKIP() << "could not keep a thread from starting";
    EXPECT_EQ(code, 0);
}

TEST(ThreadIOTest, AClosingThreadThatCannotStartDoesNotEndTheProcess) {
    int code = RunInChild([] {
        FeedPort port;
        port.StartReadThread();
        if (!LimitAddressSpace()) return kNotShown;
        port.Queue("", -1);  // a transport error: the reader asks for a closing thread
        if (!WaitFor([&] { return !port.IsReaderRunning(); })) return 1;
        if (port.CloserStarts() != 1) return 2;
        if (port.IsOpened() == false) return kNotShown;  // the closing thread did start
        port.CloseAndNotify();
        return port.IsOpened() ? 3 : 0;
    });
    if (code == kNotShown) GTEST_SKIP() << "could not keep a thread from starting";
    EXPECT_EQ(code, 0) << "99: the child hung or ended by a signal";
}
#endif

namespace {

struct SelfCloser {
    FeedPort* port = nullptr;
    std::atomic<int> calls{0};
    static void OnRead(const char*, int, void* user) {
        auto* s = static_cast<SelfCloser*>(user);
        s->calls.fetch_add(1);
        s->port->CloseAndNotify();  // on the reader thread: Close must not wait for it
    }
};

}  // namespace

TEST(ThreadIOTest, ClosingFromTheReadCallbackDoesNotWaitForTheReaderItself) {
    int code = wytest::RunInChild([] {
        FeedPort port;
        SelfCloser closer;
        closer.port = &port;
        port.SetReadCallback(&SelfCloser::OnRead, &closer);
        port.Queue("first");
        port.Queue("second");
        port.StartReadThread();
        if (!WaitFor([&] { return !port.IsReaderRunning(); })) return 1;
        if (port.IsOpened()) return 2;
        if (closer.calls.load() != 1) return 3;  // nothing read after the close
        return port.CloserStarts() == 0 ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << "99: the close waited for its own thread";
}
