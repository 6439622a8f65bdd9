// The Windows Sockets stand-in: start-up counting, the error codes the ports read, the
// option forms, the keep-alive control, sends without SIGPIPE, datagrams larger than the
// buffer, and host look-up.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "devicetest.h"
#include "platform/winsock.h"
#include "wyhandle.h"
#include "wypeer.h"
#include "wyportprobe.h"
#include "wytest.h"

using wytest::TcpListener;
using wytest::TcpPeer;
using wytest::UdpPeer;

namespace {

// A TCP connection from a stand-in socket to a loopback listener.
struct Connected {
    // Declared before s and peer. The constructor body reads its port to connect, and peer keeps
    // its default state unless that connect succeeds.
    TcpListener listener;
    SOCKET s = INVALID_SOCKET;
    TcpPeer peer;

    Connected() {
        s = static_cast<SOCKET>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<u_short>(listener.Port()));
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        // Only a successful connect accepts the peer. Tests check peer.Ok() before they use the
        // socket, so a failed connect shows up there rather than as a hang in Accept.
        if (connect(s, reinterpret_cast<const sockaddr*>(&to), static_cast<int>(sizeof to)) == 0)
            peer = listener.Accept();
    }
    ~Connected() {
        if (s != INVALID_SOCKET) closesocket(s);
    }
};

// The value-initialised address leaves the port at zero, so the system picks a free loopback port.
// LocalPortOf reads it back into *port for the peer to send to.
SOCKET UdpSocketBoundToLoopback(int* port) {
    SOCKET s = static_cast<SOCKET>(::socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr("127.0.0.1");
    bind(s, reinterpret_cast<const sockaddr*>(&local), static_cast<int>(sizeof local));
    *port = wytest::LocalPortOf(s);
    return s;
}

// Gives each four-byte address of the entry as dotted text, in list order, up to the null entry. A
// null entry gives an empty list, so a failed look-up compares unequal to any expected list. Each
// text is copied into a string before the next inet_ntoa call reuses its buffer.
std::vector<std::string> AddressesOf(const hostent* entry) {
    std::vector<std::string> list;
    if (!entry) return list;
    for (char** a = entry->h_addr_list; *a != nullptr; ++a) {
        in_addr address;
        std::memcpy(&address, *a, sizeof address);
        list.push_back(inet_ntoa(address));
    }
    return list;
}

}  // namespace

TEST(WinsockTest, StartUpIsCountedPerCallerAndEachPortHoldsOne) {
    // The count may already be above zero before this test runs, so every check is made relative
    // to base.
    const int base = WyWsaStartupCount();
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    // A second start-up by the same caller is counted again, so two successful calls need two
    // cleanups to bring the count back.
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(WyWsaStartupCount(), base + 2);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WyWsaStartupCount(), base);
    // An extra cleanup can only be seen to fail when nothing else holds a start-up.
    if (base == 0) {
        EXPECT_EQ(WSACleanup(), SOCKET_ERROR) << "nothing left to clean up";
    }
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 0), &data), WSAVERNOTSUPPORTED);

    {
        // Each port takes one start-up when it is constructed and gives it back when it is
        // destroyed at the end of this block.
        WyTcpClientIO_win tcp;
        EXPECT_EQ(WyWsaStartupCount(), base + 1);
        WyUdpClientIO_win udp;
        EXPECT_EQ(WyWsaStartupCount(), base + 2);
    }
    EXPECT_EQ(WyWsaStartupCount(), base);
    WyPrinterHandle* handle = WyPrinterHandle::Create();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(WyWsaStartupCount(), base + 2) << "a handle owns a TCP and a UDP port";
    WyPrinterHandle::Destroy(handle);
    EXPECT_EQ(WyWsaStartupCount(), base);
}

TEST(WinsockTest, ErrorsReadAsTheWindowsCodes) {
    WY_REQUIRE_PRIVATE_NETWORK();
    {
        SCOPED_TRACE("a receive time-out");
        Connected c;
        ASSERT_TRUE(c.peer.Ok());
        // The timeout is a DWORD of milliseconds, the Windows form of SO_RCVTIMEO.
        DWORD ms = 100;
        ASSERT_EQ(setsockopt(c.s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms), 0);
        char b;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(recv(c.s, &b, 1, 0), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
        // The 90 ms bound allows for timer granularity. It still shows that recv waited rather
        // than failing at once.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
    }
    {
        SCOPED_TRACE("a connection reset by the peer");
        Connected c;
        ASSERT_TRUE(c.peer.Ok());
        // After the peer's reset, the next receive fails with WSAECONNRESET instead of reading as
        // an orderly end of stream.
        c.peer.Reset();
        char b;
        EXPECT_EQ(recv(c.s, &b, 1, 0), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    }
    {
        SCOPED_TRACE("a refused connect");
        SOCKET s = static_cast<SOCKET>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        // A port from UnusedTcpPort has no listener on loopback, so connect is refused.
        to.sin_port = htons(static_cast<u_short>(wytest::UnusedTcpPort()));
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        EXPECT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&to), static_cast<int>(sizeof to)), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
        closesocket(s);
    }
    {
        SCOPED_TRACE("a closed socket");
        char b;
        // INVALID_SOCKET stands in for a closed socket and gives WSAENOTSOCK.
        EXPECT_EQ(recv(INVALID_SOCKET, &b, 1, 0), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    }
}

TEST(WinsockTest, SendsToAPeerThatWentAwayFailWithoutSigpipe) {
    WY_REQUIRE_PRIVATE_NETWORK();
    std::signal(SIGPIPE, SIG_DFL);  // the default would end the process
    Connected c;
    ASSERT_TRUE(c.peer.Ok());
    c.peer.Reset();
    // Until the reset has reached the socket, which a busy machine may put off, sends
    // still go into its buffer.
    int result = 0;
    wytest::WaitUntil([&] { return (result = send(c.s, "data", 4, 0)) == SOCKET_ERROR; }, 5000);
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST(WinsockTest, ADatagramLargerThanTheBufferIsAnError) {
    WY_REQUIRE_PRIVATE_NETWORK();
    int port = 0;
    SOCKET s = UdpSocketBoundToLoopback(&port);
    UdpPeer peer;
    char buffer[8];
    sockaddr_in from{};
    int fromLength = sizeof from;

    // Ten bytes meet a four-byte buffer. The call fails with WSAEMSGSIZE instead of returning a
    // truncated count.
    ASSERT_TRUE(peer.SendTo("0123456789", port));
    EXPECT_EQ(recvfrom(s, buffer, 4, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);

    ASSERT_TRUE(peer.SendTo("01234567", port));
    // The length is an in-out argument, so it is reset before each recvfrom.
    fromLength = sizeof from;
    // Eight bytes fit the eight-byte buffer exactly, so they arrive whole with the sender's
    // address filled in.
    EXPECT_EQ(recvfrom(s, buffer, 8, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 8);
    EXPECT_EQ(ntohs(from.sin_port), peer.Port());
    ASSERT_TRUE(peer.SendTo("abcdef", port));
    EXPECT_EQ(recv(s, buffer, 4, 0), SOCKET_ERROR) << "recv as well";
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    closesocket(s);

    // A stream has no datagrams: a small buffer takes part of what waits.
    Connected c;
    ASSERT_TRUE(c.peer.Send("0123456789"));
    std::string got;
    // A stream may hand back the ten bytes in several pieces of at most four, so the loop reads
    // until all ten are there.
    while (got.size() < 10) {
        int n = recv(c.s, buffer, 4, 0);
        ASSERT_GT(n, 0);
        ASSERT_LE(n, 4);
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, "0123456789");
}

TEST(WinsockTest, OptionsTakeWindowsArgumentForms) {
    WY_REQUIRE_PRIVATE_NETWORK();
    SOCKET s = static_cast<SOCKET>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    // Two bytes are too few for the DWORD the Windows form expects, so the option is refused with
    // WSAEFAULT.
    short tooShort = 100;
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&tooShort), sizeof tooShort),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

    DWORD ms = 500;  // whole in the kernel's ticks, so that it reads back unchanged
    ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms), 0);
    timeval tv{};
    socklen_t size = sizeof tv;
    // Read back with the system's getsockopt, 500 ms appears as a timeval of 0 s and 500000 us.
    ASSERT_EQ(::getsockopt(static_cast<int>(s), SOL_SOCKET, SO_RCVTIMEO, &tv, &size), 0);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 500000);

    // The pair is on with a seven-second linger. It reaches the system's struct linger with both
    // values unchanged.
    LINGER pair = {1, 7};
    ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&pair), sizeof pair), 0);
    struct linger system {};
    size = sizeof system;
    ASSERT_EQ(::getsockopt(static_cast<int>(s), SOL_SOCKET, SO_LINGER, &system, &size), 0);
    EXPECT_EQ(system.l_onoff, 1);
    EXPECT_EQ(system.l_linger, 7);

    // The fields are on/off, idle time and interval, in milliseconds. Here 1500 ms becomes 2 s and
    // 2500 ms becomes 3 s.
    tcp_keepalive values = {1, 1500, 2500};
    DWORD returned = 99;
    ASSERT_EQ(WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr), 0);
    // No output buffer was given, so the returned byte count is set to zero over its starting 99.
    EXPECT_EQ(returned, 0u);
    int v = 0;
    size = sizeof v;
    ::getsockopt(static_cast<int>(s), IPPROTO_TCP, TCP_KEEPIDLE, &v, &size);
    EXPECT_EQ(v, 2) << "milliseconds rounded up to whole seconds";
    ::getsockopt(static_cast<int>(s), IPPROTO_TCP, TCP_KEEPINTVL, &v, &size);
    EXPECT_EQ(v, 3);
    // Switching keep-alive off clears SO_KEEPALIVE itself, which reads back as 0.
    values.onoff = 0;
    ASSERT_EQ(WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr), 0);
    ::getsockopt(static_cast<int>(s), SOL_SOCKET, SO_KEEPALIVE, &v, &size);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(WSAIoctl(s, 0x12345678u, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr),
              SOCKET_ERROR);
    closesocket(s);
}

TEST(WinsockTest, HostLookUpAnswersNamesAndDottedAddresses) {
    WY_REQUIRE_PRIVATE_NETWORK();
    EXPECT_EQ(AddressesOf(gethostbyname("localhost")), (std::vector<std::string>{"127.0.0.1"}));
    // A dotted address is answered as itself.
    EXPECT_EQ(AddressesOf(gethostbyname("10.1.2.3")), (std::vector<std::string>{"10.1.2.3"}));
    // The .invalid top-level domain is reserved and never resolves. That reaches WSAHOST_NOT_FOUND
    // without depending on outside name service.
    EXPECT_EQ(gethostbyname("no-such-printer.invalid"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_EQ(gethostbyname(nullptr), nullptr);

    // The machine's own name: its interfaces, and here (only loopback) 127.0.0.1 alone,
    // whatever /etc/hosts says about the name.
    char own[300] = {0};
    ASSERT_EQ(gethostname(own, sizeof own), 0);
    hostent* entry = gethostbyname(own);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->h_addrtype, AF_INET);
    EXPECT_EQ(entry->h_length, 4);
    EXPECT_EQ(AddressesOf(entry), (std::vector<std::string>{"127.0.0.1"}));
}

TEST(WinsockTest, OwnHostNameListsTheInterfacesThatAreUpWithoutLoopback) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // In a network namespace of its own, a child makes two interface pairs: one up with
    // 10.9.8.7, one down with 10.9.9.9. Nothing can leave that namespace.
    std::fflush(nullptr);
    // The namespace is made in a forked child so that the test process keeps its own network. The
    // child reports its result through its exit code.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 77 marks a machine where the namespace or its interfaces cannot be made, and
        // the parent turns it into a skip.
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
        const char* setup =
            "ip link set lo up && ip link add wyup0 type veth peer name wyup1 && "
            "ip addr add 10.9.8.7/24 dev wyup0 && ip link set wyup0 up && ip link set wyup1 up && "
            "ip link add wydn0 type veth peer name wydn1 && ip addr add 10.9.9.9/24 dev wydn0";
        if (std::system((std::string(setup) + " 2>/dev/null").c_str()) != 0) ::_exit(77);
        char own[300] = {0};
        if (gethostname(own, sizeof own) != 0) ::_exit(1);
        std::vector<std::string> got = AddressesOf(gethostbyname(own));
        ::_exit(got == std::vector<std::string>{"10.9.8.7"} ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal fails here rather than having its status read as an exit code.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot make a network namespace with interfaces here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
