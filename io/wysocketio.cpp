/*
 * Default bodies for the socket port classes: each real operation fails, answering false or
 * WyIOResultFailed, and the A and W entry points only forward. A variants pass their narrow
 * strings straight to the virtual narrow operation. W variants hand their wide strings to
 * WyWithNarrow, call the narrow operation with the converted text inside the lambda and return its
 * result. A derived class that overrides only the narrow Open, OpenWithoutReader or Bind therefore
 * serves all three spellings.
 */
#include "wysocketio.h"

bool WySocketIO::Bind(const char*, int) { return false; }
bool WySocketIO::BindA(const char* ip, int port) { return Bind(ip, port); }
bool WySocketIO::BindW(const wchar_t* ip, int port) {
    // Bind is virtual, so the converted address reaches a derived class's Bind, not the failing
    // default here.
    return WyWithNarrow(ip, [&](const char* i) { return Bind(i, port); });
}
bool WySocketIO::SetLinger(bool, int) { return false; }
bool WySocketIO::SetReuseAddress(bool) { return false; }
bool WySocketIO::SetSendBufferSize(int) { return false; }
bool WySocketIO::SetReceiveBufferSize(int) { return false; }
// A false answer leaves the discovery exchange's record of its timeout unchanged, so it tries the
// change again on the next pass.
bool WySocketIO::SetReceiveTimeout(int) { return false; }
bool WySocketIO::SetSendTimeout(int) { return false; }

bool WyTcpClientIO::OpenA(const char* localIp, const char* host, int port, int timeoutMs) {
    return Open(localIp, host, port, timeoutMs);
}
bool WyTcpClientIO::OpenW(const wchar_t* localIp, const wchar_t* host, int port, int timeoutMs) {
    return WyWithNarrow(localIp, host, [&](const char* l, const char* h) {
        return Open(l, h, port, timeoutMs);
    });
}
bool WyTcpClientIO::Open(const char*, const char*, int, int) { return false; }
int WyTcpClientIO::Send(const char*, int) { return WyIOResultFailed; }
int WyTcpClientIO::Receive(char*, int) { return WyIOResultFailed; }
bool WyTcpClientIO::SetKeepAlive(bool) { return false; }
bool WyTcpClientIO::SetKeepAliveValues(bool, int, int, int) { return false; }

bool WyUdpClientIO::OpenA(const char* localIp, int localPort, const char* remoteIp, int remotePort) {
    return Open(localIp, localPort, remoteIp, remotePort);
}
bool WyUdpClientIO::OpenW(const wchar_t* localIp, int localPort, const wchar_t* remoteIp,
                          int remotePort) {
    return WyWithNarrow(localIp, remoteIp, [&](const char* l, const char* r) {
        return Open(l, localPort, r, remotePort);
    });
}
bool WyUdpClientIO::Open(const char*, int, const char*, int) { return false; }
bool WyUdpClientIO::OpenWithoutReader(const char*, int, const char*, int) { return false; }
bool WyUdpClientIO::OpenWithoutReaderA(const char* localIp, int localPort, const char* remoteIp,
                                       int remotePort) {
    return OpenWithoutReader(localIp, localPort, remoteIp, remotePort);
}
bool WyUdpClientIO::OpenWithoutReaderW(const wchar_t* localIp, int localPort,
                                       const wchar_t* remoteIp, int remotePort) {
    return WyWithNarrow(localIp, remoteIp, [&](const char* l, const char* r) {
        return OpenWithoutReader(l, localPort, r, remotePort);
    });
}
int WyUdpClientIO::SendTo(const char*, int, std::uint32_t, int) { return WyIOResultFailed; }
// The failure answer is negative, which the discovery exchange meets by sleeping 1 ms and
// receiving again until its round ends.
int WyUdpClientIO::ReceiveFrom(char*, int, std::uint32_t*, std::uint16_t*) { return WyIOResultFailed; }
bool WyUdpClientIO::SetBroadcast(bool) { return false; }
