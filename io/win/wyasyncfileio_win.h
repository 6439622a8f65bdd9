// Overlapped device ports: serial, parallel and USB printer by device path.
#ifndef WY_ASYNCFILEIO_WIN_H
#define WY_ASYNCFILEIO_WIN_H

#include <atomic>
#include <functional>

#include "platform/kernel32.h"
#include "wydeviceio.h"

// Owns the device handle and does every read and write as an overlapped operation that it
// polls, so that a read gives up on the cancel flag and a write after its time-out.
class AsyncFileIOBase_win : public virtual WyThreadIO {
public:
    AsyncFileIOBase_win();
    ~AsyncFileIOBase_win() override;

    bool IsOpened() override;
    void Close() override;
    void SleepMs(int ms) override;
    int Flush() override;
    int WriteOnce(const char* data, int length, int timeoutMs) override;
    int ReadOnce(char* buffer, int length, int timeoutMs, const char* cancelFlag) override;

protected:
    // Opens a device path for overlapped reading and writing, exclusively, into handle.
    void OpenDevice(const char* path);

    // Read again on every poll: a close on another thread ends a pending call.
    std::atomic<HANDLE> handle{INVALID_HANDLE_VALUE};

private:
    // One overlapped write or read, awaited until it completes, fails or finds the handle
    // closed. keepWaiting, asked before each wait, sets how long the next wait may last, or
    // answers false to give up: the operation is then cancelled, *gaveUp set, and the
    // bytes it moved before the cancel are the result.
    int RunOverlapped(bool isWrite, char* buffer, int length,
                      const std::function<bool(DWORD*)>& keepWaiting, bool* gaveUp);
};

class WyComIO_win : public AsyncFileIOBase_win, public WyComIO {
public:
    ~WyComIO_win() override { StopThreads(); }

    using WyComIO::OpenA;
    using WyComIO::OpenW;
    bool Open(const char* name, int baud, int dataBits, int parity, int stopBits,
              int flowControl) override;
    bool SetBaudRate(int baud) override;
    bool Open(const char* name) override;
    int ReadOnce(char* buffer, int length, int timeoutMs, const char* cancelFlag) override;
};

class WyLptIO_win : public AsyncFileIOBase_win, public WyLptIO {
public:
    ~WyLptIO_win() override { StopThreads(); }

    bool Open(const char* name) override;
};

class WyUsbIO_win : public AsyncFileIOBase_win, public WyUsbIO {
public:
    ~WyUsbIO_win() override { StopThreads(); }

    bool Open(const char* name) override;
};

#endif
