// Windows Sockets implementation of the socket ports.
#ifndef WY_SOCKETIO_WIN_H
#define WY_SOCKETIO_WIN_H

#include "wysocketio.h"

class WySocketIO_win : public virtual WySocketIO {};

class WyTcpClientIO_win : public WySocketIO_win, public WyTcpClientIO {
public:
    ~WyTcpClientIO_win() override { StopThreads(); }
};

class WyUdpClientIO_win : public WySocketIO_win, public WyUdpClientIO {
public:
    ~WyUdpClientIO_win() override { StopThreads(); }
};

#endif
