// Portable bases of the device ports (serial, parallel, USB by path, USB by ids, spooler).
// They carry no device code: their opens answer false. The instantiated classes are the
// _win ones.
#ifndef WY_DEVICEIO_H
#define WY_DEVICEIO_H

#include "wythreadio.h"

class WyComIO : public virtual WyThreadIO {
public:
    using WyIO::OpenA;
    using WyIO::OpenW;
    virtual bool OpenA(const char* name, int baud, int dataBits, int parity, int stopBits,
                       int flowControl);
    virtual bool OpenW(const wchar_t* name, int baud, int dataBits, int parity, int stopBits,
                       int flowControl);
    virtual bool Open(const char* name, int baud, int dataBits, int parity, int stopBits,
                      int flowControl);
    virtual bool SetBaudRate(int baud);
    virtual bool Reserved4(int);

    bool Open(const char* name) override;
};

class WyLptIO : public virtual WyThreadIO {};

class WyUsbIO : public virtual WyThreadIO {};

class WyUsbBaseOnVidPidIO : public virtual WyThreadIO {
public:
    virtual bool OpenByVidPid(int vid, int pid);
    virtual bool Reserved1(int, int, int);

    bool Open(const char* text) override;
};

class WyPrnIO : public virtual WyThreadIO {};

#endif
