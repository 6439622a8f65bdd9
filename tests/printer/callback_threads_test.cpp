// Flat calls made from the read and closed callbacks, on the port's reader and closing
// threads, and closes that meet a callback running on another thread. Each case runs in a
// child process with a time limit, so that a hang fails the case instead of stopping the run.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devicetest.h"
#include "wychild.h"
#include "wyhandle.h"
#include "wypeer.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::RunInChild;
using wytest::WaitUntil;

namespace {

int RegisteredCount() { return WyHandleRegistry::Instance().RegisteredCount(); }

// A handle on the serial line whose other end is the test's pseudo-terminal master.
void* OpenLine(const wytest::PtyPair& line) {
    return WyPort_OpenCom(line.DeviceName().c_str(), 9600, 8, 0, 0, 0);
}

// Whether the SDK still serves calls on other handles: a file handle opens, writes and
// closes.
bool SdkStillWorks() {
    wytest::TempDir dir;
    void* h = WyPort_OpenFile(dir.File("after.bin").c_str());
    if (!h) return false;
    bool wrote = WyPort_Write(h, "ok", 2, 1000) == 2;
    WyPort_Close(h);
    return wrote && wytest::ReadFile(dir.File("after.bin")) == "ok";
}

// What a callback did with the handle it was given.
struct CallbackRun {
    void* handle = nullptr;
    std::atomic<int> closedCalls{0};
    std::atomic<int> readCalls{0};
    std::atomic<bool> returned{false};
    std::atomic<std::thread::id> thread{};
};

void CloseFromClosedCallback(void* user) {
    auto* run = static_cast<CallbackRun*>(user);
    run->thread = std::this_thread::get_id();
    run->closedCalls.fetch_add(1);
    WyPort_Close(run->handle);
    run->returned = true;
}

// Runs a child in which a printer hangs up on an open handle whose closed callback
// closes that handle; open(run) opens the handle into run and returns the hang-up.
int CloseFromTheClosedCallbackAfterAHangUp(
    const std::function<std::function<void()>(CallbackRun&)>& open) {
    return RunInChild([&] {
        CallbackRun run;
        std::function<void()> hangUp = open(run);
        if (!run.handle) return 1;
        WyPort_SetClosedCallback(run.handle, &CloseFromClosedCallback, &run);
        hangUp();
        if (!WaitUntil([&] { return run.returned.load(); }, 5000)) return 2;
        if (run.thread.load() == std::this_thread::get_id()) return 3;
        if (!WaitUntil([&] { return RegisteredCount() == 0; }, 5000)) return 4;
        if (run.closedCalls.load() != 1) return 5;
        WyPort_Close(run.handle);  // a closed handle: nothing happens
        return SdkStillWorks() ? 0 : 6;
    });
}

}  // namespace

TEST(CallbackThreadsTest, CloseInTheClosedCallbackAfterATcpPrinterHungUp) {
    WY_REQUIRE_PRIVATE_NETWORK();
    wytest::TcpListener printer;
    wytest::TcpPeer connection;
    int code = CloseFromTheClosedCallbackAfterAHangUp([&](CallbackRun& run) {
        run.handle = WyPort_OpenTcp("127.0.0.1", printer.Port(), 2000);
        connection = printer.Accept();
        return std::function<void()>([&] { connection.Close(); });
    });
    EXPECT_EQ(code, 0) << "99: the close or a later call hung";
}

TEST(CallbackThreadsTest, CloseInTheClosedCallbackAfterASerialLineHungUp) {
    int code = CloseFromTheClosedCallbackAfterAHangUp([](CallbackRun& run) {
        // The child's own line: a master left open in the parent would keep it up.
        auto line = std::make_shared<wytest::PtyPair>();
        run.handle = OpenLine(*line);
        return std::function<void()>([line] { line->CloseMaster(); });
    });
    EXPECT_EQ(code, 0) << "99: the close or a later call hung";
}

namespace {

// A closed callback that calls flat functions on its handle while the owner closes it.
struct BusyCallback {
    void* handle = nullptr;
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
    std::atomic<int> writeResult{0};
    static void OnClosed(void* user) {
        auto* b = static_cast<BusyCallback*>(user);
        b->entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the owner closes
        b->writeResult = WyPort_Write(b->handle, "late", 4, 100);
        WyPos_QueryPrinterStatus(b->handle, 100);
        WyPort_SetReadCallback(b->handle, nullptr, nullptr);
        b->returned = true;
    }
};

}  // namespace

TEST(CallbackThreadsTest, OwnerClosesWhileTheClosedCallbackCallsFlatFunctions) {
    WY_REQUIRE_PRIVATE_NETWORK();
    int code = RunInChild([] {
        wytest::TcpListener printer;
        BusyCallback busy;
        busy.handle = WyPort_OpenTcp("127.0.0.1", printer.Port(), 2000);
        if (!busy.handle) return 1;
        wytest::TcpPeer connection = printer.Accept();
        WyPort_SetClosedCallback(busy.handle, &BusyCallback::OnClosed, &busy);
        connection.Close();  // the closing thread runs the callback
        if (!WaitUntil([&] { return busy.entered.load(); }, 5000)) return 2;
        WyPort_Close(busy.handle);
        if (!WaitUntil([&] { return busy.returned.load(); }, 5000)) return 3;
        if (busy.writeResult.load() != -1) return 4;  // the port is closed either way
        if (RegisteredCount() != 0) return 5;
        return SdkStillWorks() ? 0 : 6;
    });
    EXPECT_EQ(code, 0) << "99: the owner and the closing thread waited for each other";
}

namespace {

void CloseFromReadCallback(const char*, int, void* user) {
    auto* run = static_cast<CallbackRun*>(user);
    run->readCalls.fetch_add(1);
    run->thread = std::this_thread::get_id();
    WyPort_Close(run->handle);
    run->returned = true;
}

void CountClosed(void* user) { static_cast<CallbackRun*>(user)->closedCalls.fetch_add(1); }

}  // namespace

TEST(CallbackThreadsTest, CloseInTheReadCallbackClosesOnceAndReadsNoMore) {
    WY_REQUIRE_PRIVATE_NETWORK();
    int code = RunInChild([] {
        wytest::TcpListener printer;
        CallbackRun run;
        run.handle = WyPort_OpenTcp("127.0.0.1", printer.Port(), 2000);
        if (!run.handle) return 1;
        wytest::TcpPeer connection = printer.Accept();
        WyPort_SetClosedCallback(run.handle, &CountClosed, &run);
        WyPort_SetReadCallback(run.handle, &CloseFromReadCallback, &run);
        connection.Send("status");
        if (!WaitUntil([&] { return run.returned.load(); }, 5000)) return 2;
        if (!WaitUntil([&] { return RegisteredCount() == 0; }, 5000)) return 3;
        if (!connection.WaitClosed(5000)) return 4;  // the connection is gone
        if (run.readCalls.load() != 1 || run.closedCalls.load() != 1) return 5;
        if (WyPort_Write(run.handle, "STALE", 5, 100) != -1) return 6;
        return SdkStillWorks() ? 0 : 7;
    });
    EXPECT_EQ(code, 0) << "99: the close waited for the reader that called it";
}

namespace {

// A callback that takes its time, as either callback of a handle.
struct SlowCallback {
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
    void Run() {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        returned = true;
    }
    static void OnRead(const char*, int, void* user) { static_cast<SlowCallback*>(user)->Run(); }
    static void OnClosed(void* user) { static_cast<SlowCallback*>(user)->Run(); }
};

}  // namespace

TEST(CallbackThreadsTest, CloseReturnsOnlyOnceTheCallbackThatRunsHasReturned) {
    // The caller frees a callback's user data once the close returns. Another call on the
    // handle holds a reference meanwhile, so that the close is not the one that destroys
    // the handle (the destruction waits for the port's threads in any case).
    WY_REQUIRE_PRIVATE_NETWORK();
    for (bool closedCallback : {false, true}) {
        SCOPED_TRACE(closedCallback ? "closed callback after a hang-up" : "read callback");
        int code = RunInChild([closedCallback] {
            wytest::TcpListener printer;
            void* h = WyPort_OpenTcp("127.0.0.1", printer.Port(), 2000);
            if (!h) return 1;
            wytest::TcpPeer connection = printer.Accept();
            auto slow = std::make_unique<SlowCallback>();
            if (closedCallback) {
                WyPort_SetClosedCallback(h, &SlowCallback::OnClosed, slow.get());
                connection.Close();
            } else {
                WyPort_SetReadCallback(h, &SlowCallback::OnRead, slow.get());
                connection.Send("status");
            }
            if (!WaitUntil([&] { return slow->entered.load(); }, 5000)) return 2;
            WyHandleRegistry& registry = WyHandleRegistry::Instance();
            if (!registry.Acquire(h)) return 3;
            WyPort_Close(h);
            const bool returned = slow->returned.load();
            slow.reset();
            registry.Release(h);
            if (RegisteredCount() != 0) return 4;
            return returned ? 0 : 5;
        });
        EXPECT_EQ(code, 0) << "5: the callback still ran after the close had returned";
    }
}

// Closes that meet a callback running on another thread: a second close of one handle, a
// close made from another handle's read callback, and read callbacks that close each
// other. The caller frees a callback's user data as soon as the close returns, as the
// header allows, so a callback that still runs then writes freed memory (which the
// AddressSanitizer build reports) and leaves its flag unset.

TEST(CallbackThreadsTest, SecondCloseFromAnotherThreadReturnsOnceTheClosedCallbackHasEnded) {
    // A port without threads of its own and one with a reader and a closing thread.
    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial line" : "file");
        int code = RunInChild([serial] {
            wytest::TempDir dir;
            wytest::PtyPair line;
            void* h = serial ? OpenLine(line) : WyPort_OpenFile(dir.File("out.bin").c_str());
            if (!h) return 1;
            auto* slow = new SlowCallback;
            WyPort_SetClosedCallback(h, &SlowCallback::OnClosed, slow);
            std::thread first([h] { WyPort_Close(h); });
            if (!WaitUntil([&] { return slow->entered.load(); }, 5000)) return 2;
            WyPort_Close(h);
            const bool returned = slow->returned.load();
            delete slow;
            first.join();
            if (RegisteredCount() != 0) return 3;
            return returned ? 0 : 4;
        });
        EXPECT_EQ(code, 0) << "4: the second close returned while the closed callback ran; "
                              "99: the closes hung";
    }
}

namespace {

// The read callback of one handle that closes another handle and then frees that
// handle's user data.
struct Closer {
    void* other = nullptr;
    SlowCallback* otherData = nullptr;
    // Set once the test has done with the other handle's data: the bytes that start this
    // callback pass through the kernel, where the thread sanitizer does not see them.
    std::atomic<bool> armed{false};
    std::atomic<bool> done{false};
    std::atomic<bool> otherHadReturned{false};
    static void OnRead(const char*, int, void* user) {
        auto* c = static_cast<Closer*>(user);
        if (!c->armed.load() || c->done.load()) return;
        WyPort_Close(c->other);
        c->otherHadReturned = c->otherData->returned.load();
        delete c->otherData;
        c->done = true;
    }
};

}  // namespace

TEST(CallbackThreadsTest, CloseFromAnotherHandlesReadCallbackReturnsOnceItsReadCallbackHasEnded) {
    int code = RunInChild([] {
        wytest::PtyPair lineX;
        wytest::PtyPair lineY;
        void* x = OpenLine(lineX);
        void* y = OpenLine(lineY);
        if (!x || !y) return 1;
        auto* slow = new SlowCallback;
        WyPort_SetReadCallback(y, &SlowCallback::OnRead, slow);
        Closer closer;
        closer.other = y;
        closer.otherData = slow;
        WyPort_SetReadCallback(x, &Closer::OnRead, &closer);
        lineY.Write("y");
        if (!WaitUntil([&] { return slow->entered.load(); }, 5000)) return 2;
        closer.armed = true;
        lineX.Write("x");
        if (!WaitUntil([&] { return closer.done.load(); }, 5000)) return 3;
        WyPort_Close(x);
        if (RegisteredCount() != 0) return 4;
        return closer.otherHadReturned.load() ? 0 : 5;
    });
    EXPECT_EQ(code, 0) << "5: the close returned while the other handle's read callback ran; "
                          "99: the closes hung";
}

namespace {

// Handles whose read callbacks each close the next one, all at the same moment.
struct Ring {
    std::vector<void*> handles;
    std::atomic<int> entered{0};
    std::atomic<int> returned{0};
    std::atomic<int> earlyCloses{0};
    std::unique_ptr<std::atomic<bool>[]> callbackEnded;
};

struct RingMember {
    Ring* ring;
    int index;
    static void OnRead(const char*, int, void* user) {
        auto* m = static_cast<RingMember*>(user);
        Ring& ring = *m->ring;
        const int n = static_cast<int>(ring.handles.size());
        if (ring.entered.fetch_add(1) >= n) return;  // a later chunk
        // Every callback is running before any of them closes.
        WaitUntil([&] { return ring.entered.load() >= n; }, 5000);
        const int next = (m->index + 1) % n;
        WyPort_Close(ring.handles[static_cast<std::size_t>(next)]);
        if (!ring.callbackEnded[static_cast<std::size_t>(next)].load()) ring.earlyCloses.fetch_add(1);
        ring.callbackEnded[static_cast<std::size_t>(m->index)] = true;
        ring.returned.fetch_add(1);
    }
};

}  // namespace

TEST(CallbackThreadsTest, ReadCallbacksThatCloseEachOtherAllEndAndOnlyOneCloseReturnsEarly) {
    for (int n : {2, 3}) {
        SCOPED_TRACE(std::to_string(n) + " handles");
        int code = RunInChild([n] {
            std::vector<std::unique_ptr<wytest::PtyPair>> lines;
            Ring ring;
            ring.callbackEnded.reset(new std::atomic<bool>[static_cast<std::size_t>(n)]);
            std::vector<std::unique_ptr<RingMember>> members;
            for (int i = 0; i < n; ++i) {
                lines.push_back(std::make_unique<wytest::PtyPair>());
                ring.handles.push_back(OpenLine(*lines.back()));
                if (!ring.handles.back()) return 1;
                ring.callbackEnded[static_cast<std::size_t>(i)] = false;
                members.push_back(std::make_unique<RingMember>(RingMember{&ring, i}));
            }
            for (int i = 0; i < n; ++i)
                WyPort_SetReadCallback(ring.handles[static_cast<std::size_t>(i)], &RingMember::OnRead,
                                       members[static_cast<std::size_t>(i)].get());
            for (auto& line : lines) line->Write("!");
            if (!WaitUntil([&] { return ring.returned.load() == n; }, 5000)) return 2;
            // Every close of the ring has returned: the header lets the user data go now.
            members.clear();
            if (!WaitUntil([] { return RegisteredCount() == 0; }, 5000)) return 3;
            // The header's one exception: the close that would have closed the ring.
            return ring.earlyCloses.load() == 1 ? 0 : 10 + ring.earlyCloses.load();
        });
        EXPECT_EQ(code, 0) << "2: a callback never returned from its close; 99: the closes hung; "
                              "1x: x closes returned while the callback of the handle they "
                              "closed still ran";
    }
}

// Closes that cross on several threads, each case repeated with small random pauses. In
// each run the caller frees a handle's user data the moment a close of it returns having
// waited (as the header allows), so a callback that still runs or starts then is caught:
// by the counts here, and by the AddressSanitizer build as a use after free. A close
// "returns early" when a callback of its handle, other than the one that makes the call,
// is still running as it returns; the header allows it only in a ring of closes that wait
// for each other, once per ring.

namespace {

class Crossing {
public:
    // A handle's user data; the callbacks write it while they run.
    struct Data {
        int touches = 0;
    };

    explicit Crossing(std::uint32_t seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> micros(0, 3000);
        for (int& p : pauses) p = micros(rng);
    }

    // A handle of this run, with what its read callback (on its first chunk) and its closed
    // callback do; either may be empty. Returns its index, or -1 when it did not open.
    int Add(void* handle, std::function<void()> onRead, std::function<void()> onClosed) {
        if (!handle) return -1;
        parties.emplace_back();
        Party& p = parties.back();
        p.handle = handle;
        p.identity = new Data;
        p.data = p.identity;
        p.onRead = std::move(onRead);
        p.onClosed = std::move(onClosed);
        WyPort_SetReadCallback(handle, &Crossing::OnRead, p.identity);
        WyPort_SetClosedCallback(handle, &Crossing::OnClosed, p.identity);
        return static_cast<int>(parties.size()) - 1;
    }

    // Closes handle target; caller is the handle whose callback makes the call, -1 for an
    // owner's thread.
    void Close(int target, int caller) {
        Party& p = parties[static_cast<std::size_t>(target)];
        WyPort_Close(p.handle);
        const int others = p.running.load() - (caller == target ? 1 : 0);
        if (others > 0) {
            early.fetch_add(1);
            return;
        }
        if (caller == target) return;  // its own callback goes on, and its data with it
        p.waitedFor = true;
        delete p.data.exchange(nullptr);
    }

    // Every handle is added: the callbacks may look them up. (The bytes that start them pass
    // through the kernel, where the thread sanitizer does not see them.)
    void Start() { started.store(true); }

    bool Entered(int index) const { return parties[static_cast<std::size_t>(index)].entered.load(); }
    // A pause of up to 3 ms, different in every run.
    void Pause() {
        const int n = static_cast<int>(nextPause.fetch_add(1) % pauses.size());
        std::this_thread::sleep_for(std::chrono::microseconds(pauses[static_cast<std::size_t>(n)]));
    }
    // A callback's own work after its close: a few milliseconds.
    void Work(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        Pause();
    }

    // Waits until every handle is gone and no callback runs, then frees the data that a
    // close which returned early left; 0, or the code of what went wrong.
    int Settle(int expectedEarly) {
        if (!WaitUntil([&] { return RegisteredCount() == 0 && !AnyRunning(); }, 5000)) return 3;
        for (Party& p : parties) delete p.data.exchange(nullptr);
        if (late.load() != 0) return 4;
        if (early.load() != expectedEarly) return 10 + early.load();
        return 0;
    }

    static Crossing* current;

private:
    struct Party {
        void* handle = nullptr;
        Data* identity = nullptr;  // compared, never read once the data may be gone
        std::atomic<Data*> data{nullptr};
        std::function<void()> onRead;
        std::function<void()> onClosed;
        std::atomic<int> running{0};
        std::atomic<bool> entered{false};
        std::atomic<bool> readStarted{false};
        std::atomic<bool> waitedFor{false};
    };

    Party& PartyOf(void* user) {
        for (Party& p : parties)
            if (p.identity == user) return p;
        std::abort();
    }

    static void Touch(Party& p) {
        if (Data* d = p.data.load()) ++d->touches;
    }

    void Run(void* user, bool read) {
        while (!started.load()) std::this_thread::yield();
        Party& p = PartyOf(user);
        p.running.fetch_add(1);
        if (p.waitedFor.load()) late.fetch_add(1);
        Touch(p);
        p.entered = true;
        const std::function<void()>& body = read ? p.onRead : p.onClosed;
        if (body && (!read || !p.readStarted.exchange(true))) body();
        Touch(p);
        p.running.fetch_sub(1);
    }

    bool AnyRunning() const {
        for (const Party& p : parties)
            if (p.running.load() != 0) return true;
        return false;
    }

    static void OnRead(const char*, int, void* user) { current->Run(user, true); }
    static void OnClosed(void* user) { current->Run(user, false); }

    std::deque<Party> parties;
    std::atomic<bool> started{false};
    std::array<int, 32> pauses{};
    std::atomic<unsigned> nextPause{0};
    std::atomic<int> early{0};
    std::atomic<int> late{0};
};

Crossing* Crossing::current = nullptr;

// A printer line of either kind: a handle on it, and the two things a test does to it.
class Printer {
public:
    explicit Printer(bool tcp) : tcp(tcp) {
        if (tcp) {
            listener = std::make_unique<wytest::TcpListener>();
        } else {
            line = std::make_unique<wytest::PtyPair>();
        }
    }
    void* Open() {
        if (!tcp) return OpenLine(*line);
        void* h = WyPort_OpenTcp("127.0.0.1", listener->Port(), 2000);
        if (h) connection = listener->Accept();
        return h;
    }
    void Send() {
        if (tcp) {
            connection.Send("!");
        } else {
            line->Write("!");
        }
    }
    void HangUp() {
        if (tcp) {
            connection.Close();
        } else {
            line->CloseMaster();
        }
    }

private:
    bool tcp;
    std::unique_ptr<wytest::PtyPair> line;
    std::unique_ptr<wytest::TcpListener> listener;
    wytest::TcpPeer connection;
};

// Runs owners threads that each close handle target once the handle's callback has begun.
void OwnersClose(Crossing& c, int target, int owners) {
    std::vector<std::thread> threads;
    for (int i = 0; i < owners; ++i)
        threads.emplace_back([&c, target] {
            WaitUntil([&] { return c.Entered(target); }, 5000);
            c.Pause();
            c.Close(target, -1);
        });
    for (std::thread& t : threads) t.join();
}

struct CrossingCase {
    const char* name;
    bool tcp;  // the printers' kind where it matters
    bool closedCallback;  // the closed callback after a hang-up acts, not the read callback
    int number;  // owner threads, or the handles of a ring
    int expectedEarly;
    // One run: opens the handles, makes the closes cross, and returns c.Settle(...) or the
    // code of a handle that did not open.
    int (*run)(Crossing& c, const CrossingCase& self);
};

// X is closed by its owner, and X's closed callback closes Y while Y's read callback, or
// Y's closed callback after its printer hung up, closes X.
int CrossFromClosedCallback(Crossing& c, const CrossingCase& self) {
    const bool hangUp = self.closedCallback;
    Printer px(false), py(false);
    int x = -1;
    int y = -1;
    auto closeX = [&] {
        c.Pause();
        c.Close(x, y);
    };
    x = c.Add(px.Open(), nullptr, [&] {
        if (hangUp) {
            py.HangUp();
        } else {
            py.Send();
        }
        WaitUntil([&] { return c.Entered(y); }, 5000);
        c.Pause();
        c.Close(y, x);
    });
    y = c.Add(py.Open(), hangUp ? std::function<void()>() : closeX,
              hangUp ? std::function<void()>(closeX) : nullptr);
    if (x < 0 || y < 0) return 1;
    c.Start();
    c.Close(x, -1);
    return c.Settle(self.expectedEarly);
}

// A callback of Y closes Y and goes on working while owners close Y.
int OwnersMeetOwnClose(Crossing& c, const CrossingCase& self) {
    const bool closedCallback = self.closedCallback;
    Printer py(self.tcp);
    int y = -1;
    auto own = [&] {
        c.Pause();
        c.Close(y, y);
        c.Work(5);
    };
    y = c.Add(py.Open(), closedCallback ? std::function<void()>() : own,
              closedCallback ? std::function<void()>(own) : nullptr);
    if (y < 0) return 1;
    c.Start();
    if (closedCallback) {
        py.HangUp();
    } else {
        py.Send();
    }
    OwnersClose(c, y, self.number);
    return c.Settle(self.expectedEarly);
}

// Z's read callback closes X, whose closed callback takes a while, and then Y; Y's read
// callback closed X meanwhile, so waited for Z's close of X, and then goes on. Nothing waits
// for Z, so Z's close of Y has to wait for Y's read callback.
int NoRing(Crossing& c, const CrossingCase& self) {
    Printer pz(false), px(false), py(false);
    int z = -1;
    int x = -1;
    int y = -1;
    z = c.Add(pz.Open(), [&] {
        c.Close(x, z);
        c.Close(y, z);
    }, nullptr);
    x = c.Add(px.Open(), nullptr, [&] { c.Work(20); });
    y = c.Add(py.Open(), [&] {
        c.Close(x, y);
        c.Work(20);
    }, nullptr);
    if (z < 0 || x < 0 || y < 0) return 1;
    c.Start();
    pz.Send();
    if (!WaitUntil([&] { return c.Entered(x); }, 5000)) return 2;
    py.Send();
    if (!WaitUntil([&] { return c.Entered(y); }, 5000)) return 2;
    WaitUntil([&] { return RegisteredCount() == 1; }, 5000);
    c.Close(z, -1);
    return c.Settle(self.expectedEarly);
}

// Read callbacks that each close the next handle once all of them have begun.
int RingOfReadCallbacks(Crossing& c, const CrossingCase& self) {
    const int n = self.number;
    std::vector<std::unique_ptr<Printer>> printers;
    std::vector<int> index(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        printers.push_back(std::make_unique<Printer>(false));
        index[static_cast<std::size_t>(i)] = c.Add(printers.back()->Open(), [&, i] {
            WaitUntil([&] {
                for (int k : index)
                    if (!c.Entered(k)) return false;
                return true;
            }, 5000);
            c.Pause();
            c.Close(index[static_cast<std::size_t>((i + 1) % n)], index[static_cast<std::size_t>(i)]);
        }, nullptr);
        if (index[static_cast<std::size_t>(i)] < 0) return 1;
    }
    c.Start();
    for (auto& p : printers) p->Send();
    return c.Settle(self.expectedEarly);
}

const CrossingCase kCrossingCases[] = {
    {"CrossCloseFromAClosedCallbackMeetsAReadCallback", false, false, 0, 1, &CrossFromClosedCallback},
    {"CrossCloseFromAClosedCallbackMeetsAHangUp", false, true, 0, 1, &CrossFromClosedCallback},
    {"OneOwnerMeetsTheReadCallbacksOwnCloseOnASerialLine", false, false, 1, 0, &OwnersMeetOwnClose},
    {"FourOwnersMeetTheReadCallbacksOwnCloseOnASerialLine", false, false, 4, 0, &OwnersMeetOwnClose},
    {"TwoOwnersMeetTheReadCallbacksOwnCloseOnTcp", true, false, 2, 0, &OwnersMeetOwnClose},
    {"EightOwnersMeetTheReadCallbacksOwnCloseOnTcp", true, false, 8, 0, &OwnersMeetOwnClose},
    {"OneOwnerMeetsTheClosedCallbacksOwnCloseOnASerialLine", false, true, 1, 0, &OwnersMeetOwnClose},
    {"FourOwnersMeetTheClosedCallbacksOwnCloseOnASerialLine", false, true, 4, 0, &OwnersMeetOwnClose},
    {"TwoOwnersMeetTheClosedCallbacksOwnCloseOnTcp", true, true, 2, 0, &OwnersMeetOwnClose},
    {"EightOwnersMeetTheClosedCallbacksOwnCloseOnTcp", true, true, 8, 0, &OwnersMeetOwnClose},
    {"CloseWhoseWaitsFormNoRingWaits", false, false, 0, 0, &NoRing},
    {"RingOfTwoReadCallbacks", false, false, 2, 1, &RingOfReadCallbacks},
    {"RingOfThreeReadCallbacks", false, false, 3, 1, &RingOfReadCallbacks},
    {"RingOfFiveReadCallbacks", false, false, 5, 1, &RingOfReadCallbacks},
};

void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

class CrossingClosesTest : public ::testing::TestWithParam<CrossingCase> {};

}  // namespace

TEST_P(CrossingClosesTest, NoCloseHangsAndOnlyARingsOneReturnsEarly) {
    const CrossingCase& c = GetParam();
    if (c.tcp) WY_REQUIRE_PRIVATE_NETWORK();
    // Enough runs to catch a fault that shows in one run in ten, within a few seconds.
    constexpr int kRuns = 40;
    const std::uint32_t seed = std::random_device{}();
    int code = RunInChild([&] {
        for (int run = 0; run < kRuns; ++run) {
            Crossing crossing(seed + static_cast<std::uint32_t>(run));
            Crossing::current = &crossing;
            const int result = c.run(crossing, c);
            Crossing::current = nullptr;
            if (result != 0) return result;
        }
        return 0;
    }, 60);
    EXPECT_EQ(code, 0) << "seed " << seed << "; 1: a handle did not open; 2: a callback never "
                          "began; 3: a callback never ended or a handle stayed; 4: a callback "
                          "began after a close of its handle had returned; 1x: x closes "
                          "returned early; 99: the closes hung";
}

INSTANTIATE_TEST_SUITE_P(, CrossingClosesTest, ::testing::ValuesIn(kCrossingCases),
                         [](const ::testing::TestParamInfo<CrossingCase>& info) {
                             return std::string(info.param.name);
                         });
