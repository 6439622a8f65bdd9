// The TCP and UDP ports against loopback peers: opens and their failures, the reader and
// the closing thread, writes racing with a close, destruction with a running reader, and
// the socket options.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "wypeer.h"
#include "wyportprobe.h"
#include "wytest.h"

using wytest::Bytes;
using wytest::Monitor;
using wytest::TcpListener;
using wytest::TcpPeer;
using wytest::TcpProbe;
using wytest::UdpPeer;
using wytest::UdpProbe;

namespace {

using Clock = std::chrono::steady_clock;

// Polls every millisecond until the deadline, then checks the condition once more. A condition
// that turns true right at the deadline still counts, and ms = 0 means one single check.
bool WaitFor(const std::function<bool()>& cond, int ms = 5000) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// What the port's read and closed callbacks saw, and on which threads.
struct Seen {
    std::mutex mutex;
    std::string read;
    // Added only after the bytes have been appended under the lock. A waiter that sees readBytes
    // reach N therefore finds at least N bytes in read.
    std::atomic<long long> readBytes{0};
    // Holds the thread of the latest delivery. The closing-thread test compares it with
    // closedThread.
    std::atomic<std::thread::id> readThread{};
    std::atomic<int> closedCalls{0};
    std::atomic<std::thread::id> closedThread{};

    // Returns a copy taken under the lock, so the caller never reads the string while the reader
    // is appending to it.
    std::string Read() {
        std::lock_guard<std::mutex> lock(mutex);
        return read;
    }
    static void OnRead(const char* data, int length, void* user) {
        auto* s = static_cast<Seen*>(user);
        s->readThread = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->read.append(data, static_cast<std::size_t>(length));
        }
        s->readBytes.fetch_add(length);
    }
    // Counts every call, which lets tests check that a closed port is not notified a second time.
    static void OnClosed(void* user) {
        auto* s = static_cast<Seen*>(user);
        s->closedThread = std::this_thread::get_id();
        s->closedCalls.fetch_add(1);
    }
    // Registers both callbacks with this Seen as their user data.
    void Watch(WyIO& port) {
        port.SetReadCallback(&Seen::OnRead, this);
        port.SetClosedCallback(&Seen::OnClosed, this);
    }
};

// Formats the address with %p. The expected trace lines in the closing-thread test are built from
// this text.
std::string PointerText(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Opens the port to the listener and accepts the connection (not Ok when either failed).
TcpPeer OpenTo(TcpProbe& port, TcpListener& printer) {
    // A failed open returns a default TcpPeer, so the caller's Ok check covers both the open and
    // the accept.
    if (!port.Open(nullptr, "127.0.0.1", printer.Port(), 2000)) return TcpPeer();
    return printer.Accept();
}

// A TCP port whose callbacks are watched, connected to a loopback printer.
struct WatchedConnection {
    TcpListener printer;
    TcpProbe port;
    Seen seen;
    TcpPeer connection;

    // Watches before any open, so callbacks raised while connecting are recorded too.
    WatchedConnection() { seen.Watch(port); }
    bool Open() {
        connection = OpenTo(port, printer);
        return connection.Ok();
    }
};

// Reads the option through the native descriptor in its native int form, and returns -1 when
// getsockopt fails.
int GetRawInt(int fd, int level, int name) {
    int value = -1;
    socklen_t size = sizeof value;
    if (::getsockopt(fd, level, name, &value, &size) != 0) return -1;
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TCP

TEST(TcpPortTest, OpenByNameConnectsToPort9100AndMovesBytesBothWays) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // The listener takes fixed port 9100 because OpenA is given only the address and has to reach
    // the printer there.
    TcpListener printer(9100);
    ASSERT_TRUE(printer.Ok());
    TcpProbe port;
    Seen seen;
    seen.Watch(port);
    Monitor monitor;
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);

    ASSERT_TRUE(port.OpenA("127.0.0.1"));
    TcpPeer connection = printer.Accept();
    ASSERT_TRUE(connection.Ok());
    EXPECT_TRUE(port.IsOpened());
    EXPECT_TRUE(port.IsReaderRunning());

    // The 7 bytes are ESC, '@' and the five letters. The monitor has to see exactly these bytes.
    EXPECT_EQ(port.Write("\x1B@hello", 7, 1000), 7);
    EXPECT_EQ(connection.Receive(7, 2000), "\x1B@hello");
    EXPECT_EQ(monitor.written, "\x1B@hello");

    ASSERT_TRUE(connection.Send(Bytes({0x12, 0x00, 0x7F})));
    char reply[3] = {0};
    EXPECT_EQ(port.Read(reply, 3, 2000), 3);
    EXPECT_EQ(std::string(reply, 3), Bytes({0x12, 0x00, 0x7F}));
    // The reply reaches the read callback as well as Read, and the callback had it before Read
    // returned.
    EXPECT_EQ(seen.Read(), Bytes({0x12, 0x00, 0x7F})) << "the read callback saw them first";

    // Closed by the owner, so the closed callback runs once, on this thread.
    port.CloseAndNotify();
    EXPECT_FALSE(port.IsOpened());
    EXPECT_FALSE(port.IsReaderRunning());
    EXPECT_EQ(seen.closedCalls.load(), 1);
    EXPECT_EQ(seen.closedThread.load(), std::this_thread::get_id()) << "the owner closed it";
    EXPECT_TRUE(connection.WaitClosed(2000));
}

TEST(TcpPortTest, OpenBindsTheLocalAddressAndResolvesHostNames) {
    WY_REQUIRE_PRIVATE_NETWORK();
    TcpListener printer;
    ASSERT_TRUE(printer.Ok());
    {
        TcpProbe port;
        // Binds the local side to 127.0.0.2. The printer then sees that address as the peer's,
        // which proves the bind took effect.
        ASSERT_TRUE(port.Open("127.0.0.2", "127.0.0.1", printer.Port(), 2000));
        TcpPeer connection = printer.Accept();
        EXPECT_EQ(connection.PeerAddress(), "127.0.0.2");
        port.CloseAndNotify();
    }
    {
        TcpProbe port;
        ASSERT_TRUE(port.Open(nullptr, "localhost", printer.Port(), 2000));
        TcpPeer connection = printer.Accept();
        EXPECT_TRUE(connection.Ok());
        port.CloseAndNotify();
    }
}

TEST(TcpPortTest, FailedOpensLeaveThePortClosedWithoutReader) {
    WY_REQUIRE_PRIVATE_NETWORK();
    const int nobody = wytest::UnusedTcpPort();
    TcpListener printer;
    struct Case {
        const char* what;
        const char* localIp;
        const char* host;
        int port;
        // 1 where a socket was made before the failure, since closing it notifies. With no host,
        // nothing was made and nothing notifies.
        int closedCalls;  // the socket existed: the close notifies
    };
    const Case cases[] = {
        {"nothing listens", nullptr, "127.0.0.1", nobody, 1},
        {"a local address the machine lacks", "192.0.2.1", "127.0.0.1", printer.Port(), 1},
        {"a host name that cannot be resolved", nullptr, "no-such-printer.invalid", printer.Port(), 1},
        {"no host", nullptr, nullptr, printer.Port(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TcpProbe port;
        Seen seen;
        seen.Watch(port);
        EXPECT_FALSE(port.Open(c.localIp, c.host, c.port, 2000));
        EXPECT_FALSE(port.IsOpened());
        EXPECT_EQ(port.ReaderStarts(), 0);
        EXPECT_EQ(seen.closedCalls.load(), c.closedCalls);
        char b;
        // A port whose open failed refuses both Read and Write with -1, whatever the time-out.
        EXPECT_EQ(port.Read(&b, 1, 0), -1);
        EXPECT_EQ(port.Write("x", 1, 100), -1);
    }
    // A short accept that finds nothing shows that no failed open ever connected.
    TcpPeer stray = printer.Accept(50);
    EXPECT_FALSE(stray.Ok()) << "no failed open reached the printer";
}

TEST(TcpPortTest, ConnectGivesUpAfterTheOpensTimeout) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // A listener whose backlog is full drops further connection requests unanswered.
    TcpListener printer(0, 0);
    // This first connection takes the only place in the backlog, so the port's connect gets no
    // answer and can end only through its own time-out.
    TcpPeer first = wytest::ConnectTo(printer.Port());
    ASSERT_TRUE(first.Ok());
    TcpProbe port;
    auto start = Clock::now();
    EXPECT_FALSE(port.Open(nullptr, "127.0.0.1", printer.Port(), 300));
    long long ms = MsSince(start);
    // At least 250 ms allows for a slightly early wake-up within the 300 ms asked for.
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 2500) << "bounded by the 300 ms asked for, not by the system's retries";
    EXPECT_FALSE(port.IsOpened());
}

TEST(TcpPortTest, PrinterClosingTheConnectionClosesThePortThroughTheClosingThread) {
    WY_REQUIRE_PRIVATE_NETWORK();
    WatchedConnection c;
    // Capture has to begin before Open because the reader and closing thread print their trace
    // lines once it has run.
    testing::internal::CaptureStdout();  // before the open: the trace lines go there
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.connection.Send("x"));
    // Waits until one byte has been delivered, so the reader is running before the peer closes.
    ASSERT_TRUE(WaitFor([&] { return c.seen.readBytes.load() == 1; }));
    // The peer's close makes the reader's receive return 0. That is what starts the closing
    // thread.
    c.connection.Close();

    ASSERT_TRUE(WaitFor([&] { return c.port.CloserExited() == 1; }));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(c.port.IsOpened());
    EXPECT_FALSE(c.port.IsReaderRunning());
    EXPECT_EQ(c.seen.closedCalls.load(), 1);
    // The closed callback runs on a third thread, neither the test's nor the reader's.
    EXPECT_NE(c.seen.closedThread.load(), std::this_thread::get_id());
    EXPECT_NE(c.seen.closedThread.load(), c.seen.readThread.load()) << "not the reader either";
    char b;
    EXPECT_EQ(c.port.Read(&b, 1, 0), -1);

    const std::string address = PointerText(c.port.ThreadPart());
    const std::string lines[] = {
        "socket recv 0. connection closed. we return -1.\r\n",
        "StartCloseThread " + address + " started:1\n",
        "closeThreadFunc  " + address + " entered:1\n",
    };
    // Each search starts after the previous match, so the lines have to appear in the listed
    // order.
    std::size_t at = 0;
    for (const std::string& line : lines) {
        std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "in:\n" << out;
        at = found + line.size();
    }
    c.port.CloseAndNotify();
    EXPECT_EQ(c.seen.closedCalls.load(), 1) << "a closed port is not notified again";
}

TEST(TcpPortTest, WritesOfNothingMoveNothingAndCallNoMonitor) {
    WY_REQUIRE_PRIVATE_NETWORK();
    TcpListener printer;
    TcpProbe port;
    Monitor monitor;
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);
    ASSERT_TRUE(port.Open(nullptr, "127.0.0.1", printer.Port(), 2000));
    // Zero-length writes return 0 and never reach the monitor, so writeLengths stays empty.
    EXPECT_EQ(port.Write("", 0, 1000), 0);
    EXPECT_EQ(port.WriteOnce("", 0, 1000), 0);
    EXPECT_TRUE(monitor.writeLengths.empty());
    port.CloseAndNotify();
}

TEST(TcpPortTest, OpeningAnOpenPortKeepsItsConnectionAndItsOneReader) {
    WY_REQUIRE_PRIVATE_NETWORK();
    TcpListener printer;
    TcpProbe port;
    TcpPeer connection = OpenTo(port, printer);
    ASSERT_TRUE(connection.Ok());
    SOCKET before = port.Socket();
    // Both forms of open fail on an open port, which keeps its socket and its single reader.
    EXPECT_FALSE(port.Open(nullptr, "127.0.0.1", printer.Port(), 2000));
    EXPECT_FALSE(port.Open("127.0.0.1"));
    EXPECT_EQ(port.Socket(), before);
    EXPECT_EQ(port.ReaderStarts(), 1);
    EXPECT_FALSE(printer.Accept(50).Ok()) << "no second connection";
    EXPECT_EQ(port.Write("ok", 2, 1000), 2);
    EXPECT_EQ(connection.Receive(2, 2000), "ok");
    port.CloseAndNotify();
}

TEST(TcpPortTest, SendTimeOutOnAFullBufferMovesNothingAndIsNoError) {
    WY_REQUIRE_PRIVATE_NETWORK();
    TcpListener printer;
    TcpProbe port;
    TcpPeer connection = OpenTo(port, printer);
    // The peer never reads, so the 4096-byte send buffer and the peer's receive window fill up.
    ASSERT_TRUE(connection.Ok());  // never reads
    ASSERT_TRUE(port.SetSendBufferSize(4096));
    std::string block(65536, 'x');
    int last = -1;
    // Writes of 64 KiB with a 100 ms time-out go on until one moves nothing, for at most 200
    // tries. last ends at 0 only if such a write timed out without error.
    for (int i = 0; i < 200; ++i) {
        last = port.WriteOnce(block.data(), static_cast<int>(block.size()), 100);
        if (last <= 0) break;
    }
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(port.IsOpened());
    port.CloseAndNotify();
}

TEST(TcpPortTest, KeepAliveValuesReachTheSocket) {
    WY_REQUIRE_PRIVATE_NETWORK();
    TcpListener printer;
    TcpProbe port;
    EXPECT_FALSE(port.SetKeepAliveValues(true, 60000, 20000, 3)) << "closed";
    EXPECT_FALSE(port.SetKeepAlive(true)) << "closed";
    ASSERT_TRUE(port.Open(nullptr, "127.0.0.1", printer.Port(), 2000));
    // The millisecond values reach the socket in seconds: 60000 gives 60 and 20000 gives 20.
    ASSERT_TRUE(port.SetKeepAliveValues(true, 60000, 20000, 3));
    EXPECT_EQ(GetRawInt(port.Fd(), SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(GetRawInt(port.Fd(), IPPROTO_TCP, TCP_KEEPIDLE), 60);
    EXPECT_EQ(GetRawInt(port.Fd(), IPPROTO_TCP, TCP_KEEPINTVL), 20);
    ASSERT_TRUE(port.SetKeepAlive(false));
    EXPECT_EQ(GetRawInt(port.Fd(), SOL_SOCKET, SO_KEEPALIVE), 0);
    port.CloseAndNotify();
}

TEST(TcpPortTest, DestroyingAPortWhoseReaderRunsWaitsForTheReader) {
    WY_REQUIRE_PRIVATE_NETWORK();
    TcpListener printer;
    Seen seen;
    // Allocated on the heap so the delete can come while the reader is still busy delivering.
    auto* port = new WyTcpClientIO_win;
    port->SetReadCallback(&Seen::OnRead, &seen);
    ASSERT_TRUE(port->Open(nullptr, "127.0.0.1", printer.Port(), 2000));
    TcpPeer connection = printer.Accept();
    std::atomic<bool> stop{false};
    std::thread chatter([&] {
        while (!stop && connection.Send("status")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Each message is 6 bytes, so 60 bytes means at least ten deliveries: the reader is busy for
    // sure.
    ASSERT_TRUE(WaitFor([&] { return seen.readBytes.load() >= 60; }));
    delete port;  // open, reader busy: the port's own destructor must stop it first
    long long after = seen.readBytes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // No byte is counted after the delete, so no read callback ran once the port was gone.
    EXPECT_EQ(seen.readBytes.load(), after) << "the reader is gone with the port";
    // The chatter stops only after the delete. Its sends may then fail, which also ends its loop.
    stop = true;
    chatter.join();
}

TEST(TcpPortTest, WritesRacingWithTheClosingThreadFailCleanly) {
    WY_REQUIRE_PRIVATE_NETWORK();
    WatchedConnection c;
    testing::internal::CaptureStdout();  // before the open: the trace lines go there
    ASSERT_TRUE(c.Open());

    std::atomic<int> failures{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::string line(512, 'w');
        while (!stop) {
            int n = c.port.Write(line.data(), static_cast<int>(line.size()), 1000);
            if (n < 0) failures.fetch_add(1);
            // A failure while the port is still open keeps the loop going. Only one after the
            // close ends it.
            if (n < 0 && !c.port.IsOpened()) break;
        }
    });
    // The printer goes away while the writer writes: once the writer's first line is in.
    const bool writing = c.connection.Receive(512, 5000).size() == 512;
    c.connection.Reset();
    bool closed = WaitFor([&] { return c.port.CloserExited() == 1; });
    bool writerSawClose = WaitFor([&] { return failures.load() > 0; });
    stop = true;
    writer.join();
    // Ends the capture even though nothing in it is checked here.
    testing::internal::GetCapturedStdout();
    // Checked after the join. A failed ASSERT returns from the test, and destroying a joinable
    // std::thread would call std::terminate.
    ASSERT_TRUE(writing) << "the writer had not begun when the printer went";
    ASSERT_TRUE(closed);
    EXPECT_TRUE(writerSawClose);
    EXPECT_FALSE(c.port.IsOpened());
    EXPECT_EQ(c.seen.closedCalls.load(), 1);
    // After the closing thread has run, both write forms fail with -1.
    EXPECT_EQ(c.port.Write("x", 1, 100), -1);
    EXPECT_EQ(c.port.WriteOnce("x", 1, 100), -1);
}

// ---------------------------------------------------------------------------------------
// UDP

namespace {

// Records the write monitor's calls with the reader count at the moment of each.
struct ProbeWatch {
    // Has to point at the port before the port's first write, since OnWrite reads its reader
    // count.
    UdpProbe* port = nullptr;
    std::string written;
    std::vector<int> readerStartsAtWrite;
    static void OnWrite(const char* data, int length, void* user) {
        auto* w = static_cast<ProbeWatch*>(user);
        w->written.append(data, static_cast<std::size_t>(length));
        // The reader count at each write shows whether the write came before or after the reader
        // started.
        w->readerStartsAtWrite.push_back(w->port->ReaderStarts());
    }
};

}  // namespace

TEST(UdpPortTest, OpenByNameSendsOneZeroByteToPort5100BeforeTheReaderStarts) {
    WY_REQUIRE_PRIVATE_NETWORK();
    UdpPeer printer(5100);
    ASSERT_TRUE(printer.Ok());
    UdpProbe port;
    ProbeWatch watch;
    watch.port = &port;
    port.SetWriteCallback(&ProbeWatch::OnWrite, &watch);
    Seen seen;
    seen.Watch(port);

    ASSERT_TRUE(port.OpenA("127.0.0.1"));
    std::string datagram;
    ASSERT_TRUE(printer.Receive(&datagram, 2000));
    EXPECT_EQ(datagram, std::string(1, '\0'));
    EXPECT_FALSE(printer.Receive(&datagram, 100)) << "exactly one probe";
    EXPECT_EQ(watch.written, std::string(1, '\0'));
    // A single write, made while no reader had been started: the probe goes out before the reader.
    EXPECT_EQ(watch.readerStartsAtWrite, (std::vector<int>{0}));
    EXPECT_TRUE(port.IsReaderRunning());

    // The reader takes what comes back to the port.
    ASSERT_TRUE(printer.SendTo("hey", wytest::LocalPortOf(port.Socket())));
    char reply[3];
    EXPECT_EQ(port.Read(reply, 3, 2000), 3);
    EXPECT_EQ(std::string(reply, 3), "hey");
    EXPECT_EQ(seen.Read(), "hey");
    port.CloseAndNotify();
    EXPECT_FALSE(port.IsReaderRunning());
    EXPECT_EQ(seen.closedCalls.load(), 1);
}

TEST(UdpPortTest, OpenWithoutReaderSendsNoProbeAndReceivesDirectly) {
    WY_REQUIRE_PRIVATE_NETWORK();
    UdpPeer printer;
    UdpProbe port;
    ASSERT_TRUE(port.OpenWithoutReader("127.0.0.1", 0, "127.0.0.1", printer.Port()));
    std::string datagram;
    EXPECT_FALSE(printer.Receive(&datagram, 100)) << "no probe";
    EXPECT_EQ(port.ReaderStarts(), 0);
    char buffer[16];
    // With no reader started, Read returns -1 and does not wait.
    EXPECT_EQ(port.Read(buffer, 1, 1000), -1) << "no reader";

    EXPECT_EQ(port.WriteOnce("abc", 3, 1000), 3);
    std::uint16_t portSeen = 0;
    ASSERT_TRUE(printer.Receive(&datagram, 2000, nullptr, &portSeen));
    EXPECT_EQ(datagram, "abc");
    const int local = wytest::LocalPortOf(port.Socket());
    // The datagram's source port is the socket's own local port.
    EXPECT_EQ(portSeen, local);

    ASSERT_TRUE(printer.SendTo("hi", local));
    std::uint32_t ip = 0;
    std::uint16_t from = 0;
    // A 2000 ms receive time-out keeps ReceiveFrom from blocking forever if the datagram is lost.
    ASSERT_TRUE(port.SetReceiveTimeout(2000));
    ASSERT_EQ(port.ReceiveFrom(buffer, sizeof buffer, &ip, &from), 2);
    EXPECT_EQ(std::string(buffer, 2), "hi");
    // Network byte order, as the socket gave them: 127.0.0.1 and the printer's port.
    EXPECT_EQ(wytest::Hex(std::string(reinterpret_cast<const char*>(&ip), 4)), "7F 00 00 01");
    // The port comes high byte first. A printer on port 0x1F90 would read as "1F 90".
    EXPECT_EQ(wytest::Hex(std::string(reinterpret_cast<const char*>(&from), 2)),
              wytest::Hex(Bytes({printer.Port() >> 8, printer.Port() & 0xFF})));

    ASSERT_TRUE(printer.SendTo("0123456789", local));
    // The 10-byte datagram does not fit in 4 bytes, so the call returns -1. The time-out expected
    // next shows the datagram is not left waiting.
    EXPECT_EQ(port.ReceiveFrom(buffer, 4, nullptr, nullptr), -1) << "longer than the buffer";
    ASSERT_TRUE(port.SetReceiveTimeout(100));
    // A time-out gives 0, which keeps it apart from the -1 of a failure.
    EXPECT_EQ(port.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), 0) << "time-out";
    port.CloseAndNotify();
}

TEST(UdpPortTest, LocalPortWithoutAddressBindsEveryAddress) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // Opens a peer only to learn a free port. The peer closes at the end of the block, and the
    // port is then used for the bind.
    int free = 0;
    {
        UdpPeer probe;
        free = probe.Port();
    }
    UdpProbe port;
    ASSERT_TRUE(port.OpenWithoutReader(nullptr, free, "127.0.0.1", 9));
    EXPECT_EQ(wytest::LocalAddressOf(port.Socket()), "0.0.0.0");
    EXPECT_EQ(wytest::LocalPortOf(port.Socket()), free);
    port.CloseAndNotify();

    UdpProbe unbound;
    // An empty address together with port 0 means no bind, so the socket's local port stays 0.
    ASSERT_TRUE(unbound.OpenWithoutReader("", 0, "127.0.0.1", 9));
    EXPECT_EQ(wytest::LocalPortOf(unbound.Socket()), 0) << "neither address nor port: no bind";
    unbound.CloseAndNotify();
}

TEST(UdpPortTest, FailedOpensLeaveThePortClosed) {
    WY_REQUIRE_PRIVATE_NETWORK();
    struct Case {
        const char* what;
        const char* localIp;
        const char* remoteIp;
        int closedCalls;
    };
    const Case cases[] = {
        {"no remote address", nullptr, nullptr, 0},
        {"a local address the machine lacks", "192.0.2.1", "127.0.0.1", 1},
        // A broadcast without the broadcast option is refused: the probe does not go out.
        {"a probe that cannot be sent", nullptr, "255.255.255.255", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UdpProbe port;
        Seen seen;
        seen.Watch(port);
        EXPECT_FALSE(port.Open(c.localIp, 0, c.remoteIp, 5100));
        EXPECT_FALSE(port.IsOpened());
        EXPECT_EQ(port.ReaderStarts(), 0);
        EXPECT_EQ(seen.closedCalls.load(), c.closedCalls);
    }
}

TEST(SocketOptionsTest, SettersReachTheSocketInWindowsForm) {
    WY_REQUIRE_PRIVATE_NETWORK();
    UdpProbe port;
    struct Case {
        const char* what;
        std::function<bool()> set;
        int level;
        int name;
        int expected;  // as the Windows form of getsockopt reads it
    };
    const Case cases[] = {
        {"reuse address", [&] { return port.SetReuseAddress(true); }, SOL_SOCKET, SO_REUSEADDR, 1},
        {"broadcast", [&] { return port.SetBroadcast(true); }, SOL_SOCKET, SO_BROADCAST, 1},
        {"send buffer", [&] { return port.SetSendBufferSize(65536); }, SOL_SOCKET, SO_SNDBUF, 65536},
        {"receive buffer", [&] { return port.SetReceiveBufferSize(32768); }, SOL_SOCKET, SO_RCVBUF,
         32768},
        {"receive time-out", [&] { return port.SetReceiveTimeout(1500); }, SOL_SOCKET, SO_RCVTIMEO,
         1500},
        {"send time-out", [&] { return port.SetSendTimeout(2500); }, SOL_SOCKET, SO_SNDTIMEO, 2500},
    };
    // Every setter and SetLinger fail while the port has no socket.
    for (const Case& c : cases) EXPECT_FALSE(c.set()) << c.what << " on a closed port";
    EXPECT_FALSE(port.SetLinger(true, 5));

    ASSERT_TRUE(port.OpenWithoutReader(nullptr, 0, "127.0.0.1", 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.set());
        int value = -1;
        int length = sizeof value;
        // The Windows form of getsockopt takes a char* and an int length. Time-outs read back in
        // milliseconds.
        ASSERT_EQ(getsockopt(port.Socket(), c.level, c.name, reinterpret_cast<char*>(&value), &length), 0);
        EXPECT_EQ(value, c.expected);
    }
    timeval tv{};
    socklen_t size = sizeof tv;
    // The native form reads the send time-out as a timeval: 2500 ms becomes 2 s plus 500000 µs.
    ASSERT_EQ(::getsockopt(port.Fd(), SOL_SOCKET, SO_SNDTIMEO, &tv, &size), 0);
    EXPECT_EQ(tv.tv_sec, 2);
    EXPECT_EQ(tv.tv_usec, 500000);

    ASSERT_TRUE(port.SetLinger(true, 5));
    LINGER pair = {0, 0};
    int length = sizeof pair;
    ASSERT_EQ(getsockopt(port.Socket(), SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&pair), &length), 0);
    EXPECT_EQ(pair.l_onoff, 1);
    EXPECT_EQ(pair.l_linger, 5);
    // The Windows LINGER is two 16-bit fields, 4 bytes in all.
    EXPECT_EQ(length, 4) << "two 16-bit values";
    port.CloseAndNotify();
}
