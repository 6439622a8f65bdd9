// The Windows Bluetooth classes: Windows offers this SDK no Bluetooth implementation, so
// they keep the portable bodies (every open false, nothing else happens).
#ifndef WY_BLUETOOTHIO_WIN_H
#define WY_BLUETOOTHIO_WIN_H

#include "wybluetoothio.h"

class WyBtSppBaseIO_win : public WyBtSppBaseIO {
public:
    ~WyBtSppBaseIO_win() override { StopThreads(); }
};

class WyBleBaseIO_win : public WyBleBaseIO {
public:
    ~WyBleBaseIO_win() override { StopThreads(); }
};

class WyBtSppServerSocket_win : public WyBtSppServerSocket {};

#endif
