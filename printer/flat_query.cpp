// The flat query functions: status, buffer empty and ticket result.
#include "wyhandle.h"
#include "wyprinter.h"

namespace {
const char kBufferEmptyRequest[3] = {0x1D, 0x72, 0x01};
}

extern "C" {

WY_API int WyPos_QueryPrinterStatus(void* handle, int timeoutMs) {
    return WyWithHandle(handle, static_cast<int>(WyIOResultFailed), [&](WyPrinterHandle& h) {
        return h.posPrinter.QueryPrinterStatus(timeoutMs);
    });
}

WY_API int WyPos_QueryPrinterBufferEmpty(void* handle, int timeoutMs) {
    return WyWithHandle(handle, static_cast<int>(WyIOResultFailed), [&](WyPrinterHandle& h) {
        WyIO* io = h.posPrinter.GetIO();
        if (!io) return static_cast<int>(WyIOResultFailed);
        // Any reply byte, whatever its value, says the buffer is empty.
        int r = io->QueryByte(kBufferEmptyRequest, sizeof kBufferEmptyRequest, timeoutMs);
        return r >= 0 ? 0 : r;
    });
}

WY_API int WyPos_QueryPrintResult(void* handle, int timeoutMs) {
    return WyWithHandle(handle, static_cast<int>(WyIOResultFailed), [&](WyPrinterHandle& h) {
        // Counted before the request goes out, whatever the result; wraps instead of
        // overflowing.
        std::uint32_t index = static_cast<std::uint32_t>(h.settings.ticketIndex) + 1u;
        h.settings.ticketIndex = static_cast<std::int32_t>(index);
        int id = static_cast<int>(index % 10u);
        return h.posPrinter.QueryPrintResult(id, timeoutMs);
    });
}

}  // extern "C"
