// The printer command classes' common base and the two write patterns every command uses.
#ifndef WY_PRINTERBASE_H
#define WY_PRINTERBASE_H

#include <cstdlib>

#include "wyio.h"

class WyPrinter : public WyIOHolder {
public:
    ~WyPrinter() override;

    // Fixed-length pattern: the port must be open and writable; one WriteOnce with the
    // write time-out; the write monitor sees what left; true when every byte left.
    bool SendFixed(const void* bytes, int length);

    // Variable-length pattern: one heap buffer of exactly length bytes, filled by fill
    // (called with the buffer), one monitored Write with timeoutMs; true when every byte
    // left. A negative length or a failed allocation sends nothing.
    template <typename Fill>
    bool SendVariable(int length, int timeoutMs, Fill fill) {
        if (length < 0) return false;
        unsigned char* buffer = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
        if (!buffer) return false;
        fill(buffer);
        int n = io ? io->Write(reinterpret_cast<const char*>(buffer), length, timeoutMs)
                   : WyIOResultFailed;
        std::free(buffer);
        return n == length;
    }

    // The caller's bytes written as they are, with one monitored Write.
    bool SendDirect(const void* data, int length, int timeoutMs);

    int writeTimeoutMs = 10000;
    int longTimeoutMs = 600000;
};

#endif
