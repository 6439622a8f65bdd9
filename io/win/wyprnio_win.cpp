#include "wyprnio_win.h"

DWORD WyPrnIO_win::StartDocument() {
    DOC_INFO_1A doc;
    doc.pDocName = const_cast<LPSTR>("PrinterIO");
    doc.pOutputFile = nullptr;
    doc.pDatatype = const_cast<LPSTR>("RAW");
    return StartDocPrinterA(printerHandle.load(), 1, reinterpret_cast<LPBYTE>(&doc));
}

bool WyPrnIO_win::Open(const char* printerName) {
    // An open port keeps its printer and its document: a second spooler handle in their
    // place would leave the first one open for good.
    if (IsOpened()) return false;
    HANDLE h = INVALID_HANDLE_VALUE;
    if (!OpenPrinterA(const_cast<LPSTR>(printerName), &h, nullptr)) return false;
    printerHandle.store(h);
    if (StartDocument() != 0) return true;
    ClosePrinter(h);
    printerHandle.store(INVALID_HANDLE_VALUE);
    return false;
}

bool WyPrnIO_win::IsOpened() { return printerHandle.load() != INVALID_HANDLE_VALUE; }

void WyPrnIO_win::Close() {
    HANDLE h = printerHandle.exchange(INVALID_HANDLE_VALUE);
    if (h == INVALID_HANDLE_VALUE) return;
    EndDocPrinter(h);
    ClosePrinter(h);
}

int WyPrnIO_win::Flush() {
    if (printerHandle.load() == INVALID_HANDLE_VALUE) return WyIOResultFailed;
    if (!EndDocPrinter(printerHandle.load()) && GetLastError() != ERROR_SPL_NO_STARTDOC) {
        // The spooler lost the job: the port closes, and its owner hears of it as of a
        // lost connection. (A port left without a document by a failed start tries the
        // start again below.)
        CloseAndNotify();
        return WyIOResultFailed;
    }
    return static_cast<int>(StartDocument());
}

int WyPrnIO_win::WriteOnce(const char* data, int length, int) {
    if (length < 0) return WyIOResultFailed;
    DWORD written = 0;
    if (!WritePrinter(printerHandle.load(), const_cast<char*>(data), static_cast<DWORD>(length), &written))
        return WyIOResultFailed;
    return static_cast<int>(written);
}

int WyPrnIO_win::ReadOnce(char* buffer, int length, int, const char*) {
    if (length < 0) return WyIOResultFailed;
    DWORD read = 0;
    if (!ReadPrinter(printerHandle.load(), buffer, static_cast<DWORD>(length), &read))
        return WyIOResultFailed;
    return static_cast<int>(read);
}
