/*
 * Implements the fixed-length and direct write patterns for printer commands; each makes one write
 * through the held port and reports success only when every byte left.
 */
#include "wyprinterbase.h"

WyPrinter::~WyPrinter() = default;

bool WyPrinter::SendFixed(const void* bytes, int length) {
    if (!io || !io->IsOpened() || !io->IsWritable()) return false;
    const char* data = static_cast<const char*>(bytes);
    int n = io->WriteOnce(data, length, writeTimeoutMs);
    // The monitor gets the count WriteOnce reported, not the requested length.
    io->NotifyWrite(data, n);
    return n == length;
}

bool WyPrinter::SendDirect(const void* data, int length, int timeoutMs) {
    if (length < 0) return false;
    int n = io ? io->Write(static_cast<const char*>(data), length, timeoutMs) : WyIOResultFailed;
    return n == length;
}
