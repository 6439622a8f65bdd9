// The record behind the opaque printer handle, and the registry that decides which
// handles are valid and keeps them alive while a call runs.
#ifndef WY_HANDLE_H
#define WY_HANDLE_H

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>

#include "win/wyasyncfileio_win.h"
#include "win/wybluetoothio_win.h"
#include "win/wyprnio_win.h"
#include "win/wysocketio_win.h"
#include "win/wyusbvidpidio_win.h"
#include "wyfileio.h"
#include "wylabelprinter.h"
#include "wyposprinter.h"

// What the setter functions last sent; page layout reads part of it. Calls on one handle
// may run on several threads at once, so every field is atomic.
struct WyPrinterSettings {
    std::atomic<std::int32_t> ticketIndex{0};
    std::atomic<std::int32_t> textBaselineOffset{3};
    std::atomic<std::int32_t> lineSpacing{32};
    std::atomic<std::int32_t> charWidthScale{0};
    std::atomic<std::int32_t> charHeightScale{0};
    std::atomic<std::int32_t> charRightSpacing{0};
    std::atomic<std::int32_t> cjkLeftSpacing{0};
    std::atomic<std::int32_t> cjkRightSpacing{0};
    std::atomic<std::int32_t> singleByteCellWidth{12};
    std::atomic<std::int32_t> singleByteCellHeight{24};
    std::atomic<std::int32_t> doubleByteCellWidth{24};
    std::atomic<std::int32_t> doubleByteCellHeight{24};
    std::atomic<std::int32_t> barcodeModuleWidth{2};
    std::atomic<std::int32_t> barcodeHeight{60};
    std::atomic<std::int32_t> hriPosition{2};
    std::atomic<std::int32_t> hriFont{0};
    std::atomic<std::int32_t> pageAreaX{0};
    std::atomic<std::int32_t> pageAreaY{0};
    std::atomic<std::int32_t> pageAreaWidth{0};
    std::atomic<std::int32_t> pageAreaHeight{0};
    std::atomic<std::int32_t> pageDirection{0};
};

struct WyPrinterHandle {
    WyPrinterHandle();
    ~WyPrinterHandle();
    WyPrinterHandle(const WyPrinterHandle&) = delete;
    WyPrinterHandle& operator=(const WyPrinterHandle&) = delete;

    WyMemoryIO memoryPort;
    WyFileIO filePort;
    WyComIO_win comPort;
    WyUsbIO_win usbPort;
    WyLptIO_win lptPort;
    WyPrnIO_win prnPort;
    WyTcpClientIO_win tcpPort;
    WyUdpClientIO_win udpPort;
    WyUsbBaseOnVidPidIO_win usbVidPidPort;
    WyBtSppBaseIO_win btSppPort;
    WyBtSppServerSocket_win btSppServer;
    WyBleBaseIO_win blePort;
    WyIO* currentPort = nullptr;  // the member that was opened; not owned
    WyPosPrinter posPrinter;
    WyLabelPrinter labelPrinter;
    WyPrinterSettings settings;
    // One query at a time: each empties the receive ring and takes its reply from it.
    std::mutex queryMutex;

    // Closes whichever port members are open (the failure path of an open that threw,
    // where the member that was opened is not known).
    void CloseEveryPort();

    // A new handle in zero-filled storage, or null when memory runs out.
    static WyPrinterHandle* Create();
    static void Destroy(WyPrinterHandle* handle);
};

// The handle values given to callers are serial numbers, not addresses: the memory of a
// destroyed handle comes back for the next one, and a caller's stale value must not
// reach it. No value is handed out twice in the life of the process.
//
// The one registry lives until the process ends and is never destroyed: the process may
// exit while other threads are inside flat calls or callbacks, and they go on using it
// (exit closes and destroys no handle).
class WyHandleRegistry {
public:
    WyHandleRegistry();
    ~WyHandleRegistry() = delete;
    WyHandleRegistry(const WyHandleRegistry&) = delete;
    WyHandleRegistry& operator=(const WyHandleRegistry&) = delete;

    static WyHandleRegistry& Instance();

    // Registers h with one reference and returns its handle value; null when full.
    void* Add(WyPrinterHandle* h);
    // Takes a reference on a registered handle that no close has released; null for any
    // other value.
    WyPrinterHandle* Acquire(void* handle);
    // Takes a reference for a close: also on a handle that a close has released already,
    // as long as the record is still there (a callback that closed it may still be running,
    // and this close waits for it).
    WyPrinterHandle* AcquireForClose(void* handle);
    // Drops a reference; true when it was the last (the handle is then destroyed).
    bool Release(void* handle);
    // The close's pair of releases in one step: the caller's reference, and the
    // registration's reference unless an earlier close already dropped it. A close never
    // drops a reference that another caller still holds.
    bool ReleaseForClose(void* handle);
    // The record behind a registered handle, without a reference.
    WyPrinterHandle* Lookup(void* handle);

    int RegisteredCount();

private:
    int Find(void* handle) const;
    // Drops up to references counts of the slot; when the count reaches 0 and the port's
    // threads have ended, the slot is cleared and the handle returned for destruction, else
    // null. While they live, the last of them holds the last reference.
    WyPrinterHandle* DropLocked(int slot, int references);
    static bool Destroy(WyPrinterHandle* h);
    static void ReleaseHeld(void* handle);

    // A free slot has no handle.
    struct Slot {
        WyPrinterHandle* handle;
        std::int32_t refCount;
        bool registrationHeld;
        std::uintptr_t value;
    };

    Slot* slots;
    std::uintptr_t lastValue = 0;
    std::int32_t capacity;
    std::mutex mutex;
};

// Runs body(handle) while holding a reference on a registered handle; failure for a null
// or unregistered handle. Nothing thrown inside crosses the flat function boundary.
template <typename R, typename F>
R WyWithHandle(void* handle, R failure, F&& body) {
    WyHandleRegistry& registry = WyHandleRegistry::Instance();
    WyPrinterHandle* h = handle ? registry.Acquire(handle) : nullptr;
    if (!h) return failure;
    R result = failure;
    try {
        result = body(*h);
    } catch (const std::exception&) {
        result = failure;
    }
    registry.Release(handle);
    return result;
}

// The common shape of every open function: open(handle) opens one member and returns its
// WyIO part, or null when the open failed.
template <typename F>
void* WyOpenHandle(F&& open) {
    WyPrinterHandle* h = nullptr;
    try {
        h = WyPrinterHandle::Create();
        if (!h) return nullptr;
        WyIO* port = open(*h);
        if (!port) {
            WyPrinterHandle::Destroy(h);
            return nullptr;
        }
        h->currentPort = port;
        // The printers get their port before the handle becomes visible to other threads.
        h->posPrinter.SetIO(port);
        h->labelPrinter.SetIO(port);
        void* handle = WyHandleRegistry::Instance().Add(h);
        if (!handle) {
            port->CloseAndNotify();
            WyPrinterHandle::Destroy(h);
            return nullptr;
        }
        return handle;
    } catch (const std::exception&) {
        // An open that threw (a reader thread that could not start) may have obtained its
        // transport handle already: no port destructor closes.
        if (h) {
            h->CloseEveryPort();
            WyPrinterHandle::Destroy(h);
        }
        return nullptr;
    }
}

#endif
