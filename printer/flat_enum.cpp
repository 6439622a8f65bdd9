// Port enumeration.
#include "win/wyenumerators_win.h"
#include "wyprinter.h"

namespace {

// Each lists the ports present now as a wide name list; size is the buffer's size in
// bytes. A negative size or a null buffer only asks for the needed size.
template <typename Enumerator>
int EnumerateInto(wchar_t* buffer, int size, int* needed) {
    Enumerator enumerator;
    unsigned sizeBytes = buffer && size > 0 ? static_cast<unsigned>(size) : 0u;
    return enumerator.EnumerateW(sizeBytes ? buffer : nullptr, sizeBytes, needed);
}

}  // namespace

extern "C" {

WY_API int WyPort_EnumCom(wchar_t* buffer, int size, int* needed) {
    return EnumerateInto<WyComIOEnumerator_win>(buffer, size, needed);
}

WY_API int WyPort_EnumLpt(wchar_t* buffer, int size, int* needed) {
    return EnumerateInto<WyLptIOEnumerator_win>(buffer, size, needed);
}

WY_API int WyPort_EnumPrn(wchar_t* buffer, int size, int* needed) {
    return EnumerateInto<WyPrnIOEnumerator_win>(buffer, size, needed);
}

WY_API int WyPort_EnumUsb(wchar_t* buffer, int size, int* needed) {
    return EnumerateInto<WyUsbIOEnumerator_win>(buffer, size, needed);
}

WY_API int WyPort_EnumUsbVidPid(wchar_t* buffer, int size, int* needed) {
    return EnumerateInto<WyUsbVidPidEnumerator_win>(buffer, size, needed);
}

}  // extern "C"
