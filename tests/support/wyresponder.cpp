/*
 * Plays the printer side of discovery: one thread receives each UDP query, records its bytes and
 * sender, then sends whatever the test's answer function returns for that query's number. Replies
 * go back to the query's sender, either from the responder's own socket or from a separate socket
 * bound to a chosen address. Queries and Senders hand out copies under the mutex the thread fills
 * them under.
 */
#include "wyresponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wytest {

std::string DiscoveryReplyBytes(std::size_t length, const std::string& magic, const std::string& mac,
                                const std::string& name) {
    // Replaces in place, so the length holds when every field fits; a field running past the end
    // grows the string, and a start beyond length throws std::out_of_range.
    std::string r(length, '\0');
    r.replace(0, magic.size(), magic);
    r.replace(14, mac.size(), mac);
    r.replace(56, name.size(), name);
    return r;
}

Responder::Responder(Answer answer) : answer(std::move(answer)) {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The 50 ms receive timeout makes recvfrom return regularly, so the loop sees stop and the
    // destructor's join does not block.
    timeval tv{0, 50000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(3289);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    // The thread starts even when bind fails; tests read bound to tell.
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    worker = std::thread([this] { Run(); });
}

Responder::~Responder() {
    stop = true;
    worker.join();
    ::close(fd);
}

std::vector<std::string> Responder::Queries() {
    std::lock_guard<std::mutex> lock(mutex);
    return queries;
}

std::vector<std::string> Responder::Senders() {
    std::lock_guard<std::mutex> lock(mutex);
    return senders;
}

namespace {

// Sends from a socket of its own bound to the given loopback address.
void SendFrom(const std::string& from, const std::string& bytes, const sockaddr_in& to) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the kernel pick; binding the address makes it the reply's source address.
    a.sin_port = 0;
    if (::inet_pton(AF_INET, from.c_str(), &a.sin_addr) == 1 &&
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(s);
}

}  // namespace

void Responder::Run() {
    while (!stop) {
        char buf[512];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // A query longer than 512 bytes is cut to 512, the rest of the datagram discarded.
        ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // The timeout also lands here (n < 0), looping back to the stop check.
        if (n < 0) continue;
        int number;
        {
            std::lock_guard<std::mutex> lock(mutex);
            queries.emplace_back(buf, static_cast<std::size_t>(n));
            char sender[INET_ADDRSTRLEN] = "";
            ::inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
            senders.emplace_back(sender);
            // Taken after the push, so the first query is number 1.
            number = static_cast<int>(queries.size());
        }
        // answer runs outside the lock, so Queries and Senders do not wait on it.
        for (const DiscoveryReply& reply : answer(number)) {
            if (reply.from.empty())
                ::sendto(fd, reply.bytes.data(), reply.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&from),
                         len);
            else
                SendFrom(reply.from, reply.bytes, from);
        }
    }
}

}  // namespace wytest
