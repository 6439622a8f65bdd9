#ifndef _WIN32

#include "kernel32.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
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

// An event's state, and a descriptor that is readable while it is signalled, so that a
// wait for an operation can sleep in poll and still wake when the operation is completed
// by another thread (a cancel, a purge, a close).
class Event : public wyplatform::Object {
public:
    Event(bool manual, bool initial)
        : manualReset(manual), signaled(initial), fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (initial) Set(true);
    }
    ~Event() override {
        if (fd >= 0) ::close(fd);
    }
    bool Ok() const { return fd >= 0; }
    void Set(bool on) {
        signaled.store(on);
        std::uint64_t count = 1;
        if (on) {
            (void)!::write(fd, &count, sizeof count);
        } else {
            while (::read(fd, &count, sizeof count) > 0) {
            }
        }
    }

    const bool manualReset;
    std::atomic<bool> signaled;
    const int fd;
};

void SignalEvent(HANDLE handle, bool signaled = true) {
    if (auto event = wyplatform::Find<Event>(handle)) event->Set(signaled);
}

// Waits up to waitMs (negative: no limit) until fd is ready for events or wake becomes
// readable; either descriptor may be -1. A signal only shortens the wait: the caller looks
// at its operation again and waits on with the time that remains. True when fd was ready.
bool WaitForDevice(int fd, short events, int wake, int waitMs) {
    pollfd set[2];
    nfds_t count = 0;
    if (fd >= 0) set[count++] = {fd, events, 0};
    if (wake >= 0) set[count++] = {wake, POLLIN, 0};
    if (count == 0 && waitMs < 0) waitMs = 1;  // nothing to wake on: look again soon
    return ::poll(set, count, waitMs) > 0 && fd >= 0 && set[0].revents != 0;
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

// The line's own total time-out of a pending operation, 0 for none.
DWORD LineTimeout(const wyplatform::DeviceFile& device, const wyplatform::PendingOperation& op) {
    if (!device.hasTimeouts) return 0;
    const COMMTIMEOUTS& t = device.timeouts;
    return op.isRead ? TotalTimeout(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, op.length)
                     : TotalTimeout(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, op.length);
}

// What a wait for a pending operation watches: the device's descriptor for the direction
// of the operation, and no longer than the line's time-out of the operation leaves.
struct DeviceWait {
    int fd = -1;
    short events = 0;
    int limitMs = -1;  // -1: none
};

DeviceWait WaitFor(const wyplatform::DeviceFile& device, const wyplatform::PendingOperation& op) {
    DeviceWait w;
    w.fd = device.fd;
    w.events = op.isRead ? POLLIN : POLLOUT;
    if (DWORD total = LineTimeout(device, op)) {
        DWORD elapsed = timeGetTime() - op.startMs;
        w.limitMs = elapsed >= total ? 0 : static_cast<int>(std::min<DWORD>(total - elapsed, INT_MAX));
    }
    return w;
}

// The shorter of two waits in milliseconds, -1 standing for none.
int ShorterWait(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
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
        if (ImmediateReads(device) || TimedOut(op, LineTimeout(device, op))) {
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
        if (TimedOut(op, LineTimeout(device, op))) {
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
            DeviceWait wait;
            {
                std::lock_guard<std::mutex> lock(device->mutex);
                ended = Advance(*device, op, &error);
                if (!ended) wait = WaitFor(*device, op);
            }
            if (ended) {
                if (bytes) *bytes = op.done;
                if (error == ERROR_SUCCESS) return TRUE;
                lastError = error;
                return FALSE;
            }
            // Nothing but a close wakes a plain call early, so it looks again now and then.
            WaitForDevice(wait.fd, wait.events, -1, ShorterWait(wait.limitMs, 100));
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
    return GetOverlappedResultEx(hFile, lpOverlapped, lpNumberOfBytesTransferred,
                                 bWait ? INFINITE : 0, FALSE);
}

BOOL GetOverlappedResultEx(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                           LPDWORD lpNumberOfBytesTransferred, DWORD dwMilliseconds, BOOL) {
    const DWORD start = timeGetTime();
    std::shared_ptr<Event> event = wyplatform::Find<Event>(lpOverlapped->hEvent);
    bool deviceWoke = false;
    for (;;) {
        if (HasOverlappedIoCompleted(lpOverlapped))
            return CompletedResult(lpOverlapped, lpNumberOfBytesTransferred);
        DeviceWait wait;
        bool moved = false;
        if (auto device = wyplatform::Find<wyplatform::DeviceFile>(hFile)) {
            std::lock_guard<std::mutex> lock(device->mutex);
            for (size_t i = 0; i < device->pending.size(); ++i) {
                wyplatform::PendingOperation& op = device->pending[i];
                if (op.overlapped != lpOverlapped) continue;
                const DWORD doneBefore = op.done;
                DWORD error = ERROR_SUCCESS;
                if (Advance(*device, op, &error)) {
                    device->CompleteLocked(i, error);
                } else {
                    moved = op.done != doneBefore;
                    wait = WaitFor(*device, op);
                }
                break;
            }
        }
        if (HasOverlappedIoCompleted(lpOverlapped))
            return CompletedResult(lpOverlapped, lpNumberOfBytesTransferred);
        if (dwMilliseconds == 0) {
            lastError = ERROR_IO_INCOMPLETE;
            return FALSE;
        }
        const DWORD elapsed = timeGetTime() - start;
        if (dwMilliseconds != INFINITE && elapsed >= dwMilliseconds) {
            lastError = WAIT_TIMEOUT;
            return FALSE;
        }
        int waitMs = dwMilliseconds == INFINITE
                         ? -1
                         : static_cast<int>(std::min<DWORD>(dwMilliseconds - elapsed, INT_MAX));
        waitMs = ShorterWait(waitMs, wait.limitMs);
        if (deviceWoke && !moved) {
            // The device said it was ready and then took nothing: rather than spin on that
            // claim, wait a millisecond for the event alone.
            wait.fd = -1;
            waitMs = ShorterWait(waitMs, 1);
        }
        deviceWoke = WaitForDevice(wait.fd, wait.events, event ? event->fd : -1, waitMs);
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
    auto event = std::make_shared<Event>(bManualReset != FALSE, bInitialState != FALSE);
    if (!event->Ok()) {
        lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    return wyplatform::AddObject(std::move(event));
}

namespace {

BOOL SetEventState(HANDLE hEvent, bool signaled) {
    auto event = wyplatform::Find<Event>(hEvent);
    if (!event) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    event->Set(signaled);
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
