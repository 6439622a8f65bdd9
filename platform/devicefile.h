// The device object behind a handle from CreateFileA, shared by the file and serial parts
// of the stand-in. Overlapped operations are non-blocking system calls that every
// GetOverlappedResult poll takes one step further; a pending operation is completed by
// that poll, by CancelIo, by PurgeComm or by CloseHandle, always under the device's lock,
// and never touched again once completed.
#ifndef WY_PLATFORM_DEVICEFILE_H
#define WY_PLATFORM_DEVICEFILE_H

#ifndef _WIN32

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "handletable.h"
#include "kernel32.h"

namespace wyplatform {

struct PendingOperation {
    OVERLAPPED* overlapped = nullptr;
    HANDLE event = nullptr;
    bool isRead = false;
    char* readBuffer = nullptr;
    const char* writeData = nullptr;
    DWORD length = 0;
    DWORD done = 0;
    DWORD startMs = 0;
    std::thread::id thread;
};

class DeviceFile : public Object {
public:
    ~DeviceFile() override;

    std::mutex mutex;
    int fd = -1;  // -1 once closed
    bool isTty = false;
    bool exclusive = false;
    bool hasTimeouts = false;
    COMMTIMEOUTS timeouts{};
    bool dcbSet = false;
    DCB dcb{};  // the settings last applied
    DWORD commMask = 0;
    std::vector<PendingOperation> pending;

    // Completes pending[index] with an error code (ERROR_SUCCESS for success) and the bytes
    // moved so far, and drops it from the list. The caller holds the lock.
    void CompleteLocked(size_t index, DWORD error);
};

// The open device named by a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceFile> FindDevice(HANDLE handle);

DWORD ErrorFromErrno(int error);

// Serial side of a tty handle (serial.cpp).
void PrepareTty(int fd, bool exclusive);
void ReleaseTty(int fd, bool exclusive);

}  // namespace wyplatform

#endif  // _WIN32
#endif
