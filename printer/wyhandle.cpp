/*
 * Owns the printer handle records and the table that maps caller handle values to them. A record's
 * storage comes from calloc and is built with placement new, so Create and Destroy must be used as
 * a pair. Each slot holds the record, a reference count, whether the registration's own reference
 * is still held, and the serial value given to callers, and it changes only under the registry
 * mutex. Calls hold a reference between Acquire and Release, closes use AcquireForClose and
 * ReleaseForClose, and a record whose count reaches zero is destroyed after the lock is released.
 */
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
    // Destroy releases this storage with free, so a record built here must never be deleted.
    void* storage = std::calloc(1, sizeof(WyPrinterHandle));
    if (!storage) return nullptr;
    try {
        return new (storage) WyPrinterHandle;
    } catch (...) {
        std::free(storage);
        // A constructor that throws has already unwound its members, so only the raw storage is
        // freed before the exception goes on.
        throw;
    }
}

void WyPrinterHandle::Destroy(WyPrinterHandle* handle) {
    if (!handle) return;
    handle->~WyPrinterHandle();
    std::free(handle);
}

// ---------------------------------------------------------------------------------------

WyHandleRegistry& WyHandleRegistry::Instance() {
    static WyHandleRegistry* const registry = new WyHandleRegistry;
    return *registry;
}

WyHandleRegistry::WyHandleRegistry()
    : slots(static_cast<Slot*>(std::calloc(100, sizeof(Slot)))), capacity(100) {}

// Takes no lock itself; every caller already holds mutex.
int WyHandleRegistry::Find(void* handle) const {
    if (!handle || !slots) return -1;
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
    for (int i = 0; i < capacity; ++i)
        if (slots[i].handle && slots[i].value == value) return i;
    return -1;
}

void* WyHandleRegistry::Add(WyPrinterHandle* h) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!slots || !h) return nullptr;
    for (int i = 0; i < capacity; ++i) {
        if (slots[i].handle == nullptr) {
            // The registration holds the first reference; serials start at 1 and only grow, so no
            // slot's value is ever 0.
            slots[i] = Slot{h, 1, true, ++lastValue};
            return reinterpret_cast<void*>(slots[i].value);
        }
    }
    return nullptr;
}

WyPrinterHandle* WyHandleRegistry::Acquire(void* handle) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = Find(handle);
    // Once a close has dropped the registration, new calls are refused even while the record still
    // lives.
    if (slot < 0 || !slots[slot].registrationHeld) return nullptr;
    ++slots[slot].refCount;
    return slots[slot].handle;
}

WyPrinterHandle* WyHandleRegistry::AcquireForClose(void* handle) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = Find(handle);
    if (slot < 0) return nullptr;
    ++slots[slot].refCount;
    return slots[slot].handle;
}

WyPrinterHandle* WyHandleRegistry::Lookup(void* handle) {
    std::lock_guard<std::mutex> lock(mutex);
    int slot = Find(handle);
    return slot < 0 ? nullptr : slots[slot].handle;
}

WyPrinterHandle* WyHandleRegistry::DropLocked(int slot, int references) {
    Slot& s = slots[slot];
    for (int i = 0; i < references && s.refCount != 0; ++i) --s.refCount;
    if (s.refCount != 0) return nullptr;
    // The destruction waits for the port's threads, which may be running a callback that
    // waits for this very thread: while they live the last of them takes the reference and
    // releases it once it has ended, so no destruction ever waits for a callback.
    if (s.handle->currentPort &&
        s.handle->currentPort->HoldUntilThreadsEnd(
            WyRelease{&WyHandleRegistry::ReleaseHeld, reinterpret_cast<void*>(s.value)})) {
        // Restored to 1 for the held release: ReleaseHeld later comes back through Release into
        // this function, which then clears the slot.
        s.refCount = 1;
        return nullptr;
    }
    WyPrinterHandle* h = s.handle;
    // Zeroing value too keeps Find from matching a stale caller value to this slot.
    s = Slot{nullptr, 0, false, 0};
    return h;
}

void WyHandleRegistry::ReleaseHeld(void* handle) { Instance().Release(handle); }

// Destruction runs without the lock: the ports' destructors call the system (a socket's
// clean-up, a device's close), which must not hold up the calls on other handles.
bool WyHandleRegistry::Destroy(WyPrinterHandle* h) {
    if (!h) return false;
    WyPrinterHandle::Destroy(h);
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
        // Example: after open the count is 1 and AcquireForClose makes it 2, so dropping both
        // destroys; with another call inside (3), the count stops at 1 and that call's Release
        // destroys.
        int references = 1;
        if (slots[slot].registrationHeld) {
            slots[slot].registrationHeld = false;
            references = 2;
        }
        last = DropLocked(slot, references);
    }
    return Destroy(last);
}

int WyHandleRegistry::RegisteredCount() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!slots) return 0;
    int n = 0;
    // Also counts records kept alive after a close, not only those that still accept calls.
    for (int i = 0; i < capacity; ++i)
        if (slots[i].handle) ++n;
    return n;
}
