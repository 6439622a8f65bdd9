// USB printer opened by vendor and product id.
#ifndef WY_USBVIDPIDIO_WIN_H
#define WY_USBVIDPIDIO_WIN_H

#include "wyasyncfileio_win.h"

class WyUsbBaseOnVidPidIO_win : public AsyncFileIOBase_win, public WyUsbBaseOnVidPidIO {
public:
    ~WyUsbBaseOnVidPidIO_win() override { StopThreads(); }

    bool OpenByVidPid(int vid, int pid) override;
    bool Open(const char* text) override;

    // The first present USB printer whose device interface path holds both ids, cut to
    // pathSize - 1 characters.
    bool FindDevicePath(int vid, int pid, char* path, int pathSize);
};

#endif
