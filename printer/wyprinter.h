/*
 * Brindle printer SDK: the flat function set over an opaque printer handle.
 *
 * A caller opens one connection with a WyPort_Open... function and receives a handle;
 * every other function takes that handle first. Command functions return 1 when every
 * byte of their command was written and 0 otherwise (also for a null or closed handle).
 * Wide text is the platform's wchar_t; names, addresses and paths are narrow text in the
 * local code page. No function throws or shows anything.
 */
#ifndef WY_PRINTER_H
#define WY_PRINTER_H

#include <stddef.h>

#include "wyiotypes.h"

#if defined(_WIN32)
#  if defined(WY_BUILDING_SDK)
#    define WY_API __declspec(dllexport)
#  else
#    define WY_API __declspec(dllimport)
#  endif
#else
#  define WY_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Port kinds, as bit codes. */
typedef enum WyPortKind {
    WyPortKindCom = 0x1,
    WyPortKindTcp = 0x2,
    WyPortKindUsb = 0x4,
    WyPortKindLpt = 0x8,
    WyPortKindPrn = 0x40,
    WyPortKindFile = 0x80,
    WyPortKindBt2 = 0x200,
    WyPortKindListenBt2 = 0x400,
    WyPortKindBt4 = 0x800,
    WyPortKindUsbVidPid = 0x1000
} WyPortKind;

/* Ticket-result query codes besides 0 and the WyIOResult codes. */
typedef enum WyPrintResult {
    WyPrintResultPrinterOffline = -102,
    WyPrintResultNoPaper = -103
} WyPrintResult;

typedef void (*WyBleDeviceFoundCallback)(const char* device_name, const char* device_address, void* user);
typedef void (*WyBtDeviceFoundCallback)(const char* device_name, const char* device_address, void* user);

/* ---- Opening, closing and raw port access ------------------------------------------ */

/* Each open returns a new handle, or null when the port could not be opened. */
WY_API void* WyPort_OpenFile(const char* path);
WY_API void* WyPort_OpenCom(const char* name, int baud, int dataBits, int parity, int stopBits,
                            int flowControl);
WY_API void* WyPort_OpenLpt(const char* name);
WY_API void* WyPort_OpenPrn(const char* printerName);
WY_API void* WyPort_OpenUsb(const char* devicePath);
WY_API void* WyPort_OpenUsbVidPid(const char* vidPidText);
WY_API void* WyPort_OpenTcp(const char* host, int port, int timeoutMs);
WY_API void* WyPort_OpenTcpWithLocalIp(const char* host, int port, const char* localIp, int timeoutMs);
WY_API void* WyPort_OpenBtSpp(const char* address);
WY_API void* WyPort_ListenBtSpp(int timeoutMs, char* remoteAddress);
WY_API void* WyPort_OpenBle(const char* address);

/* Closes the port (calling the closed callback when one is set) and releases the handle. */
WY_API void WyPort_Close(void* handle);
/* Ends a print job: on a spooler queue the document is finished and a new one started. */
WY_API void WyPort_EndJob(void* handle);
/* One transport write: the count written, or a WyIOResult code (-1 for a null handle). */
WY_API int WyPort_Write(void* handle, const void* data, int length, int timeoutMs);
WY_API int WyPort_SetReadCallback(void* handle, WyReadCallback callback, void* user);
WY_API int WyPort_SetClosedCallback(void* handle, WyClosedCallback callback, void* user);
WY_API void WyPort_SetBleLinkParameters(void* handle, int a, int b, int c, int d);

/* ---- Port enumeration and printer discovery (no handle) ------------------------------ */

/* Each writes a list of NUL-terminated wide names ended by an empty name into buffer
 * (size in bytes), stores the size a complete list needs in *needed (when not null) and
 * returns the number of names written. */
WY_API int WyPort_EnumCom(wchar_t* buffer, int size, int* needed);
WY_API int WyPort_EnumLpt(wchar_t* buffer, int size, int* needed);
WY_API int WyPort_EnumPrn(wchar_t* buffer, int size, int* needed);
WY_API int WyPort_EnumUsb(wchar_t* buffer, int size, int* needed);
WY_API int WyPort_EnumUsbVidPid(wchar_t* buffer, int size, int* needed);

/* Runs on the calling thread until timeoutMs has passed or *stopFlag becomes non-zero. */
WY_API void WyPort_DiscoverNetPrintersA(int timeoutMs, const int* stopFlag,
                                        WyNetPrinterFoundCallbackA callback, void* user);
WY_API void WyPort_DiscoverNetPrintersW(int timeoutMs, const int* stopFlag,
                                        WyNetPrinterFoundCallbackW callback, void* user);
WY_API void WyPort_DiscoverBleDevices(int timeoutMs, int* stopFlag, WyBleDeviceFoundCallback callback,
                                      void* user);
WY_API void WyPort_DiscoverBtDevices(int timeoutMs, int* stopFlag, WyBtDeviceFoundCallback callback,
                                     void* user);

/* ---- Printer queries ------------------------------------------------------------------ */

/* The four real-time status bytes packed into one int32 (first byte in bits 0 to 7), or -1. */
WY_API int WyPos_QueryPrinterStatus(void* handle, int timeoutMs);
/* 0 when the printer answered the buffer query with any byte; -4 when it did not answer
 * in time (its buffer is not empty yet); -1, -2 or -3 when the port failed. */
WY_API int WyPos_QueryPrinterBufferEmpty(void* handle, int timeoutMs);
/* Asks whether the next ticket of this handle (ids 1, 2, ..., 9, 0, ...) was printed: 0,
 * WyPrintResultNoPaper, WyPrintResultPrinterOffline, or a WyIOResult code. */
WY_API int WyPos_QueryPrintResult(void* handle, int timeoutMs);

#ifdef __cplusplus
}
#endif

#endif
