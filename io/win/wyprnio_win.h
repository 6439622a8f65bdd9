// Spooler printer port: raw documents on a printer queue.
#ifndef WY_PRNIO_WIN_H
#define WY_PRNIO_WIN_H

#include <atomic>

#include "platform/kernel32.h"
#include "platform/winspool.h"
#include "wydeviceio.h"

// Keeps one raw document open on the queue at all times; Flush ends it, so that the
// spooler prints it as one job, and starts the next.
class WyPrnIO_win : public WyPrnIO {
public:
    ~WyPrnIO_win() override { StopThreads(); }

    bool Open(const char* printerName) override;
    bool IsOpened() override;
    void Close() override;
    int Flush() override;
    int WriteOnce(const char* data, int length, int timeoutMs) override;
    int ReadOnce(char* buffer, int length, int timeoutMs, const char* cancelFlag) override;

private:
    DWORD StartDocument();

    std::atomic<HANDLE> printerHandle{INVALID_HANDLE_VALUE};
};

#endif
