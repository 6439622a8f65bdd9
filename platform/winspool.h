// The print spooler: installed printers and raw documents on a printer queue.
#ifndef WY_PLATFORM_WINSPOOL_H
#define WY_PLATFORM_WINSPOOL_H

#ifdef _WIN32
#include <windows.h>
#include <winspool.h>
#else

#include "wintypes.h"

// EnumPrintersA fills only the name, the comment (the queue's info), the location, the driver
// (make and model), the datatype "RAW" and Attributes; every other field stays zero.
typedef struct _PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    LPVOID pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    LPVOID pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
} PRINTER_INFO_2A, *PPRINTER_INFO_2A;

// pDatatype must be null or "RAW" in any case, and pOutputFile must be null; pDocName becomes the
// job's name.
typedef struct _DOC_INFO_1A {
    LPSTR pDocName;
    LPSTR pOutputFile;
    LPSTR pDatatype;
} DOC_INFO_1A, *PDOC_INFO_1A;

// OpenPrinterA ignores it.
typedef struct _PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    LPVOID pDevMode;
    DWORD DesiredAccess;
} PRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;

// Any one of these three flags lists the server's queues; with none of them, EnumPrintersA
// succeeds with no printers.
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040

#define ERROR_INVALID_PRINTER_NAME 1801
#define ERROR_INVALID_DATATYPE 1804
#define ERROR_INVALID_PRINTER_STATE 1906
// Set when the server cannot be reached or does not answer in time.
#define ERROR_RPC_SERVER_UNAVAILABLE 1722
#define ERROR_SPL_NO_STARTDOC 3003

BOOL EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                   LPDWORD pcbNeeded, LPDWORD pcReturned);
BOOL OpenPrinterA(LPSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSA pDefault);
// Returns the handle's document count, starting at 1, not the server's job number.
DWORD StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
// After one failed write, every later write fails until EndDocPrinter.
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
BOOL ReadPrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pNoBytesRead);
BOOL EndDocPrinter(HANDLE hPrinter);
BOOL ClosePrinter(HANDLE hPrinter);

#endif  // _WIN32
#endif
