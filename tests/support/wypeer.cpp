/*
 * Builds loopback-only test peers on plain POSIX sockets: TCP connections, a listener, a UDP peer
 * and a scripted printer server. Every wait goes through poll with a millisecond deadline, so a
 * silent peer ends a call with whatever came instead of hanging the test. TcpPeer owns one
 * descriptor and can be moved but not copied. TcpListener and UdpPeer bind through the same
 * retrying bind and then read back the port they got. ScriptedPrinter runs Serve on its own
 * thread, which accepts one connection and walks the steps under a mutex shared with the test
 * thread.
 */
#include "wypeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace wytest {

namespace {

using Clock = std::chrono::steady_clock;

// Zeroes the whole address first so its padding bytes are zero; port and address go in network
// byte order.
sockaddr_in Loopback(int port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Returns 0 when getsockname fails, which callers treat as no port.
int LocalPort(int fd) {
    sockaddr_in a;
    socklen_t size = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
    return ntohs(a.sin_port);
}

// Binds fd to 127.0.0.1:port; a busy fixed port (another test may hold it for a moment)
// is tried again for up to ten seconds.
bool BindLoopback(int fd, int port) {
    // SO_REUSEADDR lets a fixed port still in TIME_WAIT from an earlier test be bound again.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = Loopback(port);
    auto end = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
        // Only EADDRINUSE on a fixed port is retried; port 0 and every other error fail at once.
        // With 50 ms pauses, ten seconds give about 200 tries.
        if (errno != EADDRINUSE || port == 0 || Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// poll also reports a hangup or error as ready, so the following recv returns 0 or -1 and the
// caller stops; a timeout or a poll failure gives false.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd p = {fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

// Clamped at 0 because a negative poll timeout waits forever; past the deadline poll only checks
// and returns.
int MsLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------

TcpPeer::~TcpPeer() { Close(); }

// The source keeps -1, so its destructor does not close the descriptor this object now owns.
TcpPeer::TcpPeer(TcpPeer&& other) noexcept : fd(other.fd) { other.fd = -1; }

TcpPeer& TcpPeer::operator=(TcpPeer&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first so it is not leaked; the self check keeps a
        // self move from closing the only copy.
        Close();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

bool TcpPeer::Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error result instead of SIGPIPE in
        // the test process; the loop repeats until partial sends add up to the whole string.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string TcpPeer::Receive(std::size_t count, int timeoutMs) {
    std::string got;
    // One deadline covers the whole call, so several partial reads together still wait at most
    // timeoutMs.
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    while (got.size() < count) {
        if (!WaitReadable(fd, MsLeft(end))) break;
        // Never asks for more than is still missing, so bytes past count stay in the socket for
        // the next call; for count 10000 the reads ask for 4096, 4096, then 1808.
        std::size_t want = count - got.size() < sizeof buffer ? count - got.size() : sizeof buffer;
        ssize_t n = ::recv(fd, buffer, want, 0);
        // A close (0) or an error ends the collection; as on timeout, the caller gets a shorter
        // string.
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

bool TcpPeer::WaitClosed(int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        if (!WaitReadable(fd, MsLeft(end))) return false;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // 0 is the orderly end and a negative result covers a reset; both count as closed.
        if (n <= 0) return true;
    }
}

void TcpPeer::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void TcpPeer::Reset() {
    if (fd < 0) return;
    // Linger on with a zero time makes close send a reset and drop any unsent data.
    linger abort = {1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    Close();
}

std::uint16_t TcpPeer::PeerPort() const {
    sockaddr_in a;
    socklen_t size = sizeof a;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
    return ntohs(a.sin_port);
}

std::string TcpPeer::PeerAddress() const {
    sockaddr_in a;
    socklen_t size = sizeof a;
    // Empty when the socket is not connected or getpeername fails.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return "";
    char text[INET_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

// ---------------------------------------------------------------------------------------

TcpListener::TcpListener(int wanted, int backlog) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    if (!BindLoopback(fd, wanted) || ::listen(fd, backlog) != 0) {
        ::close(fd);
        fd = -1;
        return;
    }
    // Read back from the socket so a wanted port of 0 reports the port the kernel gave; after a
    // failure fd is -1 and port stays 0.
    port = LocalPort(fd);
}

TcpListener::~TcpListener() {
    if (fd >= 0) ::close(fd);
}

TcpPeer TcpListener::Accept(int timeoutMs) {
    // A timeout gives a peer that is not Ok, and so does a failed accept, because its -1 becomes
    // the peer's descriptor.
    if (fd < 0 || !WaitReadable(fd, timeoutMs)) return TcpPeer();
    return TcpPeer(::accept(fd, nullptr, nullptr));
}

TcpPeer ConnectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return TcpPeer();
    sockaddr_in a = Loopback(port);
    // A blocking connect; on loopback it completes once the listener's backlog takes it, before
    // any accept.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return TcpPeer();
    }
    return TcpPeer(fd);
}

// Binding to port 0 makes the kernel pick a free port; the socket is closed at once, so the port
// stays free only until something else binds it.
int UnusedTcpPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int port = LocalPort(fd);
    ::close(fd);
    return port;
}

// ---------------------------------------------------------------------------------------

UdpPeer::UdpPeer(int wanted) {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    if (!BindLoopback(fd, wanted)) {
        ::close(fd);
        fd = -1;
        return;
    }
    port = LocalPort(fd);
}

UdpPeer::~UdpPeer() {
    if (fd >= 0) ::close(fd);
}

bool UdpPeer::Receive(std::string* data, int timeoutMs, std::uint32_t* ip, std::uint16_t* fromPort) {
    if (fd < 0 || !WaitReadable(fd, timeoutMs)) return false;
    // 64 KiB holds the largest UDP datagram, so none is cut short.
    char buffer[65536];
    sockaddr_in from;
    socklen_t size = sizeof from;
    ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    // An empty datagram counts as success with empty data.
    if (n < 0) return false;
    data->assign(buffer, static_cast<std::size_t>(n));
    if (ip) *ip = ntohl(from.sin_addr.s_addr);
    if (fromPort) *fromPort = ntohs(from.sin_port);
    return true;
}

bool UdpPeer::SendTo(const std::string& data, int toPort) {
    sockaddr_in a = Loopback(toPort);
    // True only when the whole datagram went out in one sendto.
    return ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
           static_cast<ssize_t>(data.size());
}

// ---------------------------------------------------------------------------------------

ScriptedPrinter::ScriptedPrinter() : thread([this] { Serve(); }) {}

ScriptedPrinter::~ScriptedPrinter() {
    // Serve checks stop at least every 20 ms, both before and after the connection, so join
    // returns soon.
    stop = true;
    thread.join();
}

void ScriptedPrinter::Expect(const std::string& request, const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex);
    steps.push_back({request, reply});
}

std::string ScriptedPrinter::Received() {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

// Runs on the thread started in the constructor. thread is the last member, so the listener,
// steps, mutex and counters it uses are built before it starts.
void ScriptedPrinter::Serve() {
    TcpPeer connection;
    while (!stop && !connection.Ok()) connection = listener.Accept(20);
    std::size_t step = 0;
    std::string pending;
    char buffer[4096];
    while (!stop) {
        if (!WaitReadable(connection.Fd(), 20)) continue;
        ssize_t n = ::recv(connection.Fd(), buffer, sizeof buffer, 0);
        if (n <= 0) break;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // received keeps every byte, including those past the script; Received reads it under
            // the same mutex.
            received.append(buffer, static_cast<std::size_t>(n));
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (;;) {
            Step current;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Past the script, bytes are counted as handled and dropped, so a step added later
                // never sees bytes that came before it.
                if (step >= steps.size()) {
                    handled += static_cast<long long>(pending.size());
                    pending.clear();
                    break;
                }
                current = steps[step];
            }
            // Too few bytes for this step: wait for more without answering.
            if (pending.size() < current.request.size()) break;
            // A wrong request is only recorded; its bytes are still consumed and the reply still
            // sent. Example: step request "AB" with pending "ABC" replies once and leaves "C" for
            // the next step.
            if (pending.compare(0, current.request.size(), current.request) != 0) mismatch = true;
            pending.erase(0, current.request.size());
            connection.Send(current.reply);
            sent += static_cast<long long>(current.reply.size());
            handled += static_cast<long long>(current.request.size());
            ++step;
            ++stepsDone;
        }
    }
}

}  // namespace wytest
