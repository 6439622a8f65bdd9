// A port with a window on its inner state for the tests: the socket or device handle and
// the counters of its reader and closing threads.
#ifndef WY_TEST_PORTPROBE_H
#define WY_TEST_PORTPROBE_H

#include <string>

#include "win/wysocketio_win.h"

namespace wytest {

template <typename Port>
class Probe : public Port {
public:
    ~Probe() override { this->StopThreads(); }

    SOCKET Socket() const { return this->socket.load(); }
    HANDLE Handle() const { return this->handle.load(); }  // of a device port
    int Fd() const { return static_cast<int>(this->socket.load()); }
    int ReaderStarts() const { return this->readerStarts.load(); }
    int CloserStarts() const { return this->closerStarts.load(); }
    int CloserExited() const { return this->closerExited.load(); }
    int RingCount() const { return this->ring->Count(); }
    bool RingEmpty() const { return this->ring->IsEmpty(); }
    // The address the threaded port prints in its closing-thread lines.
    const void* ThreadPart() const { return static_cast<const WyThreadIO*>(this); }
};

using TcpProbe = Probe<WyTcpClientIO_win>;
using UdpProbe = Probe<WyUdpClientIO_win>;

// The local port of a socket, in host byte order.
int LocalPortOf(SOCKET s);
// The local address of a socket, dotted.
std::string LocalAddressOf(SOCKET s);

}  // namespace wytest

#endif
