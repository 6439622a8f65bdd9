// The flat query functions: status, buffer empty and ticket result.
#include "wyhandle.h"
#include "wyprinter.h"

namespace {
const char kBufferEmptyRequest[3] = {0x1D, 0x72, 0x01};
}

extern "C" {

WY_API int WyPos_QueryPrinterStatus(void* handle, int timeoutMs) {
    return WyWithHandle(handle, static_cast<int>(WyIOResultFailed), [&](WyPrinterHandle& h) {
        std::lock_guard<std::mutex> oneQuery(h.queryMutex);
        return h.posPrinter.QueryPrinterStatus(timeoutMs);
    });
}

WY_API int WyPos_QueryPrinterBufferEmpty(void* handle, int timeoutMs) {
    return WyWithHandle(handle, static_cast<int>(WyIOResultFailed), [&](WyPrinterHandle& h) {
        std::lock_guard<std::mutex> oneQuery(h.queryMutex);
        WyIO* io = h.posPrinter.GetIO();
        if (!io) return static_cast<int>(WyIOResultFailed);
        // Any reply byte, whatever its value, says the buffer is empty.
        int r = io->QueryByte(kBufferEmptyRequest, sizeof kBufferEmptyRequest, timeoutMs);
        return r >= 0 ? 0 : r;
    });
}

WY_API int WyPos_QueryPrintResult(void* handle, int timeoutMs) {
    return WyWithHandle(handle, static_cast<int>(WyIOResultFailed), [&](WyPrinterHandle& h) {
        // Counted before the request goes out, whatever the result, so that the ids go
        // out in order; wraps instead of overflowing.
        std::lock_guard<std::mutex> oneQuery(h.queryMutex);
        std::uint32_t index = static_cast<std::uint32_t>(h.settings.ticketIndex.fetch_add(1)) + 1u;
        int id = static_cast<int>(index % 10u);
        return h.posPrinter.QueryPrintResult(id, timeoutMs);
    });
}

}  // extern "C"
