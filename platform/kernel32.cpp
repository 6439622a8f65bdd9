#ifndef _WIN32

#include "kernel32.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devicefile.h"
#include "linuxdevices.h"

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// Completion status kept in OVERLAPPED::Internal: 0 success, STATUS_PENDING while running,
// otherwise this marker with the error code.
constexpr ULONG_PTR kErrorStatus = 0xE0000000u;

class Event : public wyplatform::Object {
public:
    explicit Event(bool manual, bool initial) : manualReset(manual), signaled(initial) {}
    const bool manualReset;
    std::atomic<bool> signaled;
};

void SignalEvent(HANDLE handle, bool signaled = true) {
    if (auto event = wyplatform::Find<Event>(handle)) event->signaled.store(signaled);
}

void Publish(OVERLAPPED* overlapped, HANDLE event, DWORD error, DWORD bytes) {
    overlapped->InternalHigh = bytes;
    SignalEvent(event);
    ULONG_PTR status = error == ERROR_SUCCESS ? 0 : (kErrorStatus | error);
    __atomic_store_n(&overlapped->Internal, status, __ATOMIC_RELEASE);
}

bool ImmediateReads(const wyplatform::DeviceFile& device) {
    return device.hasTimeouts && device.timeouts.ReadIntervalTimeout == MAXDWORD &&
           device.timeouts.ReadTotalTimeoutMultiplier == 0 &&
           device.timeouts.ReadTotalTimeoutConstant == 0;
}

// A serial line's total time-out for an operation of length bytes; 0 means none.
DWORD TotalTimeout(DWORD multiplier, DWORD constant, DWORD length) {
    unsigned long long total = static_cast<unsigned long long>(multiplier) * length + constant;
    return total > 0xFFFFFFFEull ? 0xFFFFFFFEu : static_cast<DWORD>(total);
}

bool TimedOut(const wyplatform::PendingOperation& op, DWORD total) {
    return total != 0 && timeGetTime() - op.startMs >= total;
}

// One step of a pending operation with the lock held. Returns true when it has ended,
// with the error code in *error (ERROR_SUCCESS for success).
bool Advance(wyplatform::DeviceFile& device, wyplatform::PendingOperation& op, DWORD* error) {
    if (device.fd < 0) {
        *error = ERROR_OPERATION_ABORTED;
        return true;
    }
    if (op.isRead) {
        if (op.length == 0) {
            *error = ERROR_SUCCESS;
            return true;
        }
        ssize_t n = ::read(device.fd, op.readBuffer, op.length);
        if (n > 0) {
            op.done = static_cast<DWORD>(n);
            *error = ERROR_SUCCESS;
            return true;
        }
        if (n == 0) {
            // Ttys are set up so that an empty line reports EAGAIN: 0 is a hang-up, and on
            // a FIFO the end of the writers.
            *error = ERROR_BROKEN_PIPE;
            return true;
        }
        if (errno != EAGAIN && errno != EINTR) {
            *error = wyplatform::ErrorFromErrno(errno);
            return true;
        }
        if (ImmediateReads(device) ||
            (device.hasTimeouts &&
             TimedOut(op, TotalTimeout(device.timeouts.ReadTotalTimeoutMultiplier,
                                       device.timeouts.ReadTotalTimeoutConstant, op.length)))) {
            *error = ERROR_SUCCESS;
            return true;
        }
        return false;
    }
    while (op.done < op.length) {
        ssize_t n = ::write(device.fd, op.writeData + op.done, op.length - op.done);
        if (n > 0) {
            op.done += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            *error = wyplatform::ErrorFromErrno(errno);
            return true;
        }
        if (device.hasTimeouts &&
            TimedOut(op, TotalTimeout(device.timeouts.WriteTotalTimeoutMultiplier,
                                      device.timeouts.WriteTotalTimeoutConstant, op.length))) {
            *error = ERROR_SUCCESS;  // a serial write time-out ends the write with what went out
            return true;
        }
        return false;
    }
    *error = ERROR_SUCCESS;
    return true;
}

// Result of a completed overlapped record, as GetOverlappedResult reports it.
BOOL CompletedResult(const OVERLAPPED* overlapped, LPDWORD bytes) {
    ULONG_PTR status = __atomic_load_n(&overlapped->Internal, __ATOMIC_ACQUIRE);
    if (bytes) *bytes = static_cast<DWORD>(overlapped->InternalHigh);
    if (status == 0) return TRUE;
    lastError = static_cast<DWORD>(status & ~kErrorStatus);
    return FALSE;
}

BOOL StartOperation(HANDLE handle, wyplatform::PendingOperation op, LPDWORD bytes,
                    LPOVERLAPPED overlapped) {
    std::shared_ptr<wyplatform::DeviceFile> device = wyplatform::FindDevice(handle);
    if (!device) return FALSE;
    op.startMs = timeGetTime();
    op.thread = std::this_thread::get_id();
    if (!overlapped) {
        // A plain call: run the operation to its end on this thread.
        for (;;) {
            DWORD error = ERROR_SUCCESS;
            bool ended;
            {
                std::lock_guard<std::mutex> lock(device->mutex);
                ended = Advance(*device, op, &error);
            }
            if (ended) {
                if (bytes) *bytes = op.done;
                if (error == ERROR_SUCCESS) return TRUE;
                lastError = error;
                return FALSE;
            }
            Sleep(1);
        }
    }
    std::lock_guard<std::mutex> lock(device->mutex);
    if (device->fd < 0) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    op.overlapped = overlapped;
    op.event = overlapped->hEvent;
    overlapped->InternalHigh = 0;
    __atomic_store_n(&overlapped->Internal, static_cast<ULONG_PTR>(STATUS_PENDING), __ATOMIC_RELEASE);
    SignalEvent(op.event, false);
    DWORD error = ERROR_SUCCESS;
    if (Advance(*device, op, &error)) {
        Publish(overlapped, op.event, error, op.done);
        if (bytes) *bytes = op.done;
        if (error == ERROR_SUCCESS) return TRUE;
        lastError = error;
        return FALSE;
    }
    if (bytes) *bytes = 0;
    device->pending.push_back(op);
    lastError = ERROR_IO_PENDING;
    return FALSE;
}

// Parses the digits of COMn or LPTn after a prefix of three letters: 1 to 3 digits, no
// leading zero. Returns 0 when the name is not of that form.
int PortNumber(const char* name, const char* letters) {
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != letters[i]) return 0;
    const char* digits = name + 3;
    size_t length = std::strlen(digits);
    if (length == 0 || length > 3 || digits[0] == '0') return 0;
    for (const char* p = digits; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    return std::atoi(digits);
}

// The Linux path of a device name; empty (with the error set) for any other name.
std::string DevicePathOf(const char* name) {
    std::string node;
    if (wyplatform::UsbPrinterNodeFromPath(name, &node)) return wyplatform::DevPath(node);
    bool prefixed = std::strncmp(name, "\\\\.\\", 4) == 0;
    const char* rest = prefixed ? name + 4 : name;
    if (int n = PortNumber(rest, "COM")) {
        node = wyplatform::ComNode(n);
    } else if (int n = PortNumber(rest, "LPT")) {
        node = wyplatform::LptNode(n);
    } else if (prefixed && std::strncmp(rest, "/dev/", 5) == 0) {
        // Only what really lies under /dev, however the path is spelt.
        char resolved[PATH_MAX];
        if (!::realpath(rest, resolved)) {
            lastError = wyplatform::ErrorFromErrno(errno);
            return std::string();
        }
        if (std::strncmp(resolved, "/dev/", 5) == 0) return resolved;
    }
    if (node.empty()) {
        lastError = ERROR_FILE_NOT_FOUND;
        return std::string();
    }
    return wyplatform::DevPath(node);
}

}  // namespace

namespace wyplatform {

DeviceFile::~DeviceFile() {
    if (fd >= 0) ::close(fd);
}

void DeviceFile::CompleteLocked(size_t index, DWORD error) {
    PendingOperation op = pending[index];
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
    Publish(op.overlapped, op.event, error, op.done);
}

std::shared_ptr<DeviceFile> FindDevice(HANDLE handle) {
    std::shared_ptr<DeviceFile> device = Find<DeviceFile>(handle);
    if (!device) lastError = ERROR_INVALID_HANDLE;
    return device;
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENODEV:
    case ENXIO: return ERROR_DEVICE_NOT_CONNECTED;
    case ENOTTY: return ERROR_INVALID_FUNCTION;
    default: return ERROR_GEN_FAILURE;
    }
}

}  // namespace wyplatform

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD, HANDLE) {
    if (!lpFileName) {
        lastError = ERROR_INVALID_NAME;
        return INVALID_HANDLE_VALUE;
    }
    if (dwCreationDisposition != OPEN_EXISTING && dwCreationDisposition != OPEN_ALWAYS) {
        lastError = ERROR_ACCESS_DENIED;  // devices are never created
        return INVALID_HANDLE_VALUE;
    }
    std::string path = DevicePathOf(lpFileName);
    if (path.empty()) return INVALID_HANDLE_VALUE;

    int mode = O_RDONLY;
    bool wantRead = dwDesiredAccess & GENERIC_READ;
    bool wantWrite = dwDesiredAccess & GENERIC_WRITE;
    if (wantRead && wantWrite) mode = O_RDWR;
    else if (wantWrite) mode = O_WRONLY;
    int fd = ::open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        lastError = wyplatform::ErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        // Printer bytes go to character devices only: never to a disk or a plain file.
        ::close(fd);
        lastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    bool exclusive = dwShareMode == 0;
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        lastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    auto device = std::make_shared<wyplatform::DeviceFile>();
    device->fd = fd;
    device->exclusive = exclusive;
    device->isTty = ::isatty(fd) == 1;
    if (device->isTty) wyplatform::PrepareTty(fd, exclusive);
    lastError = ERROR_SUCCESS;
    return wyplatform::AddObject(std::move(device));
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    wyplatform::PendingOperation op;
    op.isRead = true;
    op.readBuffer = static_cast<char*>(lpBuffer);
    op.length = nNumberOfBytesToRead;
    return StartOperation(hFile, op, lpNumberOfBytesRead, lpOverlapped);
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    wyplatform::PendingOperation op;
    op.isRead = false;
    op.writeData = static_cast<const char*>(lpBuffer);
    op.length = nNumberOfBytesToWrite;
    return StartOperation(hFile, op, lpNumberOfBytesWritten, lpOverlapped);
}

BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                         LPDWORD lpNumberOfBytesTransferred, BOOL bWait) {
    for (;;) {
        if (HasOverlappedIoCompleted(lpOverlapped))
            return CompletedResult(lpOverlapped, lpNumberOfBytesTransferred);
        if (auto device = wyplatform::Find<wyplatform::DeviceFile>(hFile)) {
            std::lock_guard<std::mutex> lock(device->mutex);
            for (size_t i = 0; i < device->pending.size(); ++i) {
                if (device->pending[i].overlapped != lpOverlapped) continue;
                DWORD error = ERROR_SUCCESS;
                if (Advance(*device, device->pending[i], &error)) device->CompleteLocked(i, error);
                break;
            }
        }
        if (HasOverlappedIoCompleted(lpOverlapped))
            return CompletedResult(lpOverlapped, lpNumberOfBytesTransferred);
        if (!bWait) {
            lastError = ERROR_IO_INCOMPLETE;
            return FALSE;
        }
        Sleep(1);
    }
}

BOOL CancelIo(HANDLE hFile) {
    std::shared_ptr<wyplatform::DeviceFile> device = wyplatform::FindDevice(hFile);
    if (!device) return FALSE;
    std::lock_guard<std::mutex> lock(device->mutex);
    // Only the operations that this thread started, as on the real system.
    std::thread::id self = std::this_thread::get_id();
    for (size_t i = device->pending.size(); i-- > 0;)
        if (device->pending[i].thread == self) device->CompleteLocked(i, ERROR_OPERATION_ABORTED);
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject) {
    std::shared_ptr<wyplatform::Object> object = wyplatform::FindObject(hObject);
    if (!object || !object->ClosableByCloseHandle() || !wyplatform::RemoveObject(hObject)) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    if (auto device = std::dynamic_pointer_cast<wyplatform::DeviceFile>(object)) {
        std::lock_guard<std::mutex> lock(device->mutex);
        while (!device->pending.empty()) device->CompleteLocked(0, ERROR_OPERATION_ABORTED);
        if (device->isTty) wyplatform::ReleaseTty(device->fd, device->exclusive);
        ::close(device->fd);
        device->fd = -1;
    }
    return TRUE;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    if (lpName) {
        lastError = ERROR_NOT_SUPPORTED;  // named events are not part of the stand-in
        return nullptr;
    }
    return wyplatform::AddObject(std::make_shared<Event>(bManualReset != FALSE, bInitialState != FALSE));
}

namespace {

BOOL SetEventState(HANDLE hEvent, bool signaled) {
    auto event = wyplatform::Find<Event>(hEvent);
    if (!event) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    event->signaled.store(signaled);
    return TRUE;
}

}  // namespace

BOOL SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true); }

BOOL ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false); }

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

void Sleep(DWORD dwMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD timeGetTime() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void OutputDebugStringA(LPCSTR lpOutputString) {
    if (lpOutputString) std::fputs(lpOutputString, stderr);
}

#endif  // _WIN32
