// A network printer's side of the discovery exchange: a UDP socket on the discovery port
// 3289 (all local addresses, so a broadcast to 255.255.255.255 reaches it inside the
// private namespace) that records every query and answers it as told. Free of gtest and
// of the SDK, so the window's tests share it.
#ifndef WY_TEST_RESPONDER_H
#define WY_TEST_RESPONDER_H

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wytest {

// One reply datagram; from names the loopback address it is sent from (127.0.0.2, say),
// empty for the responder's own socket.
struct DiscoveryReply {
    DiscoveryReply(std::string bytes, std::string from = {}) : bytes(std::move(bytes)), from(std::move(from)) {}
    std::string bytes;
    std::string from;
};

// A reply datagram of the given length: magic at 0, mac at 14, name at 56, zeros elsewhere.
std::string DiscoveryReplyBytes(std::size_t length, const std::string& magic, const std::string& mac,
                                const std::string& name);

class Responder {
public:
    // Called with the number of the query (from 1) on the responder's thread.
    using Answer = std::function<std::vector<DiscoveryReply>(int queryNumber)>;

    explicit Responder(Answer answer);
    ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    bool bound = false;
    std::vector<std::string> Queries();
    std::vector<std::string> Senders();  // the address of each query's sender

private:
    void Run();

    Answer answer;
    int fd = -1;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::string> queries;
    std::vector<std::string> senders;
    std::thread worker;
};

}  // namespace wytest

#endif
