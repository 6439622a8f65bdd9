// Signals that hit a port's threads while they wait in a system call. The handler is
// installed without SA_RESTART, so every blocking call that a signal can end does end:
// the port must go on as if nothing happened (Windows, which the ports are written for,
// has no signals).
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "devicetest.h"
#include "win/wyasyncfileio_win.h"
#include "win/wysocketio_win.h"
#include "wypeer.h"
#include "wytest.h"

using wytest::PtyPair;
using wytest::TcpListener;
using wytest::TcpPeer;
using wytest::WaitUntil;

namespace {

std::atomic<long> signalsHandled{0};

void CountSignal(int) { signalsHandled.fetch_add(1); }

// SIGUSR1 without SA_RESTART, for the rest of the process: a signal still on its way
// when a test ends must not meet the default action.
void InstallInterruptingHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = &CountSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        return sigaction(SIGUSR1, &action, nullptr) == 0;
    }();
    ASSERT_TRUE(installed);
}

// Sends SIGUSR1 to one thread of this process every 200 microseconds until stopped. The
// thread is named by its kernel id, so that a thread that has ended is merely not found.
class SignalBurst {
public:
    explicit SignalBurst(pid_t target)
        : thread([this, target] {
              while (!stop.load()) {
                  ::tgkill(::getpid(), target, SIGUSR1);
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          }) {}
    ~SignalBurst() { Stop(); }
    void Stop() {
        stop.store(true);
        if (thread.joinable()) thread.join();
    }

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7919) ^ (i >> 13));
    return data;
}

// What the reader hands over, and its thread, learnt from the first chunk.
struct ReaderSeen {
    std::atomic<bool> known{false};
    pid_t thread = 0;
    std::mutex mutex;
    std::string bytes;
    std::atomic<std::size_t> count{0};
    std::atomic<int> closedCalls{0};

    static void OnRead(const char* data, int length, void* user) {
        auto* self = static_cast<ReaderSeen*>(user);
        if (!self->known.load()) {
            self->thread = ::gettid();
            self->known.store(true);
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes.append(data, static_cast<std::size_t>(length));
        self->count.store(self->bytes.size());
    }
    static void OnClosed(void* user) { static_cast<ReaderSeen*>(user)->closedCalls.fetch_add(1); }
};

}  // namespace

TEST(InterruptedCallsThreadsTest, SignalsToTheReaderLoseNoByteAndKeepTheConnection) {
    WY_REQUIRE_PRIVATE_NETWORK();
    InstallInterruptingHandler();
    TcpListener printer;
    ASSERT_TRUE(printer.Ok());
    WyTcpClientIO_win port;
    ReaderSeen seen;
    port.SetReadCallback(&ReaderSeen::OnRead, &seen);
    port.SetClosedCallback(&ReaderSeen::OnClosed, &seen);
    ASSERT_TRUE(port.Open(nullptr, "127.0.0.1", printer.Port(), 3000));
    TcpPeer connection = printer.Accept();
    ASSERT_TRUE(connection.Ok());

    // 16 MiB in bursts; after each one the printer pauses until all of it has been handed
    // over, so that the reader waits in its receive while the signals come; a pause lasts
    // until two of them have come, as a busy machine may seldom run the signalling thread.
    const std::string data = Pattern(16 << 20);
    std::thread sender([&] {
        const std::size_t burst = 256 * 1024;
        for (std::size_t at = 0; at < data.size(); at += burst) {
            if (!connection.Send(data.substr(at, burst))) return;
            auto takenAll = [&] { return seen.count.load() >= at + burst || !port.IsOpened(); };
            if (!WaitUntil(takenAll, 20000)) return;
            if (at + burst >= data.size()) return;  // all is in: the test stops the signals
            const long mark = signalsHandled.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            WaitUntil([&] { return signalsHandled.load() >= mark + 2 || !port.IsOpened(); }, 5000);
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return seen.known.load(); }, 5000));
    const long signalsBefore = signalsHandled.load();
    SignalBurst burst(seen.thread);
    // Nobody queries: the receive ring is emptied now and then, so that a full one cannot
    // hold the reader up.
    WaitUntil([&] {
        port.ClearReceiveBuffer();
        return seen.count.load() >= data.size() || !port.IsOpened();
    }, 100000);
    burst.Stop();
    sender.join();

    EXPECT_GT(signalsHandled.load() - signalsBefore, 100) << "the reader was interrupted often";
    EXPECT_TRUE(port.IsOpened());
    EXPECT_EQ(seen.closedCalls.load(), 0);
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_TRUE(seen.bytes == data) << "received " << seen.bytes.size() << " of " << data.size() << " bytes";
    port.Close();
}

TEST(InterruptedCallsThreadsTest, SignalsToAThreadBlockedInAWriteLetTheWholeBlockThrough) {
    // A TCP printer and a serial line that take nothing for a while, then read it all.
    const std::string data = Pattern(8 << 20);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "TCP" : "serial on a pseudo-terminal");
        if (kind == 0 && !wytest::InPrivateNetwork()) continue;
        InstallInterruptingHandler();
        TcpListener printer;
        PtyPair line;
        WyTcpClientIO_win tcp;
        WyComIO_win com;
        WyIO& port = kind == 0 ? static_cast<WyIO&>(tcp) : static_cast<WyIO&>(com);
        TcpPeer connection;
        if (kind == 0) {
            ASSERT_TRUE(tcp.Open(nullptr, "127.0.0.1", printer.Port(), 3000));
            connection = printer.Accept();
            ASSERT_TRUE(connection.Ok());
        } else {
            ASSERT_TRUE(com.Open(line.DeviceName().c_str(), 115200, 8, 0, 0, 0));
        }

        std::atomic<bool> writerKnown{false};
        pid_t writerThread = 0;
        int written = -9;
        std::thread writer([&] {
            writerThread = ::gettid();
            writerKnown.store(true);
            written = port.Write(data.data(), static_cast<int>(data.size()), 60000);
        });
        ASSERT_TRUE(WaitUntil([&] { return writerKnown.load(); }, 5000));
        const long signalsBefore = signalsHandled.load();
        std::string got;
        {
            SignalBurst burst(writerThread);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the write is blocked
            // The printer takes nothing until the blocked write has been interrupted often,
            // however seldom a busy machine lets the signalling thread run.
            WaitUntil([&] { return signalsHandled.load() - signalsBefore > 100; }, 20000);
            got = kind == 0 ? connection.Receive(data.size(), 60000) : line.Read(data.size(), 60000);
        }
        writer.join();
        EXPECT_GT(signalsHandled.load() - signalsBefore, 100);
        EXPECT_EQ(written, static_cast<int>(data.size()));
        EXPECT_TRUE(got == data) << "received " << got.size() << " of " << data.size() << " bytes";
        EXPECT_TRUE(port.IsOpened());
        port.Close();
    }
}
