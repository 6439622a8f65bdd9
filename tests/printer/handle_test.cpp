// The printer handle, its registry and the port functions on an open handle.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>

#include "wyhandle.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::Monitor;
using wytest::ReadFile;
using wytest::ScriptedIO;
using wytest::TempDir;

namespace {

// Opens a handle whose current port is a scripted port owned by the test.
void* OpenScripted(ScriptedIO& port) {
    return WyOpenHandle([&](WyPrinterHandle&) -> WyIO* { return &port; });
}

int RegisteredCount() { return WyHandleRegistry::Instance().RegisteredCount(); }

}  // namespace

// The file is first filled with "stale" so that the empty read after opening shows the open
// truncated it. The write of 7 bytes is two escape bytes plus five letters. Writing again after
// WyPort_EndJob shows the handle stays usable after a job ends. Once closed, both writes appear in
// order and the registry is empty.
TEST(PrinterHandleTest, FileHandleWritesEndsJobsAndCloses) {
    TempDir dir;
    const std::string path = dir.File("data.bin");
    wytest::WriteFile(path, "stale");
    void* h = WyPort_OpenFile(path.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadFile(path), "") << "the file is truncated on open";
    EXPECT_EQ(WyPort_Write(h, "\x1B\x40hello", 7, 1000), 7);
    WyPort_EndJob(h);
    EXPECT_EQ(WyPort_Write(h, "\n", 1, 1000), 1);
    WyPort_Close(h);
    EXPECT_EQ(ReadFile(path), "\x1B\x40hello\n");
    EXPECT_EQ(RegisteredCount(), 0);
}

// A missing directory and a null path both fail in WyPort_OpenFile and leave the registry empty.
TEST(PrinterHandleTest, FailedOpenRegistersNothing) {
    EXPECT_EQ(WyPort_OpenFile("/nonexistent-folder/data.bin"), nullptr);
    EXPECT_EQ(WyPort_OpenFile(nullptr), nullptr);
    EXPECT_EQ(RegisteredCount(), 0);
}

// Lookup maps the opaque pointer back to the registered object, so the test can read its fields.
// The defaults are pinned here. The file port is the current port, and both printers use that same
// port. Their timeouts are 10000 ms and 600000 ms.
TEST(PrinterHandleTest, NewHandleHoldsTheDefaults) {
    TempDir dir;
    void* h = WyPort_OpenFile(dir.File("x.bin").c_str());
    ASSERT_NE(h, nullptr);
    WyPrinterHandle* handle = WyHandleRegistry::Instance().Lookup(h);
    ASSERT_NE(handle, nullptr);
    const WyPrinterSettings& s = handle->settings;
    EXPECT_EQ(s.ticketIndex, 0);
    EXPECT_EQ(s.textBaselineOffset, 3);
    EXPECT_EQ(s.lineSpacing, 32);
    EXPECT_EQ(s.singleByteCellWidth, 12);
    EXPECT_EQ(s.singleByteCellHeight, 24);
    EXPECT_EQ(s.doubleByteCellWidth, 24);
    EXPECT_EQ(s.doubleByteCellHeight, 24);
    EXPECT_EQ(s.barcodeModuleWidth, 2);
    EXPECT_EQ(s.barcodeHeight, 60);
    EXPECT_EQ(s.hriPosition, 2);
    EXPECT_EQ(s.pageDirection, 0);
    EXPECT_EQ(handle->currentPort, static_cast<WyIO*>(&handle->filePort));
    EXPECT_EQ(handle->posPrinter.GetIO(), handle->currentPort);
    EXPECT_EQ(handle->labelPrinter.GetIO(), handle->currentPort);
    EXPECT_EQ(handle->posPrinter.writeTimeoutMs, 10000);
    EXPECT_EQ(handle->labelPrinter.longTimeoutMs, 600000);
    WyPort_Close(h);
}

// A pointer to a local int was never registered, so it must be treated exactly like null. Write
// gives -1 and both setters give 0. The calls that return nothing must simply return.
TEST(PrinterHandleTest, NullAndUnregisteredHandlesGiveTheFailureValues) {
    int notAHandle = 0;
    for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(&notAHandle)}) {
        EXPECT_EQ(WyPort_Write(h, "a", 1, 10), -1);
        EXPECT_EQ(WyPort_SetReadCallback(h, &Monitor::OnRead, nullptr), 0);
        EXPECT_EQ(WyPort_SetClosedCallback(h, &Monitor::OnClosed, nullptr), 0);
        WyPort_EndJob(h);
        WyPort_Close(h);
        WyPort_SetBleLinkParameters(h, 1, 160, 3000, 1);
    }
}

// The first close unregisters the handle, so the second close finds nothing to close. The port's
// Close and the closed callback each run exactly once.
TEST(PrinterHandleTest, CloseTwiceClosesAndDestroysOnce) {
    ScriptedIO port;
    Monitor monitor;
    void* h = OpenScripted(port);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WyPort_SetClosedCallback(h, &Monitor::OnClosed, &monitor), 1);
    WyPort_Close(h);
    EXPECT_EQ(RegisteredCount(), 0);
    WyPort_Close(h);
    EXPECT_EQ(port.closeCount, 1);
    EXPECT_EQ(monitor.closedCalls, 1);
}

namespace {

// Filled in by CloseFromCallback so that the test can see how often the callback ran and whether
// the registry could be reached from another thread during it.
struct NestedCloser {
    void* handle = nullptr;
    int calls = 0;
    bool registryFreeDuringCallback = false;
};

void CloseFromCallback(void* user) {
    auto* n = static_cast<NestedCloser*>(user);
    ++n->calls;
    // The registry lock must not be held while the callback runs: another thread can
    // take it at once.
    auto other = std::async(std::launch::async, [] { return RegisteredCount(); });
    // The async RegisteredCount needs the registry lock. If the closing thread still held it,
    // wait_for would time out after 5 seconds and the flag would be false.
    n->registryFreeDuringCallback =
        other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Closes the handle again from inside its own closed callback. The test expects this to add
    // neither a second port close nor a second callback.
    WyPort_Close(n->handle);
}

}  // namespace

TEST(PrinterHandleTest, NestedCloseFromTheClosedCallbackClosesOnce) {
    ScriptedIO port;
    NestedCloser nested;
    nested.handle = OpenScripted(port);
    ASSERT_NE(nested.handle, nullptr);
    WyPort_SetClosedCallback(nested.handle, &CloseFromCallback, &nested);
    WyPort_Close(nested.handle);
    EXPECT_EQ(nested.calls, 1);
    EXPECT_EQ(port.closeCount, 1);
    EXPECT_TRUE(nested.registryFreeDuringCallback);
    EXPECT_EQ(RegisteredCount(), 0);
}

// CloseAndNotify stands in for the transport closing itself and firing the callback. After that,
// writes fail with -1. The later WyPort_Close still unregisters the handle but must not report the
// close a second time.
TEST(PrinterHandleTest, CloseAfterTheTransportClosedCallsNoSecondCallback) {
    ScriptedIO port;
    Monitor monitor;
    void* h = OpenScripted(port);
    WyPort_SetClosedCallback(h, &Monitor::OnClosed, &monitor);
    port.CloseAndNotify();  // what the closing thread does after a transport error
    EXPECT_EQ(monitor.closedCalls, 1);
    EXPECT_EQ(WyPort_Write(h, "a", 1, 10), -1);
    WyPort_Close(h);
    EXPECT_EQ(monitor.closedCalls, 1);
    EXPECT_EQ(RegisteredCount(), 0);
}

// Acquire takes a reference for a call in flight. Two closes then drop only the registry's own
// reference, so the handle stays registered with a closed port. The final Release returns true
// because it is the release that destroys the handle.
TEST(PrinterHandleTest, SecondCloseNeverDropsAReferenceItDoesNotOwn) {
    ScriptedIO port;
    void* h = OpenScripted(port);
    WyHandleRegistry& registry = WyHandleRegistry::Instance();
    // A call running on another thread holds a reference throughout.
    ASSERT_NE(registry.Acquire(h), nullptr);
    WyPort_Close(h);
    WyPort_Close(h);
    ASSERT_EQ(RegisteredCount(), 1) << "the running call's handle was destroyed under it";
    EXPECT_EQ(WyPort_Write(h, "a", 1, 10), -1) << "the handle is still valid, its port closed";
    EXPECT_TRUE(registry.Release(h)) << "the running call's release destroys it";
    EXPECT_EQ(RegisteredCount(), 0);
}

// The registry holds at most 100 handles. The 101st open fails, whether it is a file or a scripted
// port, and the scripted port is closed once by the refusal. Closing one handle frees a slot, so
// the previously refused path then opens.
TEST(PrinterHandleTest, RegistryHoldsAHundredHandles) {
    TempDir dir;
    std::vector<void*> handles;
    for (int i = 0; i < 100; ++i) {
        void* h = WyPort_OpenFile(dir.File("h" + std::to_string(i)).c_str());
        ASSERT_NE(h, nullptr) << i;
        handles.push_back(h);
    }
    const std::string refused = dir.File("refused");
    EXPECT_EQ(WyPort_OpenFile(refused.c_str()), nullptr);
    EXPECT_EQ(RegisteredCount(), 100);

    ScriptedIO port;
    EXPECT_EQ(OpenScripted(port), nullptr);
    EXPECT_EQ(port.closeCount, 1) << "the refused handle's port is closed again";

    WyPort_Close(handles.back());
    handles.pop_back();
    void* again = WyPort_OpenFile(refused.c_str());
    EXPECT_NE(again, nullptr);
    handles.push_back(again);
    for (void* h : handles) WyPort_Close(h);
    EXPECT_EQ(RegisteredCount(), 0);
}

// Setting the closed callback a second time replaces both the function and its user pointer, so
// only second sees the close. Reading through the port passes the bytes to the read callback.
TEST(PrinterHandleTest, CallbackSettersReplaceThePair) {
    ScriptedIO port;
    void* h = OpenScripted(port);
    Monitor first;
    Monitor second;
    EXPECT_EQ(WyPort_SetClosedCallback(h, &Monitor::OnClosed, &first), 1);
    EXPECT_EQ(WyPort_SetClosedCallback(h, &Monitor::OnClosed, &second), 1);
    EXPECT_EQ(WyPort_SetReadCallback(h, &Monitor::OnRead, &second), 1);
    port.QueueRead("hi");
    char buf[2];
    EXPECT_EQ(port.Read(buf, 2, 10), 2);
    EXPECT_EQ(second.read, "hi");
    WyPort_Close(h);
    EXPECT_EQ(first.closedCalls, 0);
    EXPECT_EQ(second.closedCalls, 1);
}

// writeResults {3} makes the scripted port accept 3 of the 6 bytes. WyPort_Write returns that 3
// and makes only one transport write. Null data and a negative length fail with -1 before the
// transport is reached. A port that reports itself not open also gives -1.
TEST(PrinterHandleTest, WriteReturnsShortCountsUnchangedAndFailsOnClosedPorts) {
    ScriptedIO port;
    Monitor monitor;
    void* h = OpenScripted(port);
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);
    port.writeResults = {3};
    EXPECT_EQ(WyPort_Write(h, "abcdef", 6, 10), 3);
    EXPECT_EQ(monitor.written, "abc");
    EXPECT_EQ(port.writes.size(), 1u) << "nothing is retried";
    EXPECT_EQ(WyPort_Write(h, nullptr, 5, 10), -1);
    EXPECT_EQ(WyPort_Write(h, "abc", -3, 10), -1) << "a negative length";
    EXPECT_EQ(port.writes.size(), 1u) << "nothing reaches the transport";
    port.open = false;
    EXPECT_EQ(WyPort_Write(h, "a", 1, 10), -1);
    port.open = true;
    WyPort_Close(h);
}

// Two EndJob calls give two Flush calls and write no bytes.
TEST(PrinterHandleTest, EndJobOnlyFlushesTheCurrentPort) {
    struct FlushCounter : ScriptedIO {
        int flushes = 0;
        int Flush() override { return ++flushes; }
    } port;
    void* h = OpenScripted(port);
    WyPort_EndJob(h);
    WyPort_EndJob(h);
    EXPECT_EQ(port.flushes, 2);
    EXPECT_TRUE(port.written.empty());
    WyPort_Close(h);
}

// On a file handle the BLE parameters change nothing that can be seen: the following write still
// goes through, and the file holds only "a".
TEST(PrinterHandleTest, BleLinkParametersOnAnotherPortDoNothing) {
    TempDir dir;
    void* h = WyPort_OpenFile(dir.File("x.bin").c_str());
    WyPort_SetBleLinkParameters(h, 1, 160, 3000, 1);
    EXPECT_EQ(WyPort_Write(h, "a", 1, 10), 1);
    WyPort_Close(h);
    EXPECT_EQ(ReadFile(dir.File("x.bin")), "a");
}

TEST(PrinterHandleTest, BluetoothOpensReturnNull) {
    // 18 bytes hold a 17-character address plus its terminator.
    char remote[18] = {0};
    EXPECT_EQ(WyPort_OpenBtSpp("00:11:22:33:44:55"), nullptr);
    EXPECT_EQ(WyPort_ListenBtSpp(100, remote), nullptr);
    EXPECT_EQ(WyPort_OpenBle("00:11:22:33:44:55"), nullptr);
    EXPECT_EQ(RegisteredCount(), 0);
}

// Two paths alternate over 200 opens. Each new handle value must differ from all earlier ones,
// including the closed one. Writes through the stale value give -1. Each file then holds only
// "ok", which shows none of the stale bytes reached a newer handle.
TEST(PrinterHandleTest, AClosedHandleStaysInvalidWhileOtherPortsOpenAndClose) {
    TempDir dir;
    void* stale = WyPort_OpenFile(dir.File("first.bin").c_str());
    ASSERT_NE(stale, nullptr);
    WyPort_Close(stale);
    std::set<void*> values = {stale};
    for (int i = 0; i < 200; ++i) {
        const std::string path = dir.File("next" + std::to_string(i % 2) + ".bin");
        void* h = WyPort_OpenFile(path.c_str());
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(values.insert(h).second) << "handle value handed out again at open " << i;
        EXPECT_EQ(WyPort_Write(stale, "STALE", 5, 100), -1);
        EXPECT_EQ(WyPort_Write(h, "ok", 2, 100), 2);
        WyPort_Close(h);
        EXPECT_EQ(ReadFile(path), "ok") << "nothing of the stale handle's reached it";
    }
    EXPECT_EQ(RegisteredCount(), 0);
}
