// Flat functions on the port of an open handle.
#include "wyhandle.h"
#include "wyprinter.h"

extern "C" {

WY_API void* WyPort_OpenFile(const char* path) {
    return WyOpenHandle([&](WyPrinterHandle& h) -> WyIO* {
        return h.filePort.OpenWrite(path) ? static_cast<WyIO*>(&h.filePort) : nullptr;
    });
}

WY_API void WyPort_Close(void* handle) {
    WyHandleRegistry& registry = WyHandleRegistry::Instance();
    WyPrinterHandle* h = handle ? registry.AcquireForClose(handle) : nullptr;
    if (!h) return;
    // No lock is held here: the closed callback may close this handle again, and that
    // nested close finds the close in progress and only drops its references.
    h->currentPort->CloseAndNotify();
    registry.ReleaseForClose(handle);
}

WY_API void WyPort_EndJob(void* handle) {
    WyWithHandle(handle, 0, [](WyPrinterHandle& h) {
        h.currentPort->Flush();
        return 0;
    });
}

WY_API int WyPort_Write(void* handle, const void* data, int length, int timeoutMs) {
    return WyWithHandle(handle, static_cast<int>(WyIOResultFailed), [&](WyPrinterHandle& h) {
        if (length < 0 || (!data && length != 0)) return static_cast<int>(WyIOResultFailed);
        return h.currentPort->Write(static_cast<const char*>(data), length, timeoutMs);
    });
}

WY_API int WyPort_SetReadCallback(void* handle, WyReadCallback callback, void* user) {
    return WyWithHandle(handle, 0, [&](WyPrinterHandle& h) {
        h.currentPort->SetReadCallback(callback, user);
        return 1;
    });
}

WY_API int WyPort_SetClosedCallback(void* handle, WyClosedCallback callback, void* user) {
    return WyWithHandle(handle, 0, [&](WyPrinterHandle& h) {
        h.currentPort->SetClosedCallback(callback, user);
        return 1;
    });
}

}  // extern "C"
