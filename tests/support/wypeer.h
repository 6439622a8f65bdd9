// Loopback peers for the socket tests, on the system's own sockets: a TCP listener and
// its connections, a UDP peer, and a receipt printer that answers a script. Every peer
// binds to 127.0.0.1 only.
#ifndef WY_TEST_PEER_H
#define WY_TEST_PEER_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wytest {

// One accepted (or connected) TCP connection; closes its descriptor when it goes.
class TcpPeer {
public:
    TcpPeer() = default;
    explicit TcpPeer(int fd) : fd(fd) {}
    ~TcpPeer();
    TcpPeer(TcpPeer&& other) noexcept;
    TcpPeer& operator=(TcpPeer&& other) noexcept;
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    bool Ok() const { return fd >= 0; }
    int Fd() const { return fd; }
    bool Send(const std::string& bytes);
    // Collects bytes until count have come or timeoutMs has passed.
    std::string Receive(std::size_t count, int timeoutMs);
    // True when the other side closes within timeoutMs (bytes before the end are dropped).
    bool WaitClosed(int timeoutMs);
    void Close();
    // Closes with a reset instead of the orderly end.
    void Reset();
    std::uint16_t PeerPort() const;  // host byte order
    std::string PeerAddress() const;

private:
    int fd = -1;
};

class TcpListener {
public:
    // Port 0 takes a free port; a fixed port that is busy is retried for a few seconds.
    explicit TcpListener(int port = 0, int backlog = 8);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    bool Ok() const { return fd >= 0; }
    int Port() const { return port; }
    TcpPeer Accept(int timeoutMs = 5000);

private:
    int fd = -1;
    int port = 0;
};

// Connects to 127.0.0.1:port without waiting for an accept.
TcpPeer ConnectTo(int port);

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int UnusedTcpPort();

class UdpPeer {
public:
    explicit UdpPeer(int port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool Ok() const { return fd >= 0; }
    int Port() const { return port; }
    // One datagram within timeoutMs; the sender's address and port in host byte order.
    bool Receive(std::string* data, int timeoutMs, std::uint32_t* ip = nullptr,
                 std::uint16_t* fromPort = nullptr);
    bool SendTo(const std::string& data, int toPort);

private:
    int fd = -1;
    int port = 0;
};

// A receipt printer on a loopback listener. It serves one connection on its own thread:
// for each step of the script it reads exactly the step's request, then writes the
// step's reply (which may be empty: the printer stays silent). After the script it only
// collects what comes.
class ScriptedPrinter {
public:
    ScriptedPrinter();
    ~ScriptedPrinter();
    ScriptedPrinter(const ScriptedPrinter&) = delete;
    ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

    int Port() const { return listener.Port(); }
    // Add every step before the port connects.
    void Expect(const std::string& request, const std::string& reply);
    // Everything the printer received so far.
    std::string Received();
    // Every step got the request it expected (checked once the step's bytes were in).
    bool ScriptMatched() const { return !mismatch.load(); }
    int StepsDone() const { return stepsDone.load(); }
    // Bytes the printer has read and answered, and bytes it has sent.
    long long HandledBytes() const { return handled.load(); }
    long long SentBytes() const { return sent.load(); }

private:
    struct Step {
        std::string request;
        std::string reply;
    };
    void Serve();

    TcpListener listener;
    std::vector<Step> steps;
    std::mutex mutex;
    std::string received;
    std::atomic<bool> stop{false};
    std::atomic<bool> mismatch{false};
    std::atomic<int> stepsDone{0};
    std::atomic<long long> handled{0};
    std::atomic<long long> sent{0};
    std::thread thread;
};

}  // namespace wytest

#endif
