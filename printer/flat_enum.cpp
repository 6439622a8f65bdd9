// Port enumeration and printer discovery.
#include "wyprinter.h"

extern "C" {

// The enumerators are not wired in yet: every list comes back empty.
WY_API int WyPort_EnumCom(wchar_t*, int, int* needed) { if (needed) *needed = 0; return 0; }
WY_API int WyPort_EnumLpt(wchar_t*, int, int* needed) { if (needed) *needed = 0; return 0; }
WY_API int WyPort_EnumPrn(wchar_t*, int, int* needed) { if (needed) *needed = 0; return 0; }
WY_API int WyPort_EnumUsb(wchar_t*, int, int* needed) { if (needed) *needed = 0; return 0; }
WY_API int WyPort_EnumUsbVidPid(wchar_t*, int, int* needed) { if (needed) *needed = 0; return 0; }

WY_API void WyPort_DiscoverNetPrintersA(int, const int*, WyNetPrinterFoundCallbackA, void*) {}
WY_API void WyPort_DiscoverNetPrintersW(int, const int*, WyNetPrinterFoundCallbackW, void*) {}

// No Bluetooth implementation: both discoveries end at once without reporting anything.
WY_API void WyPort_DiscoverBleDevices(int, int*, WyBleDeviceFoundCallback, void*) {}
WY_API void WyPort_DiscoverBtDevices(int, int*, WyBtDeviceFoundCallback, void*) {}

}  // extern "C"
