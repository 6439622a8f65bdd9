// Windows Sockets on BSD sockets. Each call does what the Windows call does and leaves
// errno as the system set it, so that WSAGetLastError reports the failure.
#ifndef _WIN32

#include "platform/winsock.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <strings.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::atomic<int> startups{0};

int Fd(SOCKET s) { return static_cast<int>(s); }

int Fail(int error) {
    errno = error;
    return SOCKET_ERROR;
}

int Result(long r) { return r < 0 ? SOCKET_ERROR : static_cast<int>(r); }

struct ErrnoCode {
    int error;
    int code;
};

// The stand-in meets EAGAIN only when a send or receive time-out runs out (its one
// non-blocking use is connect, which reports EINPROGRESS); Windows calls that WSAETIMEDOUT.
const ErrnoCode kErrnoCodes[] = {
    {EAGAIN, WSAETIMEDOUT},        {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNRESET, WSAECONNRESET},   {EPIPE, WSAECONNRESET},
    {EINPROGRESS, WSAEWOULDBLOCK}, {EALREADY, WSAEALREADY},
    {EINTR, WSAEINTR},             {EBADF, WSAENOTSOCK},
    {ENOTSOCK, WSAENOTSOCK},       {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},            {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},           {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},           {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},       {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT}, {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT}, {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT}, {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},   {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},       {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},     {ECONNABORTED, WSAECONNABORTED},
    {ENOBUFS, WSAENOBUFS},         {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},         {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},     {ECONNREFUSED, WSAECONNREFUSED},
    {ENAMETOOLONG, WSAENAMETOOLONG}, {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    // No socket call leaves ENOENT; gethostbyname leaves it for a name it cannot find.
    {ENOENT, WSAHOST_NOT_FOUND},
};

int CodeOf(int error) {
    if (error == 0) return 0;
    for (const ErrnoCode& e : kErrnoCodes)
        if (e.error == error) return e.code;
    return WSAEINVAL;
}

bool IsTimeoutOption(int level, int name) {
    return level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO);
}

// Windows has no signals, so no socket call there ends because of one. Here a signal
// ends a blocking call with EINTR, even under SA_RESTART when the socket has a time-out,
// or cuts a send short; the calls below then go on waiting with what remains of the
// socket's time-out and carry on from where they were stopped.
using Clock = std::chrono::steady_clock;

// Milliseconds from now until end, rounded up so that a wait for them does not end before
// it; 0 once end has passed.
int MsUntil(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<int>(std::min<long long>((left + 999) / 1000, INT_MAX));
}

// poll as a wait that a signal does not end: it goes on with what remains of timeoutMs
// (negative: no limit).
int PollThroughSignals(pollfd* set, nfds_t count, int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int wait = timeoutMs;
    for (;;) {
        int n = ::poll(set, count, wait);
        if (n >= 0 || errno != EINTR) return n;
        if (timeoutMs >= 0) wait = MsUntil(end);
    }
}

// Milliseconds left of the socket's send or receive time-out (option) counted from start:
// -1 when the socket has none, 0 once it has run out.
int TimeLeft(int fd, int option, Clock::time_point start) {
    timeval tv;
    socklen_t size = sizeof tv;
    if (::getsockopt(fd, SOL_SOCKET, option, &tv, &size) != 0 || (tv.tv_sec == 0 && tv.tv_usec == 0))
        return -1;
    return MsUntil(start + std::chrono::seconds(tv.tv_sec) + std::chrono::microseconds(tv.tv_usec));
}

// Waits until fd is ready for events within what remains of its time-out option. False
// with errno EAGAIN, the time-out's own code, once the time is up.
bool AwaitReady(int fd, short events, int option, Clock::time_point start) {
    const int left = TimeLeft(fd, option, start);
    pollfd p = {fd, events, 0};
    const int n = left == 0 ? 0 : PollThroughSignals(&p, 1, left);
    if (n > 0) return true;
    if (n == 0) errno = EAGAIN;
    return false;
}

// One receive through recvmsg, so that a datagram cut short by the buffer shows.
int Receive(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength) {
    if (length < 0 || (length > 0 && buffer == nullptr)) return Fail(EFAULT);
    if (from != nullptr && (fromLength == nullptr || *fromLength < static_cast<int>(sizeof(sockaddr))))
        return Fail(EFAULT);
    iovec part;
    part.iov_base = buffer;
    part.iov_len = static_cast<std::size_t>(length);
    msghdr message;
    std::memset(&message, 0, sizeof message);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (from != nullptr) {
        message.msg_name = from;
        message.msg_namelen = static_cast<socklen_t>(*fromLength);
    }
    const Clock::time_point start = Clock::now();
    ssize_t n = ::recvmsg(Fd(s), &message, flags);
    if (n < 0 && errno == EINTR) {
        // Interrupted: wait for data with the time that remains, then take it at once (a
        // readiness that another reader used up is waited out again).
        do {
            if (!AwaitReady(Fd(s), POLLIN, SO_RCVTIMEO, start)) return SOCKET_ERROR;
            n = ::recvmsg(Fd(s), &message, flags | MSG_DONTWAIT);
        } while (n < 0 && (errno == EAGAIN || errno == EINTR));
    }
    if (n < 0) return SOCKET_ERROR;
    if (from != nullptr) *fromLength = static_cast<int>(message.msg_namelen);
    if (message.msg_flags & MSG_TRUNC) return Fail(EMSGSIZE);
    return static_cast<int>(n);
}

// Per-thread answer of gethostbyname, as Windows keeps it per thread.
constexpr int kMaxAddresses = 35;
struct HostAnswer {
    hostent entry;
    char name[NI_MAXHOST];
    char* aliases[1];
    in_addr addresses[kMaxAddresses];
    char* addressList[kMaxAddresses + 1];
};
thread_local HostAnswer hostAnswer;

void AddUnique(std::vector<in_addr_t>& list, in_addr_t address) {
    for (in_addr_t a : list)
        if (a == address) return;
    if (list.size() < static_cast<std::size_t>(kMaxAddresses)) list.push_back(address);
}

std::vector<in_addr_t> InterfaceAddresses() {
    std::vector<in_addr_t> list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) == 0) {
        for (ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
            if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
            if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
            AddUnique(list, reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        }
        ::freeifaddrs(all);
    }
    if (list.empty()) list.push_back(htonl(INADDR_LOOPBACK));
    return list;
}

bool IsOwnHostName(const char* name) {
    if (*name == '\0') return true;  // Windows reads an empty name as the local host
    char own[NI_MAXHOST] = {0};
    if (::gethostname(own, sizeof own - 1) != 0) return false;
    return ::strcasecmp(own, name) == 0;
}

std::vector<in_addr_t> LookUp(const char* name, char* canonical, std::size_t canonicalSize) {
    std::vector<in_addr_t> list;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* answer = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &answer) != 0) return list;
    for (addrinfo* a = answer; a != nullptr; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addr == nullptr) continue;
        AddUnique(list, reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    }
    if (answer != nullptr && answer->ai_canonname != nullptr)
        std::snprintf(canonical, canonicalSize, "%s", answer->ai_canonname);
    ::freeaddrinfo(answer);
    return list;
}

}  // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data) {
    if (data == nullptr) return WSAEFAULT;
    BYTE major = static_cast<BYTE>(versionRequested & 0xFF);
    BYTE minor = static_cast<BYTE>(versionRequested >> 8);
    if (major < 1) return WSAVERNOTSUPPORTED;
    std::memset(data, 0, sizeof *data);
    bool above = major > 2 || (major == 2 && minor >= 2);
    data->wVersion = above ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    std::snprintf(data->szDescription, sizeof data->szDescription, "WinSock 2.0");
    std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
    startups.fetch_add(1);
    return 0;
}

int WSACleanup() {
    int held = startups.load();
    while (held > 0) {
        if (startups.compare_exchange_weak(held, held - 1)) return 0;
    }
    return Fail(EINVAL);
}

int WyWsaStartupCount() { return startups.load(); }

int WSAGetLastError() { return CodeOf(errno); }

int closesocket(SOCKET s) { return Result(::close(Fd(s))); }

int shutdown(SOCKET s, int how) { return Result(::shutdown(Fd(s), how)); }

int bind(SOCKET s, const sockaddr* name, int nameLength) {
    if (nameLength < 0) return Fail(EFAULT);
    return Result(::bind(Fd(s), name, static_cast<socklen_t>(nameLength)));
}

int connect(SOCKET s, const sockaddr* name, int nameLength) {
    if (nameLength < 0) return Fail(EFAULT);
    const Clock::time_point start = Clock::now();
    if (::connect(Fd(s), name, static_cast<socklen_t>(nameLength)) == 0) return 0;
    if (errno != EINTR) return SOCKET_ERROR;
    // The connection goes on after the signal; its outcome comes within what remains of
    // the time-out that bounds a connect (the send time-out).
    if (!AwaitReady(Fd(s), POLLOUT, SO_SNDTIMEO, start)) {
        if (errno == EAGAIN) errno = ETIMEDOUT;
        return SOCKET_ERROR;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(Fd(s), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return SOCKET_ERROR;
    return error == 0 ? 0 : Fail(error);
}

namespace {

// A blocking send as Windows makes it: the whole block, unless the send time-out runs out
// or the connection fails; then the bytes accepted so far, or the error when there are none.
int SendBlock(SOCKET s, const char* data, int length, int flags, const sockaddr* to,
              socklen_t toLength) {
    flags |= MSG_NOSIGNAL;
    const Clock::time_point start = Clock::now();
    ssize_t n = ::sendto(Fd(s), static_cast<const void*>(data), static_cast<std::size_t>(length),
                         flags, to, toLength);
    if (n == length || (n < 0 && errno != EINTR)) return Result(n);
    int sent = n > 0 ? static_cast<int>(n) : 0;
    while (sent < length) {
        // Cut short by a signal or by the time-out: go on with what remains of it.
        if (!AwaitReady(Fd(s), POLLOUT, SO_SNDTIMEO, start)) break;
        n = ::sendto(Fd(s), static_cast<const void*>(data + sent),
                     static_cast<std::size_t>(length - sent), flags | MSG_DONTWAIT, to, toLength);
        if (n > 0) {
            sent += static_cast<int>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    return sent > 0 ? sent : SOCKET_ERROR;
}

}  // namespace

int send(SOCKET s, const char* data, int length, int flags) {
    if (length < 0) return Fail(EFAULT);
    return SendBlock(s, data, length, flags, nullptr, 0);
}

int recv(SOCKET s, char* buffer, int length, int flags) {
    return Receive(s, buffer, length, flags, nullptr, nullptr);
}

int sendto(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength) {
    if (length < 0 || toLength < 0) return Fail(EFAULT);
    return SendBlock(s, data, length, flags, to, static_cast<socklen_t>(toLength));
}

int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength) {
    return Receive(s, buffer, length, flags, from, fromLength);
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
    if (value == nullptr) return Fail(EFAULT);
    if (IsTimeoutOption(level, name)) {
        if (length < static_cast<int>(sizeof(DWORD))) return Fail(EFAULT);
        DWORD ms;
        std::memcpy(&ms, value, sizeof ms);
        timeval tv;
        tv.tv_sec = static_cast<time_t>(ms / 1000u);
        tv.tv_usec = static_cast<suseconds_t>((ms % 1000u) * 1000u);
        return Result(::setsockopt(Fd(s), level, name, &tv, sizeof tv));
    }
    if (level == SOL_SOCKET && name == SO_LINGER) {
        if (length < static_cast<int>(sizeof(LINGER))) return Fail(EFAULT);
        LINGER pair;
        std::memcpy(&pair, value, sizeof pair);
        struct linger system;
        system.l_onoff = pair.l_onoff;
        system.l_linger = pair.l_linger;
        return Result(::setsockopt(Fd(s), level, name, &system, sizeof system));
    }
    if (length < 0) return Fail(EFAULT);
    return Result(::setsockopt(Fd(s), level, name, static_cast<const void*>(value),
                               static_cast<socklen_t>(length)));
}

int getsockopt(SOCKET s, int level, int name, char* value, int* length) {
    if (value == nullptr || length == nullptr || *length < 0) return Fail(EFAULT);
    if (IsTimeoutOption(level, name)) {
        if (*length < static_cast<int>(sizeof(DWORD))) return Fail(EFAULT);
        timeval tv;
        socklen_t size = sizeof tv;
        if (::getsockopt(Fd(s), level, name, &tv, &size) != 0) return SOCKET_ERROR;
        DWORD ms = static_cast<DWORD>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
        std::memcpy(value, &ms, sizeof ms);
        *length = sizeof ms;
        return 0;
    }
    if (level == SOL_SOCKET && name == SO_LINGER) {
        if (*length < static_cast<int>(sizeof(LINGER))) return Fail(EFAULT);
        struct linger system;
        socklen_t size = sizeof system;
        if (::getsockopt(Fd(s), level, name, &system, &size) != 0) return SOCKET_ERROR;
        LINGER pair;
        pair.l_onoff = static_cast<u_short>(system.l_onoff);
        pair.l_linger = static_cast<u_short>(system.l_linger);
        std::memcpy(value, &pair, sizeof pair);
        *length = sizeof pair;
        return 0;
    }
    socklen_t size = static_cast<socklen_t>(*length);
    if (::getsockopt(Fd(s), level, name, static_cast<void*>(value), &size) != 0) return SOCKET_ERROR;
    *length = static_cast<int>(size);
    if (level == SOL_SOCKET && size == sizeof(int)) {
        int v;
        std::memcpy(&v, value, sizeof v);
        // Linux keeps twice the buffer size it was given (half for its own bookkeeping)
        // and reports that; Windows reports the size as it was set.
        if (name == SO_SNDBUF || name == SO_RCVBUF) v /= 2;
        if (name == SO_ERROR) v = CodeOf(v);
        std::memcpy(value, &v, sizeof v);
    }
    return 0;
}

int ioctlsocket(SOCKET s, long command, u_long* argument) {
    if (argument == nullptr) return Fail(EFAULT);
    if (command == static_cast<long>(FIONBIO)) {
        int flags = ::fcntl(Fd(s), F_GETFL);
        if (flags < 0) return SOCKET_ERROR;
        flags = *argument ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
        return Result(::fcntl(Fd(s), F_SETFL, flags));
    }
    if (command == static_cast<long>(FIONREAD)) {
        int pending = 0;
        if (::ioctl(Fd(s), FIONREAD, &pending) != 0) return SOCKET_ERROR;
        *argument = static_cast<u_long>(pending);
        return 0;
    }
    return Fail(EINVAL);
}

int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD inLength, LPVOID, DWORD, LPDWORD returned,
             LPWSAOVERLAPPED, LPWSAOVERLAPPED_COMPLETION_ROUTINE) {
    if (code != SIO_KEEPALIVE_VALS) return Fail(EOPNOTSUPP);
    if (in == nullptr || inLength < sizeof(tcp_keepalive)) return Fail(EFAULT);
    tcp_keepalive values;
    std::memcpy(&values, in, sizeof values);
    int on = values.onoff ? 1 : 0;
    if (::setsockopt(Fd(s), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return SOCKET_ERROR;
    if (on) {
        // The control takes milliseconds, the system whole seconds (1 to 32767): round up.
        auto seconds = [](ULONG ms) {
            unsigned long s = (static_cast<unsigned long>(ms) + 999ul) / 1000ul;
            return static_cast<int>(s < 1 ? 1 : (s > 32767 ? 32767 : s));
        };
        int idle = seconds(values.keepalivetime);
        int interval = seconds(values.keepaliveinterval);
        if (::setsockopt(Fd(s), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0 ||
            ::setsockopt(Fd(s), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0)
            return SOCKET_ERROR;
    }
    if (returned != nullptr) *returned = 0;
    return 0;
}

int WSAPoll(LPWSAPOLLFD fds, ULONG count, int timeoutMs) {
    if (fds == nullptr && count != 0) return Fail(EFAULT);
    std::vector<pollfd> system(count);
    for (ULONG i = 0; i < count; ++i) {
        system[i].fd = Fd(fds[i].fd);
        system[i].events = fds[i].events;
        system[i].revents = 0;
    }
    const int n = PollThroughSignals(system.data(), static_cast<nfds_t>(count), timeoutMs);
    if (n < 0) return SOCKET_ERROR;
    for (ULONG i = 0; i < count; ++i) fds[i].revents = system[i].revents;
    return n;
}

struct hostent* WyWsaGetHostByName(const char* name) {
    if (name == nullptr) {
        errno = EFAULT;
        return nullptr;
    }
    HostAnswer& answer = hostAnswer;
    std::memset(&answer, 0, sizeof answer);
    std::snprintf(answer.name, sizeof answer.name, "%s", name);
    std::vector<in_addr_t> list;
    if (IsOwnHostName(name)) {
        if (*name == '\0') ::gethostname(answer.name, sizeof answer.name - 1);
        list = InterfaceAddresses();
    } else {
        list = LookUp(name, answer.name, sizeof answer.name);
    }
    if (list.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        answer.addresses[i].s_addr = list[i];
        answer.addressList[i] = reinterpret_cast<char*>(&answer.addresses[i]);
    }
    answer.addressList[list.size()] = nullptr;
    answer.aliases[0] = nullptr;
    answer.entry.h_name = answer.name;
    answer.entry.h_aliases = answer.aliases;
    answer.entry.h_addrtype = AF_INET;
    answer.entry.h_length = sizeof(in_addr);
    answer.entry.h_addr_list = answer.addressList;
    return &answer.entry;
}

#endif  // _WIN32
