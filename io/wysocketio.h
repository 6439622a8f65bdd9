// Portable bases of the socket ports; their own operations answer false or -1. The
// instantiated classes are the _win ones.
#ifndef WY_SOCKETIO_H
#define WY_SOCKETIO_H

#include <cstdint>

#include "wythreadio.h"

// Virtual inheritance here and in the two classes below keeps one shared WyThreadIO, with its ring
// and thread counts, in any concrete port that reaches it by more than one path.
class WySocketIO : public virtual WyThreadIO {
public:
    virtual bool Bind(const char* ip, int port);
    virtual bool BindA(const char* ip, int port);
    virtual bool BindW(const wchar_t* ip, int port);
    virtual bool SetLinger(bool on, int seconds);
    virtual bool SetReuseAddress(bool on);
    virtual bool SetSendBufferSize(int bytes);
    virtual bool SetReceiveBufferSize(int bytes);
    // Answers whether the timeout took effect; discovery records a new receive timeout only on
    // true.
    virtual bool SetReceiveTimeout(int ms);
    virtual bool SetSendTimeout(int ms);
};

class WyTcpClientIO : public virtual WySocketIO {
public:
    using WyIO::Open;
    using WyIO::OpenA;
    using WyIO::OpenW;
    // These overloads differ in parameters from WyIO's, so without the using-declarations above
    // they would hide WyIO's Open, OpenA and OpenW; the same holds for the UDP class.
    virtual bool OpenA(const char* localIp, const char* host, int port, int timeoutMs);
    virtual bool OpenW(const wchar_t* localIp, const wchar_t* host, int port, int timeoutMs);
    virtual bool Open(const char* localIp, const char* host, int port, int timeoutMs);
    virtual int Send(const char* data, int length);
    virtual int Receive(char* buffer, int length);
    virtual bool SetKeepAlive(bool on);
    virtual bool SetKeepAliveValues(bool on, int idleMs, int intervalMs, int probeCount);
};

// The UDP port; DiscoverOnAddressA and W open it with OpenWithoutReader and then write the query
// and call ReceiveFrom on it themselves.
class WyUdpClientIO : public virtual WySocketIO {
public:
    using WyIO::Open;
    using WyIO::OpenA;
    using WyIO::OpenW;
    virtual bool OpenA(const char* localIp, int localPort, const char* remoteIp, int remotePort);
    virtual bool OpenW(const wchar_t* localIp, int localPort, const wchar_t* remoteIp, int remotePort);
    virtual bool Open(const char* localIp, int localPort, const char* remoteIp, int remotePort);
    virtual bool OpenWithoutReader(const char* localIp, int localPort, const char* remoteIp,
                                   int remotePort);
    virtual bool OpenWithoutReaderA(const char* localIp, int localPort, const char* remoteIp,
                                    int remotePort);
    virtual bool OpenWithoutReaderW(const wchar_t* localIp, int localPort, const wchar_t* remoteIp,
                                    int remotePort);
    virtual int SendTo(const char* data, int length, std::uint32_t ip, int port);
    // Fills ip and port with the sender's address; discovery prints ip's four bytes in memory
    // order.
    virtual int ReceiveFrom(char* buffer, int length, std::uint32_t* ip, std::uint16_t* port);
    virtual bool SetBroadcast(bool on);

protected:
    std::uint32_t remoteAddress = 0;  // IPv4, network byte order
    std::uint16_t remotePort = 0;     // host byte order
};

#endif
