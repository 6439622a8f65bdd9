// Network printer discovery against a responder on the discovery port, each test in a
// network namespace of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "devicetest.h"
#include "netns.h"
#include "win/wysocketio_win.h"
#include "wynetdiscovery.h"
#include "wyprinter.h"
#include "wyresponder.h"
#include "wytest.h"

using wytest::Bytes;
using wytest::TestClock;
using wytest::WaitUntil;

namespace {

using wytest::DiscoveryReply;
using wytest::DiscoveryReplyBytes;
using wytest::Responder;

struct Found {
    std::string localIp, mac, ip, name;
};

struct Collector {
    std::mutex mutex;
    std::vector<Found> found;
    std::function<void()> onFound;

    // Only local may be null: it becomes "<null>", while mac, ip and name go straight into
    // std::string. The entry is pushed under the lock before onFound runs.
    static void OnA(const char* local, const char* mac, const char* ip, const char* name, void* user) {
        auto* c = static_cast<Collector*>(user);
        {
            std::lock_guard<std::mutex> lock(c->mutex);
            c->found.push_back({local ? local : "<null>", mac, ip, name});
        }
        // The hook runs after the lock is released, so a hook that advances the clock or sets a
        // stop flag does so with found already holding this report.
        if (c->onFound) c->onFound();
    }
    // Converts each wide character to char one at a time. For the ASCII texts these tests compare,
    // this gives back the same string as the narrow form.
    static std::string Narrow(const wchar_t* w) { return std::string(w, w + std::wcslen(w)); }
    // The wide twin of OnA, with the same "<null>" rule for local. The tests that use it compare
    // its texts against the narrow ones.
    static void OnW(const wchar_t* local, const wchar_t* mac, const wchar_t* ip, const wchar_t* name,
                    void* user) {
        auto* c = static_cast<Collector*>(user);
        {
            std::lock_guard<std::mutex> lock(c->mutex);
            c->found.push_back({local ? Narrow(local) : "<null>", Narrow(mac), Narrow(ip), Narrow(name)});
        }
        if (c->onFound) c->onFound();
    }
};

// Lists the given local addresses.
class FixedAddresses : public WyEnumerator {
public:
    explicit FixedAddresses(std::vector<std::string> names) : names(std::move(names)) {}
    int Enumerate(char* buffer, unsigned size, int* needed) override {
        std::string list;
        for (const std::string& n : names) list += n + '\0';
        list += '\0';
        if (needed) *needed = static_cast<int>(list.size());
        // With no names the list is a single zero, so needed becomes 1 and the result is 0. The
        // no-address test relies on this to get the unbound exchange.
        if (names.empty() || list.size() > size) return 0;
        std::memcpy(buffer, list.data(), list.size());
        return static_cast<int>(names.size());
    }

private:
    std::vector<std::string> names;
};

// A discovery port on which each query it sends takes a second of the test clock: the
// whole-second limit then passes by the count of queries alone, however late the printer's
// thread takes them in.
class SecondPerQueryPort : public WyUdpClientIO_win {
public:
    // Stops the threads here, while the derived part with its WriteOnce and queries still exists.
    // By the time the base destructor runs, that part is gone.
    ~SecondPerQueryPort() override { StopThreads(); }
    // Only a send that moved at least one byte counts and moves the test clock one second on. A
    // failed or empty send leaves both the count and the clock alone.
    int WriteOnce(const char* data, int length, int timeoutMs) override {
        const int n = WyUdpClientIO_win::WriteOnce(data, length, timeoutMs);
        if (n > 0) {
            ++queries;
            TestClock::Advance(1);
        }
        return n;
    }
    // Written on the discovery's thread and read by the test only after DiscoverA has returned.
    std::size_t queries = 0;  // counted on the discovery's own thread
};

class NetDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        WY_REQUIRE_PRIVATE_NETWORK();
        // Each test gets a network namespace of its own, so the responders on the discovery port
        // cannot meet those of another test or of the host.
        ASSERT_TRUE(wytest::IsolateNetwork()) << "cannot make a network namespace for the test";
    }
    TestClock clock;
};

const std::string kMac = Bytes({0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F});

}  // namespace

TEST_F(NetDiscoveryTest, SendsTheQueryAndAcceptsOnlyWellFormedReplies) {
    // The responder passes its handler the number of each query it takes in. This handler answers
    // only the first, so later queries go unanswered and only the clock can end the run.
    Responder printer([](int number) -> std::vector<DiscoveryReply> {
        if (number != 1) return {};
        // Five replies to one query. The expectations accept only the one named Kitchen-1 and the
        // one with an empty name. Refused are the ones built with 183 and 185 instead of 184, and
        // the one whose leading text differs from the accepted ones in the case of one letter.
        return {DiscoveryReplyBytes(183, "EPSONq", kMac, "short"),
                DiscoveryReplyBytes(184, "EPSONq", kMac, "Kitchen-1"),
                DiscoveryReplyBytes(185, "EPSONq", kMac, "long"),
                DiscoveryReplyBytes(184, "EPSONQ", kMac, "wrong magic"),
                DiscoveryReplyBytes(184, "EPSONq", Bytes({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}), "")};
    });
    ASSERT_TRUE(printer.bound);
    Collector collector;
    // The second accepted reply ends the run: the clock jumps past the limit.
    collector.onFound = [&] {
        // found holds two entries only after the second accepted reply has been pushed. Advancing
        // the clock by 100 then puts the run past its 3000 ms limit.
        if (collector.found.size() == 2) TestClock::Advance(100);
    };
    WyUdpClientIO_win udp;
    FixedAddresses addresses({"127.0.0.1"});
    WyNetPrinterEnumerator discovery(&addresses, &udp);
    // The checks below read collector.found without waiting. They rely on DiscoverA returning only
    // after the whole run is over.
    discovery.DiscoverA(3000, nullptr, &Collector::OnA, &collector);

    ASSERT_FALSE(printer.Queries().empty());
    EXPECT_EQ(printer.Queries()[0],
              Bytes({0x45, 0x50, 0x53, 0x4F, 0x4E, 0x51, 0x03, 0x00, 0x00, 0x01, 0, 0, 0, 0}));
    // The query goes out from the one local address that FixedAddresses lists.
    EXPECT_EQ(printer.Senders()[0], "127.0.0.1");
    ASSERT_EQ(collector.found.size(), 2u);
    EXPECT_EQ(collector.found[0].localIp, "127.0.0.1");
    EXPECT_EQ(collector.found[0].mac, "00-1B-2C-3D-4E-5F");
    EXPECT_EQ(collector.found[0].ip, "127.0.0.1");
    EXPECT_EQ(collector.found[0].name, "Kitchen-1");
    EXPECT_EQ(collector.found[1].mac, "AA-BB-CC-DD-EE-FF");
    EXPECT_EQ(collector.found[1].name, "127.0.0.1") << "an empty name is reported as the address";
    // The run leaves the UDP port it was handed closed.
    EXPECT_FALSE(udp.IsOpened());
}

TEST_F(NetDiscoveryTest, NameRunningToTheEndOfTheDatagramStaysInsideIt) {
    Responder printer([](int number) -> std::vector<DiscoveryReply> {
        if (number != 1) return {};
        // A 128-character name fills the reply to its last byte. The expectation checks that
        // exactly those 128 bytes come back, with nothing read past the datagram.
        return {DiscoveryReplyBytes(184, "EPSONq", kMac, std::string(128, 'N'))};
    });
    Collector collector;
    collector.onFound = [] { TestClock::Advance(100); };
    WyUdpClientIO_win udp;
    FixedAddresses addresses({"127.0.0.1"});
    // The temporary enumerator lives until the end of the full expression, so it outlives the
    // whole DiscoverA call.
    WyNetPrinterEnumerator(&addresses, &udp).DiscoverA(3000, nullptr, &Collector::OnA, &collector);
    ASSERT_EQ(collector.found.size(), 1u);
    EXPECT_EQ(collector.found[0].name, std::string(128, 'N'));
}

TEST_F(NetDiscoveryTest, QueriesAgainAfterEachSilentSecondUntilTheWholeSecondLimit) {
    struct Case {
        int timeoutMs;
        std::size_t queries;
    } cases[] = {{0, 1}, {1, 2}, {1000, 2}, {2000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeoutMs);
        Responder printer([](int) -> std::vector<DiscoveryReply> { return {}; });  // silent
        SecondPerQueryPort udp;
        FixedAddresses addresses({"127.0.0.1"});
        // No stop flag and no callback: the run can end only through the clock, which
        // SecondPerQueryPort moves on once per query.
        WyNetPrinterEnumerator(&addresses, &udp).DiscoverA(c.timeoutMs, nullptr, nullptr, nullptr);
        EXPECT_EQ(udp.queries, c.queries);
        // The printer may take the last of them in after the run has ended.
        EXPECT_TRUE(WaitUntil([&] { return printer.Queries().size() == c.queries; }, 5000))
            << "the printer got " << printer.Queries().size();
    }
}

TEST_F(NetDiscoveryTest, DatagramsThatAreNoReplyNeitherEndTheRoundNorBringMoreQueries) {
    // Beside its good reply the device sends an empty datagram and one too long for the
    // receive buffer. Each round still waits its second after the good reply, so a run
    // stopped at the first good reply after one and a half seconds sends three queries and
    // reports each good reply. The stop comes from that report: a stop at a set time could
    // meet a query whose reply the printer's thread has yet to send.
    Responder printer([](int) -> std::vector<DiscoveryReply> {
        return {std::string(), std::string(300, 'x'), DiscoveryReplyBytes(184, "EPSONq", kMac, "Bar"),
                std::string(), std::string(1000, 'y')};
    });
    ASSERT_TRUE(printer.bound);
    // A plain int because DiscoverA takes an int*. The timer thread and the discovery's callback
    // both write it, so every access goes through the atomic builtins.
    int stop = 0;
    std::atomic<bool> late{false};
    Collector collector;
    collector.onFound = [&] {
        // Reports before the 1.5-second mark are let through. Only the first good reply after it
        // stops the run, so the stop always falls right after a complete answer.
        if (late.load()) __atomic_store_n(&stop, 1, __ATOMIC_RELEASE);
    };
    std::thread timer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        late = true;
        // A run that reports nothing more is stopped all the same, and fails below.
        if (!WaitUntil([&] { return __atomic_load_n(&stop, __ATOMIC_ACQUIRE) != 0; }, 10000))
            __atomic_store_n(&stop, 1, __ATOMIC_RELEASE);
    });
    WyUdpClientIO_win udp;
    FixedAddresses addresses({"127.0.0.1"});
    // A 600000 ms limit leaves the stop flag as the only thing that ends the run in practice.
    WyNetPrinterEnumerator(&addresses, &udp).DiscoverA(600000, &stop, &Collector::OnA, &collector);
    timer.join();
    std::size_t queries = printer.Queries().size();
    // The range 2 to 4 leaves room for how late the threads run. The exact-match check below holds
    // either way, since every query gets exactly one good reply.
    EXPECT_GE(queries, 2u);
    EXPECT_LE(queries, 4u);
    EXPECT_EQ(collector.found.size(), queries) << "one good reply per query";
}

TEST_F(NetDiscoveryTest, StopFlagSetBeforeOrDuringTheRunEndsIt) {
    Responder printer([](int) -> std::vector<DiscoveryReply> { return {}; });
    // The flag is set before the run starts, so the check after it expects not a single query to
    // reach the printer.
    int stop = 1;
    WyUdpClientIO_win udp;
    FixedAddresses addresses({"127.0.0.1"});
    WyNetPrinterEnumerator before(&addresses, &udp);
    before.DiscoverA(3000, &stop, nullptr, nullptr);
    EXPECT_TRUE(printer.Queries().empty()) << "a set flag sends nothing";

    stop = 0;
    // This responder sets the stop flag while answering, so the run ends after its first query
    // despite the 600000 ms limit.
    Responder answering([&](int) -> std::vector<DiscoveryReply> {
        __atomic_store_n(&stop, 1, __ATOMIC_RELEASE);
        return {DiscoveryReplyBytes(184, "EPSONq", kMac, "late")};
    });
    Collector collector;
    // The same UDP port object serves a second run after the first one has closed it.
    WyNetPrinterEnumerator during(&addresses, &udp);
    during.DiscoverA(600000, &stop, &Collector::OnA, &collector);
    EXPECT_GE(answering.Queries().size(), 1u);
    EXPECT_FALSE(udp.IsOpened());
}

TEST_F(NetDiscoveryTest, WithoutLocalAddressesOneUnboundExchangeReportsNullLocalIp) {
    Responder printer([](int number) -> std::vector<DiscoveryReply> {
        if (number != 1) return {};
        return {DiscoveryReplyBytes(184, "EPSONq", kMac, "Bar")};
    });
    Collector collector;
    collector.onFound = [] { TestClock::Advance(100); };
    WyUdpClientIO_win udp;
    FixedAddresses none({});
    // With no local addresses, Enumerate returns 0. The run then does a single exchange without
    // binding, and the callback gets a null local address.
    WyNetPrinterEnumerator(&none, &udp).DiscoverA(3000, nullptr, &Collector::OnA, &collector);
    ASSERT_EQ(collector.found.size(), 1u);
    EXPECT_EQ(collector.found[0].localIp, "<null>");
    EXPECT_EQ(collector.found[0].name, "Bar");
}

TEST_F(NetDiscoveryTest, WideFormReportsTheSameTexts) {
    Responder printer([](int number) -> std::vector<DiscoveryReply> {
        if (number != 1) return {};
        return {DiscoveryReplyBytes(184, "EPSONq", kMac, "Front")};
    });
    Collector collector;
    collector.onFound = [] { TestClock::Advance(100); };
    WyUdpClientIO_win udp;
    FixedAddresses addresses({"127.0.0.1"});
    WyNetPrinterEnumerator(&addresses, &udp).DiscoverW(3000, nullptr, &Collector::OnW, &collector);
    ASSERT_EQ(collector.found.size(), 1u);
    EXPECT_EQ(collector.found[0].localIp, "127.0.0.1");
    EXPECT_EQ(collector.found[0].mac, "00-1B-2C-3D-4E-5F");
    EXPECT_EQ(collector.found[0].ip, "127.0.0.1");
    EXPECT_EQ(collector.found[0].name, "Front");
}

TEST_F(NetDiscoveryTest, FlatDiscoveryRunsOnTheHostsAddresses) {
    Responder printer([](int number) -> std::vector<DiscoveryReply> {
        if (number != 1) return {};
        return {DiscoveryReplyBytes(184, "EPSONq", kMac, "Counter")};
    });
    Collector collector;
    collector.onFound = [] { TestClock::Advance(100); };
    WyPort_DiscoverNetPrintersA(3000, nullptr, &Collector::OnA, &collector);
    ASSERT_EQ(collector.found.size(), 1u);
    EXPECT_EQ(collector.found[0].localIp, "127.0.0.1");
    EXPECT_EQ(collector.found[0].name, "Counter");

    Collector wide;
    wide.onFound = [] { TestClock::Advance(100); };
    Responder again([](int number) -> std::vector<DiscoveryReply> {
        if (number != 1) return {};
        return {DiscoveryReplyBytes(184, "EPSONq", kMac, "Counter")};
    });
    WyPort_DiscoverNetPrintersW(3000, nullptr, &Collector::OnW, &wide);
    ASSERT_EQ(wide.found.size(), 1u);
    EXPECT_EQ(wide.found[0].name, "Counter");
}

TEST(BluetoothDiscoveryTest, ReturnsAtOnceWithoutCallingBack) {
    int stop = 0;
    int calls = 0;
    // A capture-free lambda converts to the plain function pointer that the discovery calls take,
    // and it counts calls through the user pointer.
    auto cb = [](const char*, const char*, void* user) { ++*static_cast<int*>(user); };
    WyPort_DiscoverBleDevices(12000, &stop, cb, &calls);
    WyPort_DiscoverBtDevices(12000, &stop, cb, &calls);
    EXPECT_EQ(calls, 0);
}
