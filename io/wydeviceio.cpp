/*
 * Portable serial and USB-by-id bases. Their device opens answer false. The text forms of Open
 * still turn the name into arguments and call the virtual device open, so a platform subclass that
 * overrides it receives the parsed values.
 */
#include "wydeviceio.h"

#include <cstdlib>
#include <cstring>

bool WyComIO::OpenA(const char* name, int baud, int dataBits, int parity, int stopBits,
                    int flowControl) {
    return Open(name, baud, dataBits, parity, stopBits, flowControl);
}

bool WyComIO::OpenW(const wchar_t* name, int baud, int dataBits, int parity, int stopBits,
                    int flowControl) {
    return WyWithNarrow(name, [&](const char* n) {
        return Open(n, baud, dataBits, parity, stopBits, flowControl);
    });
}

bool WyComIO::Open(const char*, int, int, int, int, int) { return false; }
bool WyComIO::SetBaudRate(int) { return false; }
bool WyComIO::Reserved4(int) { return false; }
// A bare name opens at 9600 baud with 8 data bits and zero for parity, stop bits and flow control.
bool WyComIO::Open(const char* name) { return Open(name, 9600, 8, 0, 0, 0); }

bool WyUsbBaseOnVidPidIO::OpenByVidPid(int, int) { return false; }
bool WyUsbBaseOnVidPidIO::Reserved1(int, int, int) { return true; }

bool WyUsbBaseOnVidPidIO::Open(const char* text) {
    // "VID:0x%04X,PID:0x%04X": the two numbers stand at positions 4-9 and 15-20.
    if (!text || std::strlen(text) != 21) return false;
    char vid[7] = {0};
    char pid[7] = {0};
    // For "VID:0x1A2B,PID:0x3C4D" the slices are "0x1A2B" and "0x3C4D"; strtol in base 16 accepts
    // the 0x prefix.
    std::memcpy(vid, text + 4, 6);
    std::memcpy(pid, text + 15, 6);
    return OpenByVidPid(static_cast<int>(std::strtol(vid, nullptr, 16)),
                        static_cast<int>(std::strtol(pid, nullptr, 16)));
}
