// Windows Sockets implementation of the socket ports.
#ifndef WY_SOCKETIO_WIN_H
#define WY_SOCKETIO_WIN_H

#include <atomic>
#include <cstdint>

#include "platform/winsock.h"
#include "wysocketio.h"

// Holds the socket and one Windows Sockets start-up for the object's lifetime.
class WySocketIO_win : public virtual WySocketIO {
public:
    WySocketIO_win();
    ~WySocketIO_win() override;

    bool Bind(const char* ip, int port) override;
    bool SetLinger(bool on, int seconds) override;
    bool SetReuseAddress(bool on) override;
    bool SetSendBufferSize(int bytes) override;
    bool SetReceiveBufferSize(int bytes) override;
    bool SetReceiveTimeout(int ms) override;
    bool SetSendTimeout(int ms) override;

    bool IsOpened() override;
    void Close() override;
    void SleepMs(int ms) override;

protected:
    // Counts a socket call in progress for as long as it lives, so that Close does not
    // release the socket under it (and the number cannot be reused by another open
    // while a writer still holds it). A call that begins after Close took the socket
    // sees INVALID_SOCKET and fails.
    class SocketUse {
    public:
        explicit SocketUse(WySocketIO_win& port);
        ~SocketUse();
        SocketUse(const SocketUse&) = delete;
        SocketUse& operator=(const SocketUse&) = delete;
        SOCKET Get() const { return s; }

    private:
        WySocketIO_win& port;
        SOCKET s;
    };

    // Takes a new socket for an open; false when the system refuses one.
    bool CreateSocket(int type, int protocol);
    bool SetOption(int level, int name, const char* value, int length);
    bool SetDwordOption(int name, DWORD value);

    // The send and receive time-outs that the transfers ask for, set on the socket only
    // when they differ from what it holds: an option call per transfer costs a third of
    // a loopback send.
    bool UseSendTimeout(int ms);
    bool UseReceiveTimeout(int ms);

    std::atomic<SOCKET> socket{INVALID_SOCKET};

private:
    static constexpr std::int64_t kUnknownTimeout = -1;
    bool SetTimeout(int name, int ms, std::atomic<std::int64_t>& held);

    std::atomic<int> socketUsers{0};
    // The time-outs the current socket holds, kUnknownTimeout before they are set.
    std::atomic<std::int64_t> sendTimeoutHeld{kUnknownTimeout};
    std::atomic<std::int64_t> receiveTimeoutHeld{kUnknownTimeout};
};

class WyTcpClientIO_win : public WySocketIO_win, public WyTcpClientIO {
public:
    ~WyTcpClientIO_win() override;

    bool Open(const char* name) override;  // the host on port 9100, 5000 ms
    bool Open(const char* localIp, const char* host, int port, int timeoutMs) override;
    int Send(const char* data, int length) override;
    int Receive(char* buffer, int length) override;
    bool SetKeepAlive(bool on) override;
    bool SetKeepAliveValues(bool on, int idleMs, int intervalMs, int probeCount) override;

    int WriteOnce(const char* data, int length, int timeoutMs) override;
    int ReadOnce(char* buffer, int length, int timeoutMs, const char* cancelFlag) override;

private:
    bool Connect(ULONG address, int port, int timeoutMs);
};

class WyUdpClientIO_win : public WySocketIO_win, public WyUdpClientIO {
public:
    ~WyUdpClientIO_win() override;

    bool Open(const char* name) override;  // the remote on port 5100, no local bind
    bool Open(const char* localIp, int localPort, const char* remoteIp, int remotePort) override;
    bool OpenWithoutReader(const char* localIp, int localPort, const char* remoteIp,
                           int remotePort) override;
    int SendTo(const char* data, int length, std::uint32_t ip, int port) override;
    int ReceiveFrom(char* buffer, int length, std::uint32_t* ip, std::uint16_t* port) override;
    bool SetBroadcast(bool on) override;

    int WriteOnce(const char* data, int length, int timeoutMs) override;
    int ReadOnce(char* buffer, int length, int timeoutMs, const char* cancelFlag) override;
};

#endif
