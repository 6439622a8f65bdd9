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

/* ---- Images ---------------------------------------------------------------------- */

/* How the caller's pixels are laid out: rows `stride` bytes apart, top row first. */
typedef enum WyPixelFormat {
    WyPixelFormatMonoMsb = 1, /* 1 bit, leftmost pixel in the top bit, 1 = black */
    WyPixelFormatMonoLsb = 2, /* 1 bit, leftmost pixel in the lowest bit, 1 = black */
    WyPixelFormatGray8 = 3,   /* 0 = black, 255 = white */
    WyPixelFormatRgb24 = 4,
    WyPixelFormatBgr24 = 5,
    WyPixelFormatArgb32 = 6,
    WyPixelFormatRgba32 = 7,
    WyPixelFormatAbgr32 = 8,
    WyPixelFormatBgra32 = 9
} WyPixelFormat;

/* How gray pixels become dots. */
typedef enum WyBinarization {
    WyBinarizationDithering = 0,
    WyBinarizationThresholding = 1
} WyBinarization;

/* The receipt printers' raster command forms. */
typedef enum WyRasterKind {
    WyRasterKindStandard = 0,  /* "StandardRasterCmd": GS v 0 in bands of 24 rows */
    WyRasterKindCompress1 = 1, /* "CompressRasterCmd1": one run-length coded command per line */
    WyRasterKindCompress2 = 2  /* "CompressRasterCmd2": one JBIG coded command per band */
} WyRasterKind;

/* Converts the image to dots and sends it in one write; 1 if every byte was written.
 * dataSize is not read: the buffer must hold height rows stride bytes apart. */
WY_API int WyPos_PrintImage(void* handle, const unsigned char* pixels, int dataSize, int width,
                            int height, int stride, int pixelFormat, int binarization,
                            int rasterKind);

/* ---- Label commands ---------------------------------------------------------------- */

/* Coordinates and sizes are dots on the label page. Each returns 1 if every byte of its
 * command was written. */
WY_API int WyLabel_EnableLabelMode(void* handle);
WY_API int WyLabel_DisableLabelMode(void* handle);
WY_API int WyLabel_CalibrateLabel(void* handle);
WY_API int WyLabel_FeedLabel(void* handle);
WY_API int WyLabel_PageBegin(void* handle, int x, int y, int width, int height, int rotation);
WY_API int WyLabel_PageBegin_Alias(void* handle, int x, int y, int width, int height, int rotation);
WY_API int WyLabel_PageEnd(void* handle);
WY_API int WyLabel_PageEnd_Alias(void* handle);
/* Prints the page n times. */
WY_API int WyLabel_PagePrint(void* handle, int n);
WY_API int WyLabel_PagePrint_Alias(void* handle, int n);
/* The far corner is (x + width, y + height). */
WY_API int WyLabel_DrawRect(void* handle, int x, int y, int width, int height, int lineWidth,
                            int color);
WY_API int WyLabel_DrawRect_Alias(void* handle, int x, int y, int width, int height,
                                  int lineWidth, int color);
/* The text goes out in GBK; 0 and nothing sent when it cannot be converted. */
WY_API int WyLabel_DrawText(void* handle, int x, int y, int font, int style, const wchar_t* text);
WY_API int WyLabel_DrawText_Alias(void* handle, int x, int y, int font, int style,
                                  const wchar_t* text);
/* data goes out unchanged. */
WY_API int WyLabel_DrawBarcode(void* handle, int x, int y, int type, int height, int moduleWidth,
                               int rotation, const char* data);
WY_API int WyLabel_DrawBarcode_Alias(void* handle, int x, int y, int type, int height,
                                     int moduleWidth, int rotation, const char* data);
/* The image as the page's bitmap; dataSize is not read (see WyPos_PrintImage). */
WY_API int WyLabel_DrawImage(void* handle, int x, int y, const unsigned char* pixels, int dataSize,
                             int width, int height, int stride, int pixelFormat,
                             int binarization);

#ifdef __cplusplus
}
#endif

#endif
