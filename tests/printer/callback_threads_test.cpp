// Flat calls made from the read and closed callbacks, on the port's reader and closing
// threads, and an owner's close that meets them. Each case runs in a child process with a
// time limit, so that a hang fails the case instead of stopping the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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
        run.handle = WyPort_OpenCom(line->DeviceName().c_str(), 9600, 8, 0, 0, 0);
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
