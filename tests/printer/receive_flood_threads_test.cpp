// A printer that sends far more than the receive ring holds: the read callback still gets
// every byte, a query afterwards still gets its own reply, and a close still ends at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "devicetest.h"
#include "wychild.h"
#include "wyhandle.h"
#include "wypeer.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::Bytes;
using wytest::WaitUntil;

namespace {

constexpr long long kFlood = 64ll << 20;

char PatternByte(long long i) { return static_cast<char>(i % 251); }

// Once started, sends `total` pattern bytes (or without end when total is 0), then
// answers one status request with `reply` and keeps the connection until it is destroyed.
// Answered() holds once its send of the reply has returned, `pauseAfterReplyMs` later.
class FloodingPrinter {
public:
    FloodingPrinter(long long total, std::string reply, int pauseAfterReplyMs = 0)
        : total(total), reply(std::move(reply)), pauseAfterReplyMs(pauseAfterReplyMs),
          thread([this] { Serve(); }) {}
    ~FloodingPrinter() {
        stop = true;
        thread.join();
    }
    int Port() const { return listener.Port(); }
    bool Answered() const { return answered.load(); }
    void Start() { started = true; }

private:
    void Serve() {
        wytest::TcpPeer connection = listener.Accept();
        while (!stop && !started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::string block(64 * 1024, '\0');
        long long sent = 0;
        while (!stop && connection.Ok() && (total == 0 || sent < total)) {
            long long n = total == 0 ? static_cast<long long>(block.size())
                                     : std::min<long long>(static_cast<long long>(block.size()), total - sent);
            for (long long i = 0; i < n; ++i) block[static_cast<std::size_t>(i)] = PatternByte(sent + i);
            if (!connection.Send(block.substr(0, static_cast<std::size_t>(n)))) return;
            sent += n;
        }
        const std::string request =
            Bytes({0x10, 0x04, 0x01, 0x10, 0x04, 0x02, 0x10, 0x04, 0x03, 0x10, 0x04, 0x04});
        while (!stop && connection.Ok()) {
            std::string got = connection.Receive(request.size(), 100);
            if (got.empty()) continue;
            if (got == request && connection.Send(reply)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseAfterReplyMs));
                answered = true;
            }
            break;
        }
        // The connection stays up until the test ends: a hang-up here would let the port's
        // reader close the port before the query has taken its reply from the ring.
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    wytest::TcpListener listener;
    const long long total;
    const std::string reply;
    const int pauseAfterReplyMs;
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::atomic<bool> answered{false};
    std::thread thread;
};

// Checks, chunk by chunk on the reader thread, that the bytes come whole and in order.
// At the chunk that ends the flood, it keeps the reader in the callback for `holdAtEndMs`.
struct OrderCheck {
    std::atomic<long long> bytes{0};
    std::atomic<long long> firstWrong{-1};
    int holdAtEndMs = 0;

    static void OnRead(const char* data, int length, void* user) {
        auto* c = static_cast<OrderCheck*>(user);
        long long at = c->bytes.load();
        for (int i = 0; i < length; ++i) {
            if (data[i] != PatternByte(at + i) && c->firstWrong.load() < 0) c->firstWrong = at + i;
        }
        c->bytes.store(at + length);
        if (at + length == kFlood) std::this_thread::sleep_for(std::chrono::milliseconds(c->holdAtEndMs));
    }
};

// Waits while bytes keep coming until `count` have; false when they stop for 5 seconds.
bool WaitForBytes(const OrderCheck& check, long long count) {
    long long last = -1;
    for (;;) {
        long long now = check.bytes.load();
        if (now >= count) return true;
        if (now == last) return false;
        last = now;
        WaitUntil([&] { return check.bytes.load() >= count; }, 5000);
    }
}

}  // namespace

TEST(ReceiveFloodTest, EveryByteOf64MiBReachesTheReadCallbackWithNoQuery) {
    WY_REQUIRE_PRIVATE_NETWORK();
    struct Case {
        const char* what;
        int pauseAfterReplyMs;
        int holdLastChunkMs;
    };
    const Case cases[] = {
        {"as fast as the threads go", 0, 0},
        {"the printer's thread pauses after its reply", 300, 0},
        // The query then empties the ring while the reader still holds the flood's last
        // chunk, which it stores only once the callback returns.
        {"the read callback holds the reader at the flood's last chunk", 0, 300},
    };
    const std::string reply = Bytes({0x16, 0x00, 0x00, 0x00});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FloodingPrinter printer(kFlood, reply, c.pauseAfterReplyMs);
        void* h = WyPort_OpenTcp("127.0.0.1", printer.Port(), 2000);
        ASSERT_NE(h, nullptr);
        OrderCheck check;
        check.holdAtEndMs = c.holdLastChunkMs;
        WyPort_SetReadCallback(h, &OrderCheck::OnRead, &check);
        printer.Start();
        EXPECT_TRUE(WaitForBytes(check, kFlood)) << "the read callback stopped at " << check.bytes.load();
        EXPECT_EQ(check.bytes.load(), kFlood);
        EXPECT_EQ(check.firstWrong.load(), -1) << "a byte out of order";

        // The ring is full of the flood; the query empties it and reads only its reply, the
        // flood's bytes that the callback has seen being all come before it.
        EXPECT_EQ(WyPos_QueryPrinterStatus(h, 3000), 0x16);
        EXPECT_TRUE(WaitUntil([&] { return printer.Answered(); }, 5000))
            << "the printer never answered the status request";
        WyPort_Close(h);
    }
}

TEST(ReceiveFloodTest, ClosingWhileThePrinterFloodsEndsAtOnce) {
    WY_REQUIRE_PRIVATE_NETWORK();
    int code = wytest::RunInChild([] {
        FloodingPrinter printer(0, "");
        void* h = WyPort_OpenTcp("127.0.0.1", printer.Port(), 2000);
        if (!h) return 1;
        OrderCheck check;
        WyPort_SetReadCallback(h, &OrderCheck::OnRead, &check);
        printer.Start();
        if (!WaitForBytes(check, 1 << 20)) return 2;
        WyPort_Close(h);
        if (WyHandleRegistry::Instance().RegisteredCount() != 0) return 3;
        return check.firstWrong.load() == -1 ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << "99: the close did not end";
}
