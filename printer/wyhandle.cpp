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
      capacity(100) {}

WyHandleRegistry::~WyHandleRegistry() {
    std::lock_guard<std::mutex> lock(mutex);
    std::free(handles);
    std::free(refCounts);
    std::free(registrationHeld);
    handles = nullptr;
    refCounts = nullptr;
    registrationHeld = nullptr;
}

int WyHandleRegistry::Find(WyPrinterHandle* h) const {
    if (!h || !handles || !refCounts || !registrationHeld) return -1;
    for (int i = 0; i < capacity; ++i)
        if (handles[i] == h) return i;
    return -1;
}

bool WyHandleRegistry::Add(WyPrinterHandle* h) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!handles || !refCounts || !registrationHeld || !h) return false;
    for (int i = 0; i < capacity; ++i) {
        if (handles[i] == nullptr) {
            handles[i] = h;
            refCounts[i] = 1;
            registrationHeld[i] = true;
            return true;
        }
    }
    return false;
}

bool WyHandleRegistry::Acquire(WyPrinterHandle* h) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = Find(h);
    if (slot < 0) return false;
    ++refCounts[slot];
    return true;
}

// Drops up to references counts of the slot; destroys the handle, under the lock, when
// the count reaches 0. Returns whether it destroyed the handle.
bool WyHandleRegistry::DropLocked(int slot, int references) {
    for (int i = 0; i < references && refCounts[slot] != 0; ++i) --refCounts[slot];
    if (refCounts[slot] != 0) return false;
    WyPrinterHandle* h = handles[slot];
    handles[slot] = nullptr;
    registrationHeld[slot] = false;
    WyPrinterHandle::Destroy(h);
    return true;
}

bool WyHandleRegistry::Release(WyPrinterHandle* h) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = Find(h);
    if (slot < 0) return false;
    return DropLocked(slot, 1);
}

bool WyHandleRegistry::ReleaseForClose(WyPrinterHandle* h) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = Find(h);
    if (slot < 0) return false;
    int references = 1;
    if (registrationHeld[slot]) {
        registrationHeld[slot] = false;
        references = 2;
    }
    return DropLocked(slot, references);
}

int WyHandleRegistry::RegisteredCount() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!handles) return 0;
    int n = 0;
    for (int i = 0; i < capacity; ++i)
        if (handles[i]) ++n;
    return n;
}
