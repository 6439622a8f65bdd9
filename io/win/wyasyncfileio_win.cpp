#include "wyasyncfileio_win.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Each message of the overlapped calls goes to the debugger output from a zeroed
// 100-byte buffer.
void DebugOutput(const char* format, ...) {
    char message[100];
    std::memset(message, 0, sizeof message);
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    OutputDebugStringA(message);
}

// A cancelled or abandoned operation may still be running in the system; its record and
// event must outlive it.
void WaitUntilCompleted(const OVERLAPPED* overlapped) {
    while (!HasOverlappedIoCompleted(overlapped)) Sleep(1);
}

bool StartsWithDevicePrefix(const char* name) { return std::strncmp(name, "\\\\.\\", 4) == 0; }

}  // namespace

// ---------------------------------------------------------------------------------------
// AsyncFileIOBase_win

AsyncFileIOBase_win::AsyncFileIOBase_win() = default;
AsyncFileIOBase_win::~AsyncFileIOBase_win() = default;

bool AsyncFileIOBase_win::IsOpened() { return handle.load() != INVALID_HANDLE_VALUE; }

void AsyncFileIOBase_win::Close() {
    StopReader();
    HANDLE h = handle.exchange(INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    AwaitReaderLeft();
}

void AsyncFileIOBase_win::SleepMs(int ms) {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

int AsyncFileIOBase_win::Flush() { return 0; }

void AsyncFileIOBase_win::OpenDevice(const char* path) {
    handle.store(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr));
}

int AsyncFileIOBase_win::RunOverlapped(bool isWrite, char* buffer, int length,
                                       const std::function<bool(DWORD*)>& keepWaiting,
                                       bool* gaveUp) {
    *gaveUp = false;
    if (length < 0) return WyIOResultFailed;
    const char* what = isWrite ? "Write" : "Read";
    DWORD bytes = 0;
    OVERLAPPED overlapped;
    std::memset(&overlapped, 0, sizeof overlapped);
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped.hEvent) {
        DebugOutput("CreateEvent failed");
        return 0;
    }
    BOOL done = isWrite ? WriteFile(handle.load(), buffer, static_cast<DWORD>(length), &bytes, &overlapped)
                        : ReadFile(handle.load(), buffer, static_cast<DWORD>(length), &bytes, &overlapped);
    if (done) {
        CloseHandle(overlapped.hEvent);
        return static_cast<int>(bytes);
    }
    int result;
    DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) {
        DebugOutput("%s failed on error %d\r\n", what, static_cast<int>(error));
        CancelIo(handle.load());
        result = WyIOResultFailed;
    } else if (handle.load() == INVALID_HANDLE_VALUE) {
        DebugOutput("%s exit on closed\r\n", what);
        result = WyIOResultFailed;
    } else {
        for (;;) {
            DWORD waitMs = 0;
            if (!keepWaiting(&waitMs)) {
                // What went out before the cancel counts: the record holds it once the
                // cancelled operation has ended. An operation that ended on its own just
                // before is no give-up.
                CancelIo(handle.load());
                *gaveUp = !GetOverlappedResult(handle.load(), &overlapped, &bytes, TRUE);
                result = static_cast<int>(bytes);
                break;
            }
            // The wait ends early when the operation ends, or when a cancel or a close on
            // another thread ends it.
            if (GetOverlappedResultEx(handle.load(), &overlapped, &bytes, waitMs, FALSE)) {
                result = static_cast<int>(bytes);
                break;
            }
            error = GetLastError();
            if (handle.load() == INVALID_HANDLE_VALUE) {
                DebugOutput("%s exit on closed\r\n", what);
                result = WyIOResultFailed;
                break;
            }
            if (error == ERROR_IO_INCOMPLETE || error == WAIT_TIMEOUT) continue;
            DebugOutput("%s failed on error %d\r\n", what, static_cast<int>(error));
            result = WyIOResultFailed;
            break;
        }
    }
    WaitUntilCompleted(&overlapped);
    CloseHandle(overlapped.hEvent);
    return result;
}

int AsyncFileIOBase_win::WriteOnce(const char* data, int length, int timeoutMs) {
    // The time-out is unsigned: -1 never passes.
    const DWORD limit = static_cast<DWORD>(timeoutMs);
    bool started = false;
    DWORD start = 0;
    bool timedOut = false;
    int result = RunOverlapped(true, const_cast<char*>(data), length, [&](DWORD* waitMs) {
        if (!started) {
            start = timeGetTime();
            started = true;
        }
        DWORD elapsed = timeGetTime() - start;
        if (elapsed > limit) return false;
        // Until just past the time-out; the device's readiness or a close ends it sooner.
        *waitMs = limit == INFINITE ? INFINITE
                                    : static_cast<DWORD>(std::min<unsigned long long>(
                                          static_cast<unsigned long long>(limit - elapsed) + 1,
                                          INFINITE - 1));
        return true;
    }, &timedOut);
    if (timedOut)
        DebugOutput("Write canceled on timeout %d. Writted bytes %d.\r\n", timeoutMs, result);
    return result;
}

int AsyncFileIOBase_win::ReadOnce(char* buffer, int length, int, const char* cancelFlag) {
    // No time-out: the read waits until data comes, the flag is set or the port closes;
    // the flag is looked at every millisecond.
    bool cancelled = false;
    return RunOverlapped(false, buffer, length, [&](DWORD* waitMs) {
        *waitMs = 1;
        return !WyCancelRequested(cancelFlag);
    }, &cancelled);
}

// ---------------------------------------------------------------------------------------
// WyComIO_win

bool WyComIO_win::Open(const char* name) { return Open(name, 9600, 8, 0, 0, 0); }

bool WyComIO_win::Open(const char* name, int baud, int dataBits, int parity, int stopBits,
                       int flowControl) {
    // The write time-out below divides by baud / 10 + 1, and a rate is a positive number.
    if (!name || baud <= 0) return false;
    // An open port keeps its device: a new handle in its place would leave the first one
    // open for good, and a read still pending on it waiting for ever.
    if (IsOpened()) return false;
    char path[200];
    std::memset(path, 0, sizeof path);
    int n = StartsWithDevicePrefix(name) ? std::snprintf(path, sizeof path, "%s", name)
                                         : std::snprintf(path, sizeof path, "\\\\.\\%s", name);
    // A name that does not fit would open a cut-off path: another port.
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return false;

    OpenDevice(path);
    if (IsOpened()) {
        DWORD errors = 0;
        COMSTAT status;
        std::memset(&status, 0, sizeof status);

        COMMTIMEOUTS timeouts;
        std::memset(&timeouts, 0, sizeof timeouts);
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = 0;
        timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>(1000 / (baud / 10 + 1) + 1);
        timeouts.WriteTotalTimeoutConstant = 2000;

        DCB dcb;
        std::memset(&dcb, 0, sizeof dcb);
        dcb.DCBlength = sizeof(DCB);
        dcb.BaudRate = static_cast<DWORD>(baud);
        dcb.fBinary = 1;
        dcb.fParity = 1;
        dcb.fAbortOnError = 1;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        dcb.ByteSize = static_cast<BYTE>(dataBits >= 4 && dataBits <= 8 ? dataBits : 8);
        dcb.Parity = static_cast<BYTE>(parity >= 0 && parity <= 4 ? parity : NOPARITY);
        dcb.StopBits = static_cast<BYTE>(stopBits >= 0 && stopBits <= 2 ? stopBits : ONESTOPBIT);
        switch (flowControl) {
        case 1:
            dcb.fOutX = 1;
            dcb.XonChar = 0x11;
            dcb.XoffChar = 0x13;
            break;
        case 2: dcb.fOutxCtsFlow = 1; break;
        case 3: dcb.fOutxDsrFlow = 1; break;
        default: break;
        }

        if (IsOpened() && !ClearCommError(handle.load(), &errors, &status)) CloseAndNotify();
        if (IsOpened() && !SetupComm(handle.load(), 4096, 4096)) CloseAndNotify();
        if (IsOpened() && !SetCommTimeouts(handle.load(), &timeouts)) CloseAndNotify();
        if (IsOpened() && !SetCommState(handle.load(), &dcb)) CloseAndNotify();
        if (IsOpened() &&
            !PurgeComm(handle.load(), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
            CloseAndNotify();
        if (IsOpened() && !SetCommMask(handle.load(), 0x1FF)) CloseAndNotify();
    }
    if (IsOpened()) {
        SetChunkSizeDirect(1024);
        StartReadThread();
    }
    return IsOpened();
}

bool WyComIO_win::SetBaudRate(int baud) {
    if (baud <= 0) return false;
    DCB dcb;
    std::memset(&dcb, 0, sizeof dcb);
    if (!GetCommState(handle.load(), &dcb)) return false;
    dcb.BaudRate = static_cast<DWORD>(baud);
    return SetCommState(handle.load(), &dcb) != FALSE;
}

int WyComIO_win::ReadOnce(char* buffer, int length, int timeoutMs, const char* cancelFlag) {
    if (length < 0) return WyIOResultFailed;
    DWORD errors = 0;
    COMSTAT status;
    std::memset(&status, 0, sizeof status);
    if (ClearCommError(handle.load(), &errors, &status) &&
        status.cbInQue < static_cast<DWORD>(length))
        length = static_cast<int>(status.cbInQue);
    if (length == 0) return 0;
    return AsyncFileIOBase_win::ReadOnce(buffer, length, timeoutMs, cancelFlag);
}

// ---------------------------------------------------------------------------------------
// WyLptIO_win, WyUsbIO_win

bool WyLptIO_win::Open(const char* name) {
    if (IsOpened()) return false;  // an open port keeps its device
    OpenDevice(name);
    return IsOpened();
}

bool WyUsbIO_win::Open(const char* name) {
    if (IsOpened()) return false;  // an open port keeps its device
    OpenDevice(name);
    if (IsOpened()) {
        SetChunkSizeDirect(64);
        StartReadThread();
    }
    return IsOpened();
}
