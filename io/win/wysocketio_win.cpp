/*
 * Keeps one socket in an atomic that Close swaps out while SocketUse counts the calls still inside
 * it, so Close can shut the socket down, wait for them and only then release it. Send and receive
 * time-outs are cached per socket, so a transfer sets an option only when its time-out changes.
 * The TCP open creates, optionally binds, resolves and connects within a time limit before
 * starting the reader. The UDP open binds when asked, fixes the remote address and sends a
 * one-byte probe before starting its reader. In every transfer a time-out reads as 0 bytes and any
 * other error as WyIOResultFailed.
 */
#include "win/wysocketio_win.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

sockaddr_in Address(ULONG ip, int port) {
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = ip;
    return address;
}

bool HasText(const char* text) { return text != nullptr && *text != '\0'; }

// Send, SendTo and ReceiveFrom: a time-out moved nothing, every other error fails.
int TimeoutIsZero() { return WSAGetLastError() == WSAETIMEDOUT ? 0 : WyIOResultFailed; }

}  // namespace

// ---------------------------------------------------------------------------------------
// WySocketIO_win

WySocketIO_win::SocketUse::SocketUse(WySocketIO_win& owner) : port(owner) {
    // The count rises before the socket is read: Close takes the socket before it waits for the
    // count to reach zero, so this call either holds the old socket while Close waits or reads
    // INVALID_SOCKET.
    port.socketUsers.fetch_add(1);
    s = port.socket.load();
}

WySocketIO_win::SocketUse::~SocketUse() { port.socketUsers.fetch_sub(1); }

WySocketIO_win::WySocketIO_win() {
    WSADATA data;
    // Each object makes its own start-up, balanced by WSACleanup in the destructor; a failure is
    // only printed and construction goes on.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) std::fprintf(stderr, "Unable to load Winsock\n");
}

WySocketIO_win::~WySocketIO_win() {
    // The threads are stopped before the start-up is released, so that none of them is still
    // inside a socket call.
    StopThreads();
    WSACleanup();
}

bool WySocketIO_win::CreateSocket(int type, int protocol) {
    SOCKET s = static_cast<SOCKET>(::socket(AF_INET, type, protocol));
    if (s == INVALID_SOCKET) return false;
    // A new socket holds none of the cached time-outs, so both are reset before the socket is
    // published and the next transfer sets them again.
    sendTimeoutHeld.store(kUnknownTimeout);
    receiveTimeoutHeld.store(kUnknownTimeout);
    socket.store(s);
    return true;
}

bool WySocketIO_win::SetOption(int level, int name, const char* value, int length) {
    SocketUse use(*this);
    return ::setsockopt(use.Get(), level, name, value, length) == 0;
}

bool WySocketIO_win::SetDwordOption(int name, DWORD value) {
    return SetOption(SOL_SOCKET, name, reinterpret_cast<const char*>(&value), sizeof value);
}

bool WySocketIO_win::Bind(const char* ip, int port) {
    // Without an address the socket takes the port on every local address.
    sockaddr_in local = Address(HasText(ip) ? inet_addr(ip) : htonl(INADDR_ANY), port);
    SocketUse use(*this);
    return ::bind(use.Get(), reinterpret_cast<const sockaddr*>(&local),
                  static_cast<int>(sizeof local)) == 0;
}

bool WySocketIO_win::SetLinger(bool on, int seconds) {
    LINGER value;
    value.l_onoff = on ? 1 : 0;
    // l_linger holds 16 bits, so seconds is masked: 70000 becomes 4464.
    value.l_linger = static_cast<u_short>(seconds & 0xFFFF);
    return SetOption(SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&value), sizeof value);
}

bool WySocketIO_win::SetReuseAddress(bool on) { return SetDwordOption(SO_REUSEADDR, on ? 1 : 0); }

bool WySocketIO_win::SetSendBufferSize(int bytes) {
    return SetOption(SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

bool WySocketIO_win::SetReceiveBufferSize(int bytes) {
    return SetOption(SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

bool WySocketIO_win::SetTimeout(int name, int ms, std::atomic<std::int64_t>& held) {
    // The cache is cleared first, so that a failed option call leaves it unknown and the next Use
    // call tries again instead of trusting an old value.
    held.store(kUnknownTimeout);
    if (!SetDwordOption(name, static_cast<DWORD>(ms))) return false;
    held.store(static_cast<DWORD>(ms));
    return true;
}

bool WySocketIO_win::SetReceiveTimeout(int ms) { return SetTimeout(SO_RCVTIMEO, ms, receiveTimeoutHeld); }

bool WySocketIO_win::SetSendTimeout(int ms) { return SetTimeout(SO_SNDTIMEO, ms, sendTimeoutHeld); }

bool WySocketIO_win::UseSendTimeout(int ms) {
    // The 64-bit cache is compared with the 32-bit unsigned value, so kUnknownTimeout (-1) never
    // matches and the option is always set on a fresh socket.
    return sendTimeoutHeld.load() == static_cast<DWORD>(ms) || SetSendTimeout(ms);
}

bool WySocketIO_win::UseReceiveTimeout(int ms) {
    return receiveTimeoutHeld.load() == static_cast<DWORD>(ms) || SetReceiveTimeout(ms);
}

bool WySocketIO_win::IsOpened() { return socket.load() != INVALID_SOCKET; }

void WySocketIO_win::Close() {
    // The reader's receive would only see the stop after its receive time-out; shutting
    // the receiving side down ends that receive at once, with nothing received.
    stopFlag.store(1);
    SOCKET current = socket.load();
    if (current != INVALID_SOCKET && IsReaderRunning()) ::shutdown(current, SD_RECEIVE);
    StopReader();
    // Only the call that swaps out a live socket goes on to close it; a repeated Close returns
    // here.
    SOCKET s = socket.exchange(INVALID_SOCKET);
    if (s == INVALID_SOCKET) return;
    // A writer may still be inside a send on this socket; a send blocked on a full buffer
    // would hold the close for its whole time-out, so the socket is shut down under it.
    if (socketUsers.load() != 0) ::shutdown(s, SD_BOTH);
    while (socketUsers.load() != 0) SleepMs(1);
    ::closesocket(s);
    AwaitReaderLeft();
}

void WySocketIO_win::SleepMs(int ms) {
    // Negative waits are treated as zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 0));
}

// ---------------------------------------------------------------------------------------
// WyTcpClientIO_win

WyTcpClientIO_win::~WyTcpClientIO_win() { StopThreads(); }

bool WyTcpClientIO_win::Open(const char* name) { return Open(nullptr, name, 9100, 5000); }

bool WyTcpClientIO_win::Open(const char* localIp, const char* host, int port, int timeoutMs) {
    // An open port keeps its connection and its one reader.
    if (host == nullptr || IsOpened()) return false;
    if (!CreateSocket(SOCK_STREAM, IPPROTO_TCP)) return false;
    // A failed bind closes the port through CloseAndNotify; the IsOpened check after the address
    // lookup then ends the open.
    if (HasText(localIp) && !Bind(localIp, 0)) CloseAndNotify();

    ULONG address = inet_addr(host);
    if (address == INADDR_NONE) {
        hostent* entry = gethostbyname(host);
        if (entry != nullptr && entry->h_addr_list != nullptr && entry->h_addr_list[0] != nullptr)
            std::memcpy(&address, entry->h_addr_list[0], sizeof address);
        else
            address = inet_addr(host);
    }
    if (!IsOpened()) return false;
    if (!Connect(address, port, timeoutMs)) {
        CloseAndNotify();
        return false;
    }
    SetChunkSizeDirect(1024);
    StartReadThread();
    return true;
}

bool WyTcpClientIO_win::Connect(ULONG address, int port, int timeoutMs) {
    sockaddr_in remote = Address(address, port);
    const sockaddr* name = reinterpret_cast<const sockaddr*>(&remote);
    const int nameLength = static_cast<int>(sizeof remote);
    SocketUse use(*this);
    SOCKET s = use.Get();
    // A time-out of zero or less leaves the connect blocking, bounded only by the system.
    if (timeoutMs <= 0) return ::connect(s, name, nameLength) == 0;

    // The connect is bounded by the open's time-out: it starts without blocking, the
    // outcome is awaited for at most timeoutMs, and the socket then blocks again.
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return false;
    bool connected = ::connect(s, name, nameLength) == 0;
    // WSAEWOULDBLOCK means the connect is under way. A finished connect, good or bad, makes the
    // poll report the socket, so SO_ERROR tells success from failure; a poll time-out leaves
    // connected false.
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
        WSAPOLLFD entry = {s, POLLOUT, 0};
        if (WSAPoll(&entry, 1, timeoutMs) == 1) {
            int error = 0;
            int length = sizeof error;
            connected = ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                                     &length) == 0 &&
                        error == 0;
        }
    }
    u_long blocking = 0;
    // Blocking mode comes back on every path, and a failure to restore it fails the connect even
    // when it succeeded.
    if (ioctlsocket(s, FIONBIO, &blocking) != 0) return false;
    return connected;
}

int WyTcpClientIO_win::Send(const char* data, int length) {
    SocketUse use(*this);
    int n = ::send(use.Get(), data, length, 0);
    if (n == SOCKET_ERROR) return TimeoutIsZero();
    return n;
}

int WyTcpClientIO_win::Receive(char* buffer, int length) {
    SocketUse use(*this);
    int n = ::recv(use.Get(), buffer, length, 0);
    if (n > 0) return n;
    // The end that a close makes to wake the reader is no hang-up of the printer.
    if (n == 0 && stopFlag.load()) return 0;
    // Outside a close, a zero-byte receive means the peer closed the connection, which counts as
    // failure.
    if (n == 0) {
        std::printf("socket recv 0. connection closed. we return -1.\r\n");
        std::fflush(stdout);
        return WyIOResultFailed;
    }
    int error = WSAGetLastError();
    // With the receive time-out set, WSAETIMEDOUT means nothing arrived in time, reported as 0
    // bytes.
    if (error == WSAETIMEDOUT) return 0;
    std::printf("recv failed: %d\n", error);
    std::fflush(stdout);
    return WyIOResultFailed;
}

bool WyTcpClientIO_win::SetKeepAlive(bool on) { return SetDwordOption(SO_KEEPALIVE, on ? 1 : 0); }

bool WyTcpClientIO_win::SetKeepAliveValues(bool on, int idleMs, int intervalMs, int) {
    tcp_keepalive values;
    values.onoff = on ? 1 : 0;
    values.keepalivetime = static_cast<ULONG>(idleMs);
    values.keepaliveinterval = static_cast<ULONG>(intervalMs);
    DWORD returned = 0;
    SocketUse use(*this);
    return WSAIoctl(use.Get(), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned,
                    nullptr, nullptr) == 0;
}

int WyTcpClientIO_win::WriteOnce(const char* data, int length, int timeoutMs) {
    if (!UseSendTimeout(timeoutMs)) return WyIOResultFailed;
    return Send(data, length);
}

int WyTcpClientIO_win::ReadOnce(char* buffer, int length, int, const char*) {
    // Each read waits at most 100 ms for data before returning 0.
    if (!UseReceiveTimeout(100)) return WyIOResultFailed;
    return Receive(buffer, length);
}

// ---------------------------------------------------------------------------------------
// WyUdpClientIO_win

WyUdpClientIO_win::~WyUdpClientIO_win() { StopThreads(); }

bool WyUdpClientIO_win::Open(const char* name) { return Open(nullptr, 0, name, 5100); }

bool WyUdpClientIO_win::Open(const char* localIp, int localPort, const char* remoteIp,
                             int remotePort) {
    // The qualified name calls this class's OpenWithoutReader directly, not through virtual
    // dispatch.
    if (!WyUdpClientIO_win::OpenWithoutReader(localIp, localPort, remoteIp, remotePort))
        return false;
    const char probe = 0x00;
    // Unless Write reports the one probe byte as written within 1000 ms, the port is closed and
    // notified, and no reader starts.
    if (Write(&probe, 1, 1000) != 1) CloseAndNotify();
    if (IsOpened()) {
        SetChunkSizeDirect(1024);
        StartReadThread();
    }
    return IsOpened();
}

bool WyUdpClientIO_win::OpenWithoutReader(const char* localIp, int localPort, const char* remoteIp,
                                          int remotePort) {
    // An open port keeps its socket and its reader.
    if (remoteIp == nullptr || IsOpened()) return false;
    if (!CreateSocket(SOCK_DGRAM, 0)) return false;
    // A bind happens only when a local address or a nonzero port is given; the port is cut to 16
    // bits.
    if ((HasText(localIp) || (localPort & 0xFFFF) != 0) && !Bind(localIp, localPort & 0xFFFF))
        CloseAndNotify();
    if (!IsOpened()) return false;
    remoteAddress = inet_addr(remoteIp);
    this->remotePort = static_cast<std::uint16_t>(remotePort & 0xFFFF);
    return IsOpened();
}

int WyUdpClientIO_win::SendTo(const char* data, int length, std::uint32_t ip, int port) {
    sockaddr_in to = Address(ip, port);
    SocketUse use(*this);
    int n = ::sendto(use.Get(), data, length, 0, reinterpret_cast<const sockaddr*>(&to),
                     static_cast<int>(sizeof to));
    if (n == SOCKET_ERROR) return TimeoutIsZero();
    return n;
}

int WyUdpClientIO_win::ReceiveFrom(char* buffer, int length, std::uint32_t* ip,
                                   std::uint16_t* port) {
    sockaddr_in from;
    std::memset(&from, 0, sizeof from);
    int fromLength = sizeof from;
    SocketUse use(*this);
    int n = ::recvfrom(use.Get(), buffer, length, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n == SOCKET_ERROR) return TimeoutIsZero();
    if (ip != nullptr) *ip = from.sin_addr.s_addr;
    // Address and port are handed out in network byte order, as the socket address holds them.
    if (port != nullptr) *port = from.sin_port;
    return n;
}

bool WyUdpClientIO_win::SetBroadcast(bool on) { return SetDwordOption(SO_BROADCAST, on ? 1 : 0); }

int WyUdpClientIO_win::WriteOnce(const char* data, int length, int timeoutMs) {
    if (!UseSendTimeout(timeoutMs)) return WyIOResultFailed;
    return SendTo(data, length, remoteAddress, remotePort);
}

int WyUdpClientIO_win::ReadOnce(char* buffer, int length, int, const char*) {
    // Each read waits at most 1000 ms for a datagram before returning 0.
    if (!UseReceiveTimeout(1000)) return WyIOResultFailed;
    return ReceiveFrom(buffer, length, nullptr, nullptr);
}
