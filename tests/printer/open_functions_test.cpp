// The open functions of every port kind: what a failed open leaves behind, and what the
// TCP opens set on their connection.
#include <sys/socket.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <gtest/gtest.h>

#include <climits>

#include "devicetest.h"
#include "wychild.h"
#include "wyhandle.h"
#include "wypeer.h"
#include "wyprinter.h"
#include "wytest.h"

namespace {

// Counts the handles the registry currently holds; after failed opens it must still be 0, so no
// failing path may leave a handle registered.
int RegisteredCount() { return WyHandleRegistry::Instance().RegisteredCount(); }

// The process's TCP socket whose local port is localPort, or -1.
int SocketWithLocalPort(int localPort) {
    // Descriptors 0 to 1023 are tried with getsockname. Anything that is not a socket fails the
    // call and is skipped, and a socket above 1023 would not be found.
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        // Only IPv4 sockets match, and the port is compared in host byte order.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 && a.sin_family == AF_INET &&
            ntohs(a.sin_port) == localPort)
            return fd;
    }
    return -1;
}

// The getsockopt result is not checked; the value starts at -1, which none of the options tested
// below expects.
int IntOption(int fd, int level, int name) {
    int value = -1;
    socklen_t len = sizeof value;
    ::getsockopt(fd, level, name, &value, &len);
    return value;
}

}  // namespace

TEST(OpenFunctionsTest, FailedOpensReturnNullAndRegisterNothing) {
    // The fake tree lives for the whole test, and the opens run while the case array is built, so
    // every one of them sees no devices.
    wytest::FakeDeviceTree emptyTree;  // no devices at all
    // A zeroed out-buffer for the listen call, 18 bytes: the 17 characters of an address like
    // those below plus a terminator.
    char remote[18] = {0};
    struct Case {
        const char* what;
        void* handle;
    } cases[] = {
        {"COM on a missing device", WyPort_OpenCom("COM7", 9600, 8, 0, 0, 0)},
        {"COM with a null name", WyPort_OpenCom(nullptr, 9600, 8, 0, 0, 0)},
        {"COM with baud 0", WyPort_OpenCom("COM1", 0, 8, 0, 0, 0)},
        {"LPT", WyPort_OpenLpt("LPT3")},
        {"LPT null", WyPort_OpenLpt(nullptr)},
        {"USB path", WyPort_OpenUsb("\\\\?\\usb#vid_0fe6&pid_811e#lp9#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}")},
        {"USB null", WyPort_OpenUsb(nullptr)},
        {"USB ids", WyPort_OpenUsbVidPid("VID:0x0FE6,PID:0x811E")},
        {"USB ids too short", WyPort_OpenUsbVidPid("VID:0x0FE6,PID:0x811")},
        {"USB ids null", WyPort_OpenUsbVidPid(nullptr)},
        {"spooler null", WyPort_OpenPrn(nullptr)},
        {"file null", WyPort_OpenFile(nullptr)},
        {"TCP null host", WyPort_OpenTcp(nullptr, 9100, 1000)},
        {"Bluetooth SPP", WyPort_OpenBtSpp("00:11:22:33:44:55")},
        {"Bluetooth listen", WyPort_ListenBtSpp(100, remote)},
        {"BLE", WyPort_OpenBle("00:11:22:33:44:55")},
    };
    // Each open must fail with null, and the streamed text names the one that did not.
    for (const Case& c : cases) EXPECT_EQ(c.handle, nullptr) << c.what;
    // Counting after all the cases catches any failed open that still registered its handle.
    EXPECT_EQ(RegisteredCount(), 0);
}

TEST(OpenFunctionsTest, FailedTcpOpensReturnNullAndRegisterNothing) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // Nothing listens on this port, so the connect itself fails.
    EXPECT_EQ(WyPort_OpenTcp("127.0.0.1", wytest::UnusedTcpPort(), 1000), nullptr);
    wytest::TcpListener listener;
    // Here the remote end would accept, so a null result can only come from the local side.
    EXPECT_EQ(WyPort_OpenTcpWithLocalIp("127.0.0.1", listener.Port(), "10.9.8.7", 1000), nullptr)
        << "a local address the machine lacks fails at the bind";
    EXPECT_EQ(RegisteredCount(), 0);
}

// Cut to 16 bits, 70000 is 4464 and -1 is 65535: a job meant for a printer would go to
// whatever listens there. Such a port opens nothing and connects nowhere.
TEST(OpenFunctionsTest, TcpPortOutsideItsRangeOpensNothingAndConnectsNowhere) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // These listeners sit on exactly the ports that truncation would reach: 70000 - 65536 = 4464,
    // and -1 read as an unsigned 16-bit value is 65535.
    wytest::TcpListener at4464(4464);
    wytest::TcpListener at65535(65535);
    ASSERT_TRUE(at4464.Ok() && at65535.Ok());
    // Cut to 16 bits, each value lands on a listener or on 0. 65536 and INT_MIN become 0, -65536 +
    // 4464 becomes 4464, and INT_MAX becomes 65535. A port of 0 is itself rejected as well.
    for (int port : {70000, -1, 0, 65536, -65536 + 4464, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(WyPort_OpenTcp("127.0.0.1", port, 1000), nullptr);
        EXPECT_EQ(WyPort_OpenTcpWithLocalIp("127.0.0.1", port, "127.0.0.1", 1000), nullptr);
    }
    EXPECT_EQ(RegisteredCount(), 0);
    // No connection within 200 ms shows that none of the rejected ports reached a listener.
    EXPECT_FALSE(at4464.Accept(200).Ok());
    EXPECT_FALSE(at65535.Accept(200).Ok());
    // An ordinary port and the last one still open, and their listeners get the connection.
    for (wytest::TcpListener* listener : {&at4464, &at65535}) {
        void* h = WyPort_OpenTcp("127.0.0.1", listener->Port(), 1000);
        EXPECT_NE(h, nullptr) << listener->Port();
        EXPECT_TRUE(listener->Accept(2000).Ok()) << listener->Port();
        WyPort_Close(h);
    }
}

TEST(OpenFunctionsTest, TcpOpensSwitchOnKeepAliveAtSixtyAndTwentySeconds) {
    WY_REQUIRE_PRIVATE_NETWORK();
    wytest::TcpListener listener;
    // Both open functions are checked, without and then with a local address.
    for (bool withLocal : {false, true}) {
        void* h = withLocal ? WyPort_OpenTcpWithLocalIp("127.0.0.1", listener.Port(), "127.0.0.1", 5000)
                            : WyPort_OpenTcp("127.0.0.1", listener.Port(), 5000);
        ASSERT_NE(h, nullptr) << withLocal;
        wytest::TcpPeer peer = listener.Accept();
        ASSERT_TRUE(peer.Ok());
        // The accepted peer's remote port is the handle's local port, which picks out the handle's
        // own descriptor in this process.
        int fd = SocketWithLocalPort(peer.PeerPort());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(IntOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 60);
        EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 20);
        WyPrinterHandle* handle = WyHandleRegistry::Instance().Lookup(h);
        ASSERT_NE(handle, nullptr);
        // The registered handle must route its I/O through its TCP port member.
        EXPECT_EQ(handle->currentPort, static_cast<WyIO*>(&handle->tcpPort));
        // A round trip shows that the keep-alive options were set on a working connection.
        EXPECT_EQ(WyPort_Write(h, "ok", 2, 1000), 2);
        EXPECT_EQ(peer.Receive(2, 2000), "ok");
        WyPort_Close(h);
    }
    // Every close unregistered its handle.
    EXPECT_EQ(RegisteredCount(), 0);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(OpenFunctionsTest, TcpOpenWhoseReaderCannotStartClosesItsConnection) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // Runs in a child process, so the address-space limit never reaches the test process; the
    // child's return value becomes code.
    int code = wytest::RunInChild([] {
        wytest::TcpListener listener;
        if (!listener.Ok()) return 1;
        // kNotShown marks a run where the needed failure could not be produced, and the test is
        // then skipped rather than failed.
        if (!wytest::LimitAddressSpace()) return wytest::kNotShown;
        // An open that succeeds means the reader started despite the limit, so this case was not
        // produced.
        if (WyPort_OpenTcp("127.0.0.1", listener.Port(), 2000)) return wytest::kNotShown;
        wytest::TcpPeer peer = listener.Accept(1000);
        if (!peer.Ok()) return wytest::kNotShown;  // it failed before it connected
        // Code 2 means a handle stayed registered after the failed open.
        if (RegisteredCount() != 0) return 2;
        // Returns 0 when the peer sees its connection closed within 1000 ms and 3 when it stays
        // open.
        return peer.WaitClosed(1000) ? 0 : 3;
    });
    if (code == wytest::kNotShown) GTEST_SKIP() << "could not keep the reader from starting";
    EXPECT_EQ(code, 0) << "3: the connection was left open; 99: the child hung";
}
#endif
