// Files and devices, overlapped I/O, events, serial lines, the millisecond timer and the
// debugger output, as the device ports use them.
#ifndef WY_PLATFORM_KERNEL32_H
#define WY_PLATFORM_KERNEL32_H

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#else

#include "wintypes.h"

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Describes one read or write; HasOverlappedIoCompleted tests its Internal field against
// STATUS_PENDING.
typedef struct _OVERLAPPED {
    ULONG_PTR Internal;      // completion status; STATUS_PENDING while the operation runs
    ULONG_PTR InternalHigh;  // bytes transferred
    union {
        struct {
            // The two halves of a 64-bit position: position = OffsetHigh * 2^32 + Offset, so
            // OffsetHigh 1 with Offset 16 means byte 4294967312.
            DWORD Offset;
            DWORD OffsetHigh;
        } Position;
        PVOID Pointer;
    };
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Device control block of a serial line.
typedef struct _DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    // The bit fields from here to fDummy2 fill one DWORD: fifteen bits of flags plus seventeen of
    // padding make 32.
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    // Two bits, holding one of the RTS_CONTROL_ values 0 to 3; SetCommState takes
    // RTS_CONTROL_HANDSHAKE, like fOutxCtsFlow, as a request for hardware flow control.
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    // A code, not a count: ONESTOPBIT is 0, ONE5STOPBITS 1, TWOSTOPBITS 2. SetCommState allows
    // ONE5STOPBITS only with 5 data bits and TWOSTOPBITS only with more.
    BYTE StopBits;
    // XonChar and XoffChar become the tty's start and stop characters when fOutX or fInX is set.
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
} DCB, *LPDCB;

typedef struct _COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;

typedef struct _COMSTAT {
    // Seven status bits plus 25 reserved fill one DWORD; ClearCommError leaves them all zero.
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    // Bytes waiting in the input and output queues, as ClearCommError reads them from the tty;
    // cbOutQue is 0 when the driver cannot tell.
    DWORD cbInQue;
    DWORD cbOutQue;
} COMSTAT, *LPCOMSTAT;

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
// Shares its value with GENERIC_WRITE; the two never collide because they go in different
// parameters of CreateFileA.
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define INFINITE 0xFFFFFFFFu
#define MAXDWORD 0xFFFFFFFFu
#define STATUS_PENDING 0x00000103u

#define ERROR_SUCCESS 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_COMMAND 22
#define ERROR_GEN_FAILURE 31
#define ERROR_SHARING_VIOLATION 32
#define ERROR_NOT_SUPPORTED 50
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BROKEN_PIPE 109
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_INVALID_LEVEL 124
#define WAIT_TIMEOUT 258
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_OPERATION_ABORTED 995
#define ERROR_IO_INCOMPLETE 996
#define ERROR_IO_PENDING 997
#define ERROR_DEVICE_NOT_CONNECTED 1167
#define ERROR_INVALID_USER_BUFFER 1784

// Serial line constants.
#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2
#define DTR_CONTROL_DISABLE 0
#define DTR_CONTROL_ENABLE 1
#define DTR_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_DISABLE 0
#define RTS_CONTROL_ENABLE 1
#define RTS_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_TOGGLE 3
// The abort bits end pending reads or writes with ERROR_OPERATION_ABORTED; the clear bits flush
// the tty's input or output queue. PurgeComm refuses any bit above these four.
#define PURGE_TXABORT 0x0001
#define PURGE_RXABORT 0x0002
#define PURGE_TXCLEAR 0x0004
#define PURGE_RXCLEAR 0x0008
#define EV_RXCHAR 0x0001
#define EV_RING 0x0100

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                         LPDWORD lpNumberOfBytesTransferred, BOOL bWait);
// Waits up to dwMilliseconds for the operation (0: only looks, as GetOverlappedResult
// without waiting; INFINITE: until it ends). A wait that runs out fails with WAIT_TIMEOUT.
// A cancel, a purge or a close on another thread ends the wait at once.
BOOL GetOverlappedResultEx(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                           LPDWORD lpNumberOfBytesTransferred, DWORD dwMilliseconds,
                           BOOL bAlertable);
BOOL CancelIo(HANDLE hFile);
BOOL CloseHandle(HANDLE hObject);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCWSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
void Sleep(DWORD dwMilliseconds);
// Milliseconds as a DWORD, so it wraps after 2^32 ms, about 49.7 days; take intervals as now -
// start in unsigned arithmetic, which stays right across the wrap.
DWORD timeGetTime();
void OutputDebugStringA(LPCSTR lpOutputString);

// The completion test of an overlapped record. The status is published by whichever
// thread completes the operation, so it is read atomically.
inline bool HasOverlappedIoCompleted(const OVERLAPPED* overlapped) {
    // The cast compares only the low 32 bits of Internal; the acquire order keeps reads of the
    // record that follow this test from moving before it.
    return static_cast<DWORD>(__atomic_load_n(&overlapped->Internal, __ATOMIC_ACQUIRE)) !=
           STATUS_PENDING;
}

// SetupComm fails with ERROR_INVALID_PARAMETER when either size is 0 and otherwise only checks
// that the handle is a tty; the kernel's queue sizes stay as they are.
BOOL SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue);
BOOL GetCommState(HANDLE hFile, LPDCB lpDCB);
BOOL SetCommState(HANDLE hFile, LPDCB lpDCB);
BOOL GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
BOOL SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
BOOL PurgeComm(HANDLE hFile, DWORD dwFlags);
// Either out pointer may be null; the call fails with ERROR_BAD_COMMAND once the line has hung up.
BOOL ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat);
BOOL SetCommMask(HANDLE hFile, DWORD dwEvtMask);

#endif  // _WIN32
#endif
