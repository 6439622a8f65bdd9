/*
 * Brindle printer SDK: the flat function set over an opaque printer handle.
 *
 * A caller opens one connection with a WyPort_Open... function and receives a handle;
 * every other function takes that handle first. Command functions return 1 when every
 * byte of their command was written and 0 otherwise (also for a null or closed handle).
 * Wide text is the platform's wchar_t; names, addresses and paths are narrow text in the
 * local code page. No function throws or shows anything, but the SDK writes trace lines
 * to standard output (a connection that closed, the closing thread starting, the replies
 * a ticket-result query read, a text that could not be converted) and a few failure
 * lines to standard error ("Unable to load Winsock", failed device reads and writes). A
 * program whose standard output carries data of its own should send it elsewhere.
 *
 * Positions, sizes and distances are printer dots (8 dots per millimetre: 58 mm paper is
 * 384 dots wide, 80 mm paper 576) unless a comment says otherwise. A value that goes out
 * as one byte is sent as its low 8 bits, a 16-bit value as its low 16 bits.
 *
 * Text conversion sets the C locale of the whole process. The first call that converts text
 * between narrow and wide sets every category to the user's default, as
 * setlocale(LC_ALL, "") does, and leaves it so; the SDK never sets it again, and its later
 * conversions use whatever locale is in force. From then on the host program's own number
 * formatting and parsing follow that locale: under a German environment printf("%.2f",
 * 3.14) writes "3,14" and strtod("2.5") gives 2. The calls that convert: the port
 * enumerations (WyPort_EnumCom and the others) when they list a port,
 * WyPage_DrawTextA, and WyPort_DiscoverNetPrintersW. Wide text that goes to the printer
 * (the ...W text functions) is converted without the locale.
 *
 * A function whose name ends in _Alias is a second entry point of the function of the
 * same name without the suffix: it takes the same arguments, returns the same result and
 * does nothing else.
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

/* Port kinds, as bit codes, for a caller that names the kinds it offers (the window does);
 * no function of the SDK takes one. */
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

/* Bluetooth device searches (never called in this build: it has no Bluetooth). */
typedef void (*WyBleDeviceFoundCallback)(const char* device_name, const char* device_address, void* user);
typedef void (*WyBtDeviceFoundCallback)(const char* device_name, const char* device_address, void* user);

/* ---- Opening, closing and raw port access ------------------------------------------ */

/* Each open returns a new handle, or null when the port could not be opened. */

/* Creates or truncates the file; every byte sent goes into it, but the bytes are only sure
 * to be in the file once WyPort_Close has returned: WyPort_EndJob does not push them out,
 * so while the port is open the file may hold only part of them, or nothing. Nothing can
 * be read back.
 * Bytes pass through the C library's stream buffer (a few kilobytes), so on a file that
 * cannot take them (a full disk; /dev/full) a write may report success for bytes that are
 * only buffered: the failure shows at a later write, once the buffer is full, or at the
 * close, which reports nothing. On /dev/full a WyPort_Write of 100,000 bytes gives 0, and
 * a three-byte command (WyPos_FeedLines) right after it gives 1. */
WY_API void* WyPort_OpenFile(const char* path);
/* A serial line. name: "COM1" to "COM96" (here /dev/ttyS0-31, /dev/ttyUSB0-31 and
 * /dev/ttyACM0-31) or a device path under /dev, also with the device prefix \\.\ in front
 * ("\\\\.\\COM3" in C); baud: bits per second (positive);
 * dataBits: 5 to 8 (4 is refused here; other values mean 8);
 * parity: 0 none, 1 odd, 2 even, 3 mark, 4 space (other values: none);
 * stopBits: 0 one, 1 one and a half, 2 two (other values: one); here one and a half needs
 *   5 data bits, and two is refused with 5;
 * flowControl: 0 none, 1 XON/XOFF on output (XON 0x11, XOFF 0x13), 2 the CTS line,
 *   3 the DSR line (here: none), other values none.
 * DTR and RTS are off. The usual printer line is 9600, 8, 0, 0, 0. */
WY_API void* WyPort_OpenCom(const char* name, int baud, int dataBits, int parity, int stopBits,
                            int flowControl);
/* A parallel port, "LPT1" for /dev/lp0 and so on. It only writes: queries fail on it. */
WY_API void* WyPort_OpenLpt(const char* name);
/* A spooler (CUPS) queue by name, as WyPort_EnumPrn lists them. Each WyPort_EndJob makes
 * what was sent since one print job. It only writes: queries fail on it. */
WY_API void* WyPort_OpenPrn(const char* printerName);
/* A USB printer by the device path that WyPort_EnumUsb lists. */
WY_API void* WyPort_OpenUsb(const char* devicePath);
/* The first present USB printer with the given ids. vidPidText is exactly 21 characters,
 * "VID:0x%04X,PID:0x%04X" as WyPort_EnumUsbVidPid lists them (for example
 * "VID:0x1234,PID:0x5678"); the hexadecimal digits may be of either case. */
WY_API void* WyPort_OpenUsbVidPid(const char* vidPidText);
/* A TCP connection to host (a dotted IPv4 address or a host name) and port (printers
 * usually listen on 9100). A port outside 1..65535 gives null without connecting anywhere.
 * timeoutMs limits the connect (0 or less: no limit of its own). The connection keeps
 * itself alive: a probe after 60 s without traffic, then every 20 s. */
WY_API void* WyPort_OpenTcp(const char* host, int port, int timeoutMs);
/* The same, connecting from the local address localIp (null or empty: any); a port outside
 * 1..65535 gives null here too. */
WY_API void* WyPort_OpenTcpWithLocalIp(const char* host, int port, const char* localIp, int timeoutMs);
/* Bluetooth: a serial (SPP) connection to a device address; waiting up to timeoutMs for a
 * device to connect, whose address then goes into remoteAddress (room for 18 characters);
 * a BLE connection. This build has no Bluetooth: the three always return null. */
WY_API void* WyPort_OpenBtSpp(const char* address);
WY_API void* WyPort_ListenBtSpp(int timeoutMs, char* remoteAddress);
WY_API void* WyPort_OpenBle(const char* address);

/* Closes the port (calling the closed callback when one is set) and releases the handle.
 * Once it returns, neither callback of the handle is running or runs again, so their user
 * data may go. That holds whichever thread calls it: a close that meets another close of
 * the handle under way returns once that one has ended, its closed callback included; one
 * that comes while a callback which closed the handle itself goes on returns once that
 * callback has (other calls on the handle meanwhile fail as on a closed handle); and a
 * close made from a callback of another handle waits for this handle's callbacks.
 * It returns while a callback of the handle may still run in two cases only:
 * - called from one of the handle's own callbacks, it does not wait for that callback;
 * - when a callback of the handle, or another close of the handle under way, is at that
 *   moment itself waiting, directly or through further closes, for the callback that
 *   makes this call (two handles whose read callbacks close each other at the same
 *   moment, or a ring of them), it does not wait for them: that callback goes on once its
 *   own close has returned, and that other close ends on its own thread, its closed
 *   callback included. Their user data must stay until then. Of such a ring of closes,
 *   exactly one returns that way; the others wait as above. */
WY_API void WyPort_Close(void* handle);
/* Ends a print job: on a spooler queue the document is finished and a new one started. */
WY_API void WyPort_EndJob(void* handle);
/* One transport write of length bytes, given timeoutMs: the count written, or a WyIOResult
 * code (-1 also for a null handle). A short count is returned as it is, not retried. */
WY_API int WyPort_Write(void* handle, const void* data, int length, int timeoutMs);
/* Replace the handle's read or closed callback and its user pointer (a null callback
 * turns it off); 1, or 0 for a null handle. The read callback runs on the port's reader
 * thread; the closed callback on the thread that runs WyPort_Close (or WyPort_EndJob, when
 * the spooler lost the document), or on the port's own closing thread when the connection
 * breaks. Either may call any function of this header, WyPort_Close of its own handle
 * included. The read callback gets every byte the printer sends, whether or not a query
 * reads it too; while a query runs, bytes beyond what the port holds (16383) come in only
 * as fast as the query takes them, so that its reply is never lost. A query made from the
 * read callback itself gets no reply (the reader that would take it in is busy running
 * the callback) and fails once its time-out has passed. */
WY_API int WyPort_SetReadCallback(void* handle, WyReadCallback callback, void* user);
WY_API int WyPort_SetClosedCallback(void* handle, WyClosedCallback callback, void* user);
/* Passes four link parameters to an open BLE connection unchanged (the window sends 1,
 * 160, 3000, 1 for its high-speed option); on any other port it does nothing, and so it
 * does in this build, which opens no BLE connection. */
WY_API void WyPort_SetBleLinkParameters(void* handle, int a, int b, int c, int d);

/* ---- Port enumeration and printer discovery (no handle) ------------------------------ */

/* Each lists the ports present now: into buffer (size in bytes) it writes the names that
 * fit, each whole and NUL-terminated, one after the other, and one more NUL after the last
 * (an empty name ends the list); a name that does not fit in the room left is skipped. It
 * returns the number of names written and stores in *needed (when not null) a size in
 * bytes that holds the whole list. What a caller sees:
 * - no port present: 0, *needed 0, and nothing is written, not even the empty name: the
 *   buffer keeps what it held;
 * - a buffer too small for the whole list: the names that fit and the empty name, and
 *   their number; when no name fits (a null buffer or a size of 0 or less included), 0
 *   and nothing written. *needed is then more than size: call again with a buffer of
 *   *needed bytes;
 * - a buffer big enough (*needed is at most size): every name, the empty name, and the
 *   number of ports. */
WY_API int WyPort_EnumCom(wchar_t* buffer, int size, int* needed);       /* "COM3", ... */
WY_API int WyPort_EnumLpt(wchar_t* buffer, int size, int* needed);       /* "LPT1", ... */
WY_API int WyPort_EnumPrn(wchar_t* buffer, int size, int* needed);       /* queue names */
WY_API int WyPort_EnumUsb(wchar_t* buffer, int size, int* needed);       /* device paths */
WY_API int WyPort_EnumUsbVidPid(wchar_t* buffer, int size, int* needed); /* "VID:0x...,PID:0x..." */

/* Network printers answer a UDP broadcast: from each local IPv4 address in turn the search
 * listens for timeoutMs, on the calling thread, and calls callback there once per reply
 * (its texts live only during the call). The query goes out again each time a second has
 * passed without a reply, and a printer answers every query, so one search can report the
 * same printer several times: a caller that lists printers keeps one entry per address
 * (the window does). It ends early when stopFlag is not null and *stopFlag becomes
 * non-zero (set from another thread). */
WY_API void WyPort_DiscoverNetPrintersA(int timeoutMs, const int* stopFlag,
                                        WyNetPrinterFoundCallbackA callback, void* user);
WY_API void WyPort_DiscoverNetPrintersW(int timeoutMs, const int* stopFlag,
                                        WyNetPrinterFoundCallbackW callback, void* user);
/* No Bluetooth in this build: both return at once and never call back. */
WY_API void WyPort_DiscoverBleDevices(int timeoutMs, int* stopFlag, WyBleDeviceFoundCallback callback,
                                      void* user);
WY_API void WyPort_DiscoverBtDevices(int timeoutMs, int* stopFlag, WyBtDeviceFoundCallback callback,
                                     void* user);

/* ---- Receipt commands ----------------------------------------------------------------- */

/* Each returns 1 when every byte of its command was written, else 0; a function given a
 * null text, data or array it would read sends nothing and returns 0. Numbers shown as one
 * byte go out as their low 8 bits. */

typedef enum WyAlign {
    WyAlignLeft = 0,
    WyAlignCenter = 1,
    WyAlignRight = 2
} WyAlign;

/* Selected before text of the matching encoding. */
typedef enum WyCjkEncoding {
    WyCjkEncodingGbk = 0,
    WyCjkEncodingUtf8 = 1
} WyCjkEncoding;

/* Where the human-readable text of a barcode prints. */
typedef enum WyHri {
    WyHriNone = 0,
    WyHriAbove = 1,
    WyHriBelow = 2,
    WyHriBoth = 3
} WyHri;

/* The font of that text: A the larger (a 24-dot line), B the smaller (18 dots). */
typedef enum WyHriFont {
    WyHriFontA = 0,
    WyHriFontB = 1
} WyHriFont;

/* QR error-correction levels. */
typedef enum WyQrLevel {
    WyQrLevelL = 1,
    WyQrLevelM = 2,
    WyQrLevelQ = 3,
    WyQrLevelH = 4
} WyQrLevel;

typedef enum WyPrintDensity {
    WyPrintDensityLight = 0,
    WyPrintDensityNormal = 1,
    WyPrintDensityDark = 2
} WyPrintDensity;

/* Barcode systems of WyPos_PrintBarcode and WyPage_DrawBarcode. WyLabel_DrawBarcode
 * numbers the same systems 0 to 8 (code - 65). The data of every system goes out
 * unchanged; for Code 128 that means the code set selection at its start is the
 * caller's to give, for example "{BNo. 123" for code set B ("{A" and "{C" select the
 * others). */
typedef enum WyBarcodeSystem {
    WyBarcodeUpcA = 65,
    WyBarcodeUpcE = 66,
    WyBarcodeEan13 = 67,
    WyBarcodeEan8 = 68,
    WyBarcodeCode39 = 69,
    WyBarcodeItf = 70,
    WyBarcodeCodabar = 71,
    WyBarcodeCode93 = 72,
    WyBarcodeCode128 = 73
} WyBarcodeSystem;

/* Paper, cutter, drawer, beeper and mode. */
/* Initialises the printer (ESC @). */
WY_API int WyPos_ResetPrinter(void* handle);
WY_API int WyPos_ResetPrinter_Alias(void* handle);
/* The printer prints its self-test page. */
WY_API int WyPos_PrintSelfTestPage(void* handle);
/* Leaves page mode. */
WY_API int WyPos_SelectStandardMode(void* handle);
WY_API int WyPos_SelectStandardMode_Alias(void* handle);
/* Feeds n lines (one byte). */
WY_API int WyPos_FeedLines(void* handle, int n);
WY_API int WyPos_FeedLines_Alias(void* handle, int n);
/* Feeds n dots (one byte). */
WY_API int WyPos_FeedDots(void* handle, int n);
WY_API int WyPos_FeedDots_Alias(void* handle, int n);
/* Cuts the paper where it stands, fully or partially. */
WY_API int WyPos_FullCutPaper(void* handle);
WY_API int WyPos_HalfCutPaper(void* handle);
/* Feeds to the cutting position, then cuts partially. */
WY_API int WyPos_FeedAndHalfCutPaper(void* handle);
WY_API int WyPos_FeedAndHalfCutPaper_Alias(void* handle);
/* m: drawer connector (0 or 1); t1, t2: the pulse's on and off times in the printer's
 * units, one byte each (the window sends 100, 100). */
WY_API int WyPos_KickOutDrawer(void* handle, int m, int t1, int t2);
WY_API int WyPos_KickOutDrawer_Alias(void* handle, int m, int t1, int t2);
/* Beeps count times (one byte); each beep's duration goes out in units of 100 ms,
 * truncated (one byte). */
WY_API int WyPos_Beep(void* handle, int count, int durationMs);
WY_API int WyPos_Beep_Alias(void* handle, int count, int durationMs);

/* Character and line format. */
WY_API int WyPos_SetAlignment(void* handle, int alignment); /* a WyAlign code */
WY_API int WyPos_SetAlignment_Alias(void* handle, int alignment);
/* A left margin of n dots (16 bits). */
WY_API int WyPos_SetLeftMargin(void* handle, int n);
WY_API int WyPos_SetLeftMargin_Alias(void* handle, int n);
/* The next character prints x dots (16 bits) from the start of the line. */
WY_API int WyPos_SetAbsoluteHorizontalPosition(void* handle, int x);
WY_API int WyPos_SetAbsoluteHorizontalPosition_Alias(void* handle, int x);
/* n dots from line to line (one byte; 32 after WyPage_EnterPageMode). */
WY_API int WyPos_SetLineSpacing(void* handle, int n);
WY_API int WyPos_SetLineSpacing_Alias(void* handle, int n);
/* n dots (one byte) of space right of each single-byte character. */
WY_API int WyPos_SetCharRightSpacing(void* handle, int n);
/* Scales 0 to 7: the character is scale + 1 times as wide or as high (0, 0 is normal size,
 * 1, 0 double width); only their low three bits are sent. */
WY_API int WyPos_SetCharSize(void* handle, int widthScale, int heightScale);
WY_API int WyPos_SetCharSize_Alias(void* handle, int widthScale, int heightScale);
/* n: 1 bold on, 0 off (one byte). */
WY_API int WyPos_SetEmphasized(void* handle, int n);
WY_API int WyPos_SetEmphasized_Alias(void* handle, int n);
/* Sets the underline of single-byte and of CJK characters (two commands, one byte n each):
 * 0 off, 1 a thin line, 2 a thick one. */
WY_API int WyPos_SetUnderline(void* handle, int n);
WY_API int WyPos_SetUnderline_Alias(void* handle, int n);
/* Turns on double-byte (CJK) characters; select their encoding next. */
WY_API int WyPos_EnableCjkMode(void* handle);
WY_API int WyPos_EnableCjkMode_Alias(void* handle);
WY_API int WyPos_SelectCjkEncoding(void* handle, int encoding); /* a WyCjkEncoding code */
WY_API int WyPos_SelectCjkEncoding_Alias(void* handle, int encoding);
/* Dots of space left and right of each CJK character (one byte each). */
WY_API int WyPos_SetCjkCharSpacing(void* handle, int left, int right);

/* Barcodes and QR codes. */
/* Bars n dots high (one byte; 60 after WyPage_EnterPageMode). */
WY_API int WyPos_SetBarcodeHeight(void* handle, int n);
WY_API int WyPos_SetBarcodeHeight_Alias(void* handle, int n);
/* The narrowest bar n dots wide (one byte; 2 after WyPage_EnterPageMode). */
WY_API int WyPos_SetBarcodeModuleWidth(void* handle, int n);
WY_API int WyPos_SetBarcodeModuleWidth_Alias(void* handle, int n);
WY_API int WyPos_SetBarcodeHriPosition(void* handle, int n); /* a WyHri code */
WY_API int WyPos_SetBarcodeHriPosition_Alias(void* handle, int n);
WY_API int WyPos_SetBarcodeHriFont(void* handle, int n); /* a WyHriFont code */
/* system: a WyBarcodeSystem code; data: the symbol's characters as the printer takes them
 * (Code 128 with its code set prefix), at most 255 bytes: a longer text sends nothing and
 * gives 0. */
WY_API int WyPos_PrintBarcode(void* handle, int system, const char* data);
/* moduleSize: dots per module side (one byte); ecLevel: a WyQrLevel code; data goes out
 * unchanged, at most 65,532 bytes: a longer text sends nothing and gives 0. */
WY_API int WyPos_PrintQRCode(void* handle, int moduleSize, int ecLevel, const char* data);
/* version: the QR version, 1 to 40 (one byte; the sample tickets pass 0); ecLevel: a
 * WyQrLevel code; the text goes out as UTF-8, at most 65,535 bytes of it: a longer text
 * sends nothing and gives 0. */
WY_API int WyPos_PrintQRCodeByVersion(void* handle, int version, int ecLevel, const wchar_t* text);
WY_API int WyPos_PrintQRCodeByVersion_Alias(void* handle, int version, int ecLevel,
                                            const wchar_t* text);
/* Prints count horizontal segments of one dot row, from dot starts[i] to dot ends[i]
 * (16 bits each). A negative count sends nothing and gives 0; any other count is sent as
 * its low byte (256 draws none), and neither array is read when that is 0. */
WY_API int WyPos_PrintLineSegments(void* handle, int count, const int* starts, const int* ends);
WY_API int WyPos_PrintLineSegments_Alias(void* handle, int count, const int* starts,
                                         const int* ends);

/* Black-mark paper. */
/* Turns the printer's search for the mark printed on the paper on or off. */
WY_API int WyPos_EnableBlackMarkMode(void* handle);
WY_API int WyPos_DisableBlackMarkMode(void* handle);
/* The longest feed, in millimetres, while searching for the mark. */
WY_API int WyPos_SetBlackMarkFindLength(void* handle, int mm);
/* Feeds to the next mark. */
WY_API int WyPos_FindBlackMark(void* handle);
/* The offset in dots from the mark (16 bits; the window passes millimetres x 8); a
 * negative offset moves the position backwards. */
WY_API int WyPos_SetBlackMarkPaperPrintPosition(void* handle, int offset);
WY_API int WyPos_SetBlackMarkPaperCutPosition(void* handle, int offset);
/* Cuts fully or partially at the cut position set from the mark. */
WY_API int WyPos_FullCutBlackMarkPaper(void* handle);
WY_API int WyPos_HalfCutBlackMarkPaper(void* handle);

/* Text blocks: the narrow text goes out unchanged, the wide texts as GBK or UTF-8 (0 and
 * nothing sent when the text cannot be converted). Select the printer's encoding first. */
WY_API int WyPos_PrintTextA(void* handle, const char* text);
WY_API int WyPos_PrintTextGbkW(void* handle, const wchar_t* text);
WY_API int WyPos_PrintTextUtf8W(void* handle, const wchar_t* text);
WY_API int WyPos_PrintTextUtf8W_Alias(void* handle, const wchar_t* text);

/* Print speed, density and heating. */
/* Millimetres of paper per second (16 bits; the window offers 1 to 300). */
WY_API int WyPos_SetPrintSpeed(void* handle, int mmPerSecond);
WY_API int WyPos_SetPrintDensity(void* handle, int density); /* a WyPrintDensity code */
/* heatDots: heating dots, in steps of 8 (sent as heatDots / 8 - 1);
 * heatOnTimeUs, heatOffTimeUs: the heating time and the pause after it, in microseconds in
 * steps of 10 (sent as the time / 10). Each goes out as one byte. */
WY_API int WyPos_SetPrintHeatPara(void* handle, int heatDots, int heatOnTimeUs, int heatOffTimeUs);
WY_API int WyPos_SetPrintHeatPara_Alias(void* handle, int heatDots, int heatOnTimeUs,
                                        int heatOffTimeUs);

/* ---- Printer queries ------------------------------------------------------------------ */

/* Each sends its request, waits for the printer's reply on the calling thread and gives -1
 * for a null handle. They need a port that reads (serial, USB, TCP); on a file, parallel or
 * spooler port they fail. The queries of one handle run one at a time: a second waits
 * until the first has ended. A query first drops the bytes the port holds, so that no byte
 * that the read callback had before the query began is taken for its reply; bytes the
 * printer sent before the query but that the port had not yet taken in can still be.
 * timeoutMs: pass a positive time-out (the window passes 3000). It is counted in whole
 * seconds, rounded up, so a query to a silent printer gives up a second or two after it.
 * A negative value is not refused but taken as the unsigned 32-bit number it stands for.
 * For the wait for the reply, -1 to -999 act like 0 (the status query gives up within
 * about a second, the buffer and ticket queries within about two), while -1000 and below
 * make a limit of about 25 to 50 days: a query to a silent printer then does not return
 * until its connection ends. With any negative value the request's write may also wait
 * that long (on a serial or USB port without end) when the printer takes no bytes. */

/* The four real-time status bytes packed into one int32, or -1 on any failure: printer
 * status in bits 0 to 7, offline cause in 8 to 15, error cause in 16 to 23, paper sensor in
 * 24 to 31 (what each bit means is the printer's). */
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

/* The widest picture each raster form carries, in dots. A row of dots goes out as whole
 * bytes, and the form's 16-bit fields must hold it: the standard form gives a row's bytes,
 * the run-length form a raw line as its bytes and one more, the JBIG form a row's width in
 * dots. */
typedef enum WyRasterMaxWidth {
    WyRasterMaxWidthStandard = 524280,  /* rows of 65535 bytes */
    WyRasterMaxWidthCompress1 = 524272, /* rows of 65534 bytes */
    WyRasterMaxWidthCompress2 = 65528   /* rows of 8191 bytes */
} WyRasterMaxWidth;

/* Converts the image to dots and sends it in one write; 1 if every byte was written.
 * The buffer holds height rows stride bytes apart. dataSize is its byte count: when it is
 * positive and short of what the image takes ((height - 1) x stride plus one row of width
 * pixels; for the 1-bit formats height x stride), nothing is sent and the result is 0; 0
 * or below means the caller does not say. A width or height below 1 sends nothing, 0.
 * A picture wider than its form's WyRasterMaxWidth is refused before any pixel is
 * converted: 0, nothing sent. The 1-bit formats go out with rows of stride bytes, so for
 * them stride x 8 counts as the width. Below its widest a busy picture may still be
 * refused once it is coded: in the JBIG form, a band whose code is longer than the
 * command's 16-bit length field (0, nothing sent). */
WY_API int WyPos_PrintImage(void* handle, const unsigned char* pixels, int dataSize, int width,
                            int height, int stride, int pixelFormat, int binarization,
                            int rasterKind);

/* ---- Label commands ---------------------------------------------------------------- */

/* Coordinates and sizes are dots on the label page, sent as 16 bits. Each returns 1 if every
 * byte of its command was written. Codes the SDK passes through unchanged (rotation, colour,
 * font, style) are the printer's own; the values given are what the window sends. */
/* Switch a receipt printer into label mode and back. */
WY_API int WyLabel_EnableLabelMode(void* handle);
WY_API int WyLabel_DisableLabelMode(void* handle);
/* Calibrates the printer's label sensor. */
WY_API int WyLabel_CalibrateLabel(void* handle);
/* Feeds to the start of the next label. */
WY_API int WyLabel_FeedLabel(void* handle);
/* Opens a page of width x height dots at (x, y); rotation: the page's rotation code (one
 * byte; 0 unrotated). Fill it with the draw functions, close it with WyLabel_PageEnd, print
 * it with WyLabel_PagePrint. */
WY_API int WyLabel_PageBegin(void* handle, int x, int y, int width, int height, int rotation);
WY_API int WyLabel_PageBegin_Alias(void* handle, int x, int y, int width, int height, int rotation);
WY_API int WyLabel_PageEnd(void* handle);
WY_API int WyLabel_PageEnd_Alias(void* handle);
/* Prints the page n times (one byte). */
WY_API int WyLabel_PagePrint(void* handle, int n);
WY_API int WyLabel_PagePrint_Alias(void* handle, int n);
/* A frame lineWidth dots thick (16 bits); the far corner is (x + width, y + height).
 * color: the printer's colour code (one byte; the window draws with 1). */
WY_API int WyLabel_DrawRect(void* handle, int x, int y, int width, int height, int lineWidth,
                            int color);
WY_API int WyLabel_DrawRect_Alias(void* handle, int x, int y, int width, int height,
                                  int lineWidth, int color);
/* Text at (x, y); font and style: the printer's codes (16 bits each; the window sends font
 * 24 and style 0). The text goes out in GBK; 0 and nothing sent when it cannot be converted. */
WY_API int WyLabel_DrawText(void* handle, int x, int y, int font, int style, const wchar_t* text);
WY_API int WyLabel_DrawText_Alias(void* handle, int x, int y, int font, int style,
                                  const wchar_t* text);
/* A barcode at (x, y). type: the barcode system numbered 0 to 8 (WyBarcodeSystem - 65:
 * 0 UPC-A, 1 UPC-E, 2 EAN-13, 3 EAN-8, 4 Code 39, 5 ITF, 6 Codabar, 7 Code 93, 8 Code 128);
 * height: bar height in dots; moduleWidth: the narrowest bar in dots; rotation: the
 * printer's rotation code (0 unrotated). Those four go out as one byte each, data unchanged. */
WY_API int WyLabel_DrawBarcode(void* handle, int x, int y, int type, int height, int moduleWidth,
                               int rotation, const char* data);
WY_API int WyLabel_DrawBarcode_Alias(void* handle, int x, int y, int type, int height,
                                     int moduleWidth, int rotation, const char* data);
/* The image as the page's bitmap; dataSize, width and height as for WyPos_PrintImage. */
WY_API int WyLabel_DrawImage(void* handle, int x, int y, const unsigned char* pixels, int dataSize,
                             int width, int height, int stride, int pixelFormat,
                             int binarization);

/* ---- Page mode ------------------------------------------------------------------------- */

/* The printer collects elements at positions in a page area and prints the page at once.
 * The SDK sizes each element from the settings it last sent (character size, barcode
 * settings, the area and its direction), so an x or y may be one of these codes instead
 * of a position in dots. Positions are relative to the area. Layout uses each value as it
 * was sent: a setting given beyond its byte, or the area beyond 16 bits, is laid out as
 * the printer received it (after WyPos_SetBarcodeHeight(h, 65535), which sends 255, bars
 * are laid out 255 dots high). */
typedef enum WyPageAlign {
    WyPageAlignStart = -1,
    WyPageAlignCenter = -2,
    WyPageAlignEnd = -3
} WyPageAlign;

/* Print directions; in 1 and 3 the page's horizontal axis runs along the area's height.
 * Alignment codes other than WyPageAlignStart are resolved only in these four. */
typedef enum WyPageDir {
    WyPageDirLeftToRight = 0,
    WyPageDirBottomToTop = 1,
    WyPageDirRightToLeft = 2,
    WyPageDirTopToBottom = 3
} WyPageDir;

typedef enum WyColor {
    WyColorWhite = 0,
    WyColorBlack = 1
} WyColor;

/* Motion units, page mode, the area, direction 0 and the default line spacing, character
 * spacings and size and barcode settings, in that order; stops at the first command that
 * was not written. */
/* motionX, motionY: the printer's horizontal and vertical motion units (one byte each);
 * x, y, width, height: the print area, as WyPage_SetArea. */
WY_API int WyPage_EnterPageMode(void* handle, int motionX, int motionY, int x, int y, int width,
                                int height);
WY_API int WyPage_EnterPageMode_Alias(void* handle, int motionX, int motionY, int x, int y,
                                      int width, int height);
/* The print area in dots (16 bits each); later placement aligns within the area as sent,
 * each value's low 16 bits read without sign (a width of -2 is 65534). */
WY_API int WyPage_SetArea(void* handle, int x, int y, int width, int height);
WY_API int WyPage_SetArea_Alias(void* handle, int x, int y, int width, int height);
WY_API int WyPage_SetDirection(void* handle, int direction); /* a WyPageDir code */
WY_API int WyPage_SetDirection_Alias(void* handle, int direction);
/* The vertical position y in the area (16 bits), as the draw functions send it. */
WY_API int WyPage_SetAbsoluteVerticalPosition(void* handle, int y);
/* Prints the page and stays in page mode; WyPos_SelectStandardMode leaves it. */
WY_API int WyPage_PrintPage(void* handle);
WY_API int WyPage_PrintPage_Alias(void* handle);

/* Each draw function places its element, then sends the horizontal position, the
 * vertical position and the element; it stops at the first command that was not written.
 * Text is placed by its top edge. A null text sends nothing and gives 0; a text that
 * cannot be converted gives 0 after the two positions went out. */
WY_API int WyPage_DrawTextA(void* handle, int x, int y, const char* text);
WY_API int WyPage_DrawTextA_Alias(void* handle, int x, int y, const char* text);
WY_API int WyPage_DrawTextGbkW(void* handle, int x, int y, const wchar_t* text);
WY_API int WyPage_DrawTextGbkW_Alias(void* handle, int x, int y, const wchar_t* text);
WY_API int WyPage_DrawTextUtf8W(void* handle, int x, int y, const wchar_t* text);
WY_API int WyPage_DrawTextUtf8W_Alias(void* handle, int x, int y, const wchar_t* text);
/* barcodeSystem: a WyBarcodeSystem code (one byte); the bars use the WyPos_SetBarcode...
 * settings. data as for WyPos_PrintBarcode (a text longer than 255 bytes gives 0 after the
 * two positions went out); its width is measured from data as given, a Code 128 prefix
 * included, in the system that goes out. */
WY_API int WyPage_DrawBarcode(void* handle, int x, int y, int barcodeSystem, const char* data);
WY_API int WyPage_DrawBarcode_Alias(void* handle, int x, int y, int barcodeSystem,
                                    const char* data);
/* moduleSize: dots per module side (one byte); ecLevel: a WyQrLevel code. Laid out as sent:
 * the module size's low byte, and the level that the printer receives in the byte
 * 47 + ecLevel (its low 8 bits; 0x30 to 0x33 are the levels 1 to 4): any other byte lays
 * the symbol out 0 modules wide. */
WY_API int WyPage_DrawQRCode(void* handle, int x, int y, int moduleSize, int ecLevel,
                             const char* data);
WY_API int WyPage_DrawQRCode_Alias(void* handle, int x, int y, int moduleSize, int ecLevel,
                                   const char* data);
/* color: a WyColor code. The far corner is (x + width - 1, y + height - 1). */
WY_API int WyPage_FillRect(void* handle, int x, int y, int width, int height, int color);
WY_API int WyPage_FillRect_Alias(void* handle, int x, int y, int width, int height, int color);
/* A frame lineWidth dots thick (0 to 255; any other width sends nothing and gives 0):
 * the rectangle filled with color, then its inside with the other colour. A frame with
 * nothing inside (2 x lineWidth at least width or height, each taken as its low 16 bits
 * without sign, the size the corners carry: a width of 65556 is 20) is drawn as a solid
 * rectangle: only the fill with color goes out, and the result is that fill's. */
WY_API int WyPage_DrawRect(void* handle, int x, int y, int width, int height, int lineWidth,
                           int color);
WY_API int WyPage_DrawRect_Alias(void* handle, int x, int y, int width, int height,
                                 int lineWidth, int color);

#ifdef __cplusplus
}
#endif

#endif
