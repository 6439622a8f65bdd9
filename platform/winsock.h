// Windows Sockets 2 as the socket ports and the discovery use it. On Windows the real
// headers provide it; on Linux this stand-in offers the same names over BSD sockets.
//
// What the stand-in keeps of Windows: SOCKET handles and INVALID_SOCKET, start-up and
// clean-up counted per caller, the option calls' argument forms (millisecond time-outs as
// DWORD, the linger pair of u_short, buffer sizes read back as they were set), the
// per-socket keep-alive control SIO_KEEPALIVE_VALS, WSAGetLastError with the WSAE codes,
// sends that never raise SIGPIPE, a datagram larger than the buffer reported as
// WSAEMSGSIZE, blocking calls that a signal does not end (a blocking send takes the whole
// block), and gethostbyname answering from per-thread storage.
#ifndef WY_PLATFORM_WINSOCK_H
#define WY_PLATFORM_WINSOCK_H

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#else

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>

#include "platform/wintypes.h"

typedef std::uintptr_t SOCKET;
#define INVALID_SOCKET (static_cast<SOCKET>(~static_cast<SOCKET>(0)))
#define SOCKET_ERROR (-1)

#ifndef MAKEWORD
#define MAKEWORD(low, high) \
    (static_cast<WORD>((static_cast<BYTE>(low)) | (static_cast<WORD>(static_cast<BYTE>(high)) << 8)))
#endif

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

typedef struct sockaddr SOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN;
typedef struct in_addr IN_ADDR;
typedef struct hostent HOSTENT;

// The linger option as Windows takes it: two 16-bit values.
struct WyWsaLinger {
    u_short l_onoff;
    u_short l_linger;
};
typedef WyWsaLinger LINGER;

// The per-socket keep-alive control's argument (milliseconds).
struct tcp_keepalive {
    ULONG onoff;
    ULONG keepalivetime;
    ULONG keepaliveinterval;
};
#define SIO_KEEPALIVE_VALS 0x98000004u

struct WyWsaOverlapped;
typedef WyWsaOverlapped* LPWSAOVERLAPPED;
typedef void (*LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD error, DWORD transferred,
                                                   LPWSAOVERLAPPED overlapped, DWORD flags);

struct WSAPOLLFD {
    SOCKET fd;
    short events;
    short revents;
};
typedef WSAPOLLFD* LPWSAPOLLFD;

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
typedef struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001

// Start-up and clean-up. Each successful WSAStartup holds the library until its WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
// The last error of the calling thread's socket calls, as a WSAE code.
int WSAGetLastError();

int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
int bind(SOCKET s, const sockaddr* name, int nameLength);
int connect(SOCKET s, const sockaddr* name, int nameLength);
int send(SOCKET s, const char* data, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);
int sendto(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength);
int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
int getsockopt(SOCKET s, int level, int name, char* value, int* length);
int ioctlsocket(SOCKET s, long command, u_long* argument);
int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD inLength, LPVOID out, DWORD outLength,
             LPDWORD returned, LPWSAOVERLAPPED overlapped,
             LPWSAOVERLAPPED_COMPLETION_ROUTINE completion);
int WSAPoll(LPWSAPOLLFD fds, ULONG count, int timeoutMs);

// Host look-up that answers from storage of the calling thread, valid until that thread's
// next call. The machine's own name (what gethostname gives) lists the IPv4 addresses of
// its interfaces that are up, without loopback; only when there are none, 127.0.0.1.
struct hostent* WyWsaGetHostByName(const char* name);
#define gethostbyname WyWsaGetHostByName

// Not part of Windows Sockets: how many start-ups are held now (tests read it).
int WyWsaStartupCount();

#endif  // _WIN32
#endif
