// Overlapped device ports: serial, parallel and USB printer by device path.
#ifndef WY_ASYNCFILEIO_WIN_H
#define WY_ASYNCFILEIO_WIN_H

#include "wydeviceio.h"

class AsyncFileIOBase_win : public virtual WyThreadIO {};

class WyComIO_win : public AsyncFileIOBase_win, public WyComIO {
public:
    ~WyComIO_win() override { StopThreads(); }
};

class WyLptIO_win : public AsyncFileIOBase_win, public WyLptIO {
public:
    ~WyLptIO_win() override { StopThreads(); }
};

class WyUsbIO_win : public AsyncFileIOBase_win, public WyUsbIO {
public:
    ~WyUsbIO_win() override { StopThreads(); }
};

#endif
