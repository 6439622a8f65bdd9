/*
 * Reads a socket's local address with getsockname, giving the port in host byte order or the
 * address as dotted text.
 */
#include "wyportprobe.h"

#include <cstring>
#include <string>

namespace wytest {

namespace {
sockaddr_in LocalOf(SOCKET s) {
    // Zeroed first, so a failed getsockname reads as port 0 and 0.0.0.0.
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&a), &size);
    return a;
}
}  // namespace

int LocalPortOf(SOCKET s) { return ntohs(LocalOf(s).sin_port); }

std::string LocalAddressOf(SOCKET s) {
    sockaddr_in a = LocalOf(s);
    char text[INET_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

}  // namespace wytest
