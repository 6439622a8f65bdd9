// USB printer opened by vendor and product id.
#ifndef WY_USBVIDPIDIO_WIN_H
#define WY_USBVIDPIDIO_WIN_H

#include "wyasyncfileio_win.h"

class WyUsbBaseOnVidPidIO_win : public AsyncFileIOBase_win, public WyUsbBaseOnVidPidIO {
public:
    ~WyUsbBaseOnVidPidIO_win() override { StopThreads(); }
};

#endif
