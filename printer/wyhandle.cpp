#include "wyhandle.h"

#include <cstdlib>
#include <new>

WyPrinterHandle::WyPrinterHandle() {
    posPrinter.SetIO(nullptr);
    labelPrinter.SetIO(nullptr);
    posPrinter.writeTimeoutMs = labelPrinter.writeTimeoutMs = 10000;
    posPrinter.longTimeoutMs = labelPrinter.longTimeoutMs = 600000;
}

WyPrinterHandle::~WyPrinterHandle() = default;

void WyPrinterHandle::CloseEveryPort() {
    WyIO* ports[] = {&memoryPort, &filePort, &comPort,       &usbPort,   &lptPort, &prnPort,
                     &tcpPort,    &udpPort,  &usbVidPidPort, &btSppPort, &blePort};
    for (WyIO* port : ports) port->CloseAndNotify();
}

WyPrinterHandle* WyPrinterHandle::Create() {
    void* storage = std::calloc(1, sizeof(WyPrinterHandle));
    if (!storage) return nullptr;
    try {
        return new (storage) WyPrinterHandle;
    } catch (...) {
        std::free(storage);
        throw;
    }
}

void WyPrinterHandle::Destroy(WyPrinterHandle* handle) {
    if (!handle) return;
    handle->~WyPrinterHandle();
    std::free(handle);
}

// ---------------------------------------------------------------------------------------

namespace {
WyHandleRegistry registryInstance;
}

WyHandleRegistry& WyHandleRegistry::Instance() { return registryInstance; }

WyHandleRegistry::WyHandleRegistry()
    : handles(static_cast<WyPrinterHandle**>(std::calloc(100, sizeof(WyPrinterHandle*)))),
      refCounts(static_cast<std::int32_t*>(std::calloc(100, sizeof(std::int32_t)))),
      registrationHeld(static_cast<bool*>(std::calloc(100, sizeof(bool)))),
      values(static_cast<std::uintptr_t*>(std::calloc(100, sizeof(std::uintptr_t)))),
      capacity(100) {}

WyHandleRegistry::~WyHandleRegistry() {
    std::lock_guard<std::mutex> lock(mutex);
    std::free(handles);
    std::free(refCounts);
    std::free(registrationHeld);
    std::free(values);
    handles = nullptr;
    refCounts = nullptr;
    registrationHeld = nullptr;
    values = nullptr;
}

int WyHandleRegistry::Find(void* handle) const {
    if (!handle || !handles || !refCounts || !registrationHeld || !values) return -1;
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
    for (int i = 0; i < capacity; ++i)
        if (handles[i] && values[i] == value) return i;
    return -1;
}

void* WyHandleRegistry::Add(WyPrinterHandle* h) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!handles || !refCounts || !registrationHeld || !values || !h) return nullptr;
    for (int i = 0; i < capacity; ++i) {
        if (handles[i] == nullptr) {
            handles[i] = h;
            refCounts[i] = 1;
            registrationHeld[i] = true;
            values[i] = ++lastValue;
            return reinterpret_cast<void*>(values[i]);
        }
    }
    return nullptr;
}

WyPrinterHandle* WyHandleRegistry::Acquire(void* handle) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = Find(handle);
    if (slot < 0) return nullptr;
    ++refCounts[slot];
    return handles[slot];
}

WyPrinterHandle* WyHandleRegistry::Lookup(void* handle) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = Find(handle);
    return slot < 0 ? nullptr : handles[slot];
}

WyPrinterHandle* WyHandleRegistry::DropLocked(int slot, int references) {
    for (int i = 0; i < references && refCounts[slot] != 0; ++i) --refCounts[slot];
    if (refCounts[slot] != 0) return nullptr;
    WyPrinterHandle* h = handles[slot];
    handles[slot] = nullptr;
    registrationHeld[slot] = false;
    values[slot] = 0;
    return h;
}

// Destruction waits for the port's reader and closing threads, so it runs without the
// lock (they may be calling flat functions), and never on one of those threads (it
// would wait for itself): there it runs once the thread has left its port.
bool WyHandleRegistry::Destroy(WyPrinterHandle* h) {
    if (!h) return false;
    WyThreadIO::RunOffPortThreads([h] { WyPrinterHandle::Destroy(h); });
    return true;
}

bool WyHandleRegistry::Release(void* handle) {
    WyPrinterHandle* last = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        int slot = Find(handle);
        if (slot < 0) return false;
        last = DropLocked(slot, 1);
    }
    return Destroy(last);
}

bool WyHandleRegistry::ReleaseForClose(void* handle) {
    WyPrinterHandle* last = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        int slot = Find(handle);
        if (slot < 0) return false;
        int references = 1;
        if (registrationHeld[slot]) {
            registrationHeld[slot] = false;
            references = 2;
        }
        last = DropLocked(slot, references);
    }
    return Destroy(last);
}

int WyHandleRegistry::RegisteredCount() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!handles) return 0;
    int n = 0;
    for (int i = 0; i < capacity; ++i)
        if (handles[i]) ++n;
    return n;
}
