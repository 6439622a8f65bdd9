/*
 * Discovers network printers by broadcasting a fixed query over UDP and turning each well-formed
 * reply into three texts: MAC, sender IPv4 and name. DiscoverA and DiscoverW take the local
 * addresses from the address enumerator and run one discovery per address, or a single one from an
 * unbound socket when none is listed. Each discovery opens the UDP port and runs Exchange on it,
 * and Exchange closes it at the end, so the next address opens it afresh. Exchange repeats query
 * rounds until the deadline, a cancel, a failed send or a closed port, and hands each reply
 * ParseReply accepts to a callback.
 */
#include "wynetdiscovery.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Sent unchanged each round; sizeof covers all 14 bytes, and Exchange treats any shorter write as
// the end of the discovery.
const char kQuery[14] = {'E', 'P', 'S', 'O', 'N', 'Q', 0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
// A reply is accepted only if its first six bytes equal these.
const char kReplyMagic[6] = {'E', 'P', 'S', 'O', 'N', 'q'};
constexpr int kReplyLength = 184;
// The six MAC bytes are datagram bytes 14 to 19.
constexpr int kMacOffset = 14;
constexpr int kNameOffset = 56;
constexpr int kNameLength = kReplyLength - kNameOffset;  // 128
constexpr int kBroadcastPort = 3289;
const char* const kBroadcastAddress = "255.255.255.255";
// A round of the exchange: the query, then replies until this long passes without one.
constexpr int kRoundMs = 1000;

using Clock = std::chrono::steady_clock;

// The caller owns the flag and sets it from another thread: every look is an atomic load,
// so the compiler cannot hoist it out of the loops.
bool Cancelled(const int* flag) {
    return flag != nullptr && __atomic_load_n(flag, __ATOMIC_ACQUIRE) != 0;
}

}  // namespace

// Keeps both pointers as given. A null address enumerator means a single discovery from an unbound
// socket, and a null port makes each discovery return at once.
WyNetPrinterEnumerator::WyNetPrinterEnumerator(WyEnumerator* addresses, WyUdpClientIO* port)
    : addressEnumerator(addresses), udp(port) {}

// Reports no entries: sets *needed to 0 when given and returns a count of 0.
int WyNetPrinterEnumerator::Enumerate(char*, unsigned, int* needed) {
    if (needed) *needed = 0;
    return 0;
}

bool WyNetPrinterEnumerator::ParseReply(const unsigned char* datagram, int length,
                                        std::uint32_t address, Reply* reply) {
    // Only a datagram of exactly 184 bytes that starts with the reply magic passes; a 190-byte one
    // is received whole into Exchange's 200-byte buffer and is rejected here.
    if (length != kReplyLength || std::memcmp(datagram, kReplyMagic, sizeof kReplyMagic) != 0)
        return false;
    // Zeroing first leaves every text NUL-terminated, since the name copies at most 128 bytes into
    // 300.
    std::memset(reply, 0, sizeof *reply);
    const unsigned char* mac = datagram + kMacOffset;
    // For example, bytes 00 1A 2B 3C 4D 5E give "00-1A-2B-3C-4D-5E".
    std::snprintf(reply->mac, sizeof reply->mac, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1],
                  mac[2], mac[3], mac[4], mac[5]);
    // Prints the address's four bytes in memory order, so an address held in network byte order
    // reads in its usual dotted order.
    const unsigned char* octets = reinterpret_cast<const unsigned char*>(&address);
    std::snprintf(reply->ip, sizeof reply->ip, "%d.%d.%d.%d", octets[0], octets[1], octets[2],
                  octets[3]);
    // The name ends at its NUL or at the end of the datagram, never beyond it.
    std::size_t nameLength =
        strnlen(reinterpret_cast<const char*>(datagram + kNameOffset), kNameLength);
    if (nameLength == 0) {
        // A reply with an empty name is reported under its IP text instead; both buffers are 300
        // bytes, so the copy brings the terminator along.
        std::memcpy(reply->name, reply->ip, sizeof reply->name);
    } else {
        std::memcpy(reply->name, datagram + kNameOffset, nameLength);
    }
    return true;
}

template <typename OnReply>
void WyNetPrinterEnumerator::Exchange(int timeoutMs, const int* cancelFlag, OnReply onReply) {
    udp->SetReuseAddress(true);
    udp->SetBroadcast(true);
    udp->SetReceiveTimeout(kRoundMs);
    udp->SetSendTimeout(1000);
    // Mirrors the receive timeout last set successfully, so the socket option is changed only when
    // the time left differs from it.
    int receiveTimeout = kRoundMs;
    WyDeadline deadline(timeoutMs);
    while (udp->IsOpened()) {
        if (Cancelled(cancelFlag) || deadline.Passed() || !udp->IsOpened() || !udp->IsWritable())
            break;
        int sent = udp->WriteOnce(kQuery, sizeof kQuery, 1000);
        udp->NotifyWrite(kQuery, sent);
        // A short or failed write ends the discovery; NotifyWrite has already been told what was
        // sent.
        if (sent != static_cast<int>(sizeof kQuery)) break;
        // The round lasts until a second has passed without a reply. Whatever else comes
        // (an empty datagram, one too long for the buffer, another protocol's) is skipped
        // and the round waits on: nothing a device sends brings the next query sooner.
        Clock::time_point roundEnd = Clock::now() + std::chrono::milliseconds(kRoundMs);
        while (udp->IsOpened()) {
            if (Cancelled(cancelFlag) || deadline.Passed()) break;
            // Rounded up, so a round with 0.3 ms left still waits 1 ms rather than ending early;
            // only left <= 0 ends the round.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(roundEnd - Clock::now()).count();
            if (left <= 0) break;
            if (left != receiveTimeout && udp->SetReceiveTimeout(static_cast<int>(left)))
                receiveTimeout = static_cast<int>(left);
            unsigned char datagram[200] = {0};
            std::uint32_t address = 0;
            std::uint16_t port = 0;
            int n = udp->ReceiveFrom(reinterpret_cast<char*>(datagram), sizeof datagram, &address, &port);
            // A failed receive does not end the round: the loop tries again until the round's
            // time, the deadline or a cancel ends it.
            if (n < 0) {
                udp->SleepMs(1);  // a failed receive, if it fails again, does not spin
                continue;
            }
            Reply reply;
            if (!ParseReply(datagram, n, address, &reply)) continue;
            onReply(reply);
            // Each accepted reply restarts the one-second window, so a round ends only after a
            // full second with no accepted reply.
            roundEnd = Clock::now() + std::chrono::milliseconds(kRoundMs);
        }
        // A closed port ends the discovery; otherwise the next round sends the query again.
        if (!udp->IsOpened()) break;
    }
    // Closes the port on every way out of the loop, including a failed send or a cancel.
    udp->CloseAndNotify();
}

void WyNetPrinterEnumerator::DiscoverOnAddressA(const char* localIp, int localPort,
                                                const char* remoteIp, int remotePort, int timeoutMs,
                                                const int* cancelFlag,
                                                WyNetPrinterFoundCallbackA callback, void* user) {
    // A port that is missing or fails to open means no replies and no callback.
    if (!udp || !udp->OpenWithoutReader(localIp, localPort, remoteIp, remotePort)) return;
    Exchange(timeoutMs, cancelFlag, [&](const Reply& r) {
        // localIp is passed through as given, so it is null for the discovery run when no local
        // address was listed.
        if (callback) callback(localIp, r.mac, r.ip, r.name, user);
    });
}

void WyNetPrinterEnumerator::DiscoverOnAddressW(const wchar_t* localIp, int localPort,
                                                const wchar_t* remoteIp, int remotePort,
                                                int timeoutMs, const int* cancelFlag,
                                                WyNetPrinterFoundCallbackW callback, void* user) {
    if (!udp) return;
    // The narrow copies serve the open only.
    bool opened = WyWithNarrow(localIp, remoteIp, [&](const char* local, const char* remote) {
        return udp->OpenWithoutReader(local, localPort, remote, remotePort);
    });
    if (!opened) return;
    Exchange(timeoutMs, cancelFlag, [&](const Reply& r) {
        // Each text becomes a heap copy for the call and is freed right after; if any conversion
        // yields null, that reply is not reported.
        wchar_t* mac = WyMbsToWcsDup(r.mac);
        wchar_t* ip = WyMbsToWcsDup(r.ip);
        wchar_t* name = WyMbsToWcsDup(r.name);
        if (callback && mac && ip && name) callback(localIp, mac, ip, name, user);
        std::free(mac);
        std::free(ip);
        std::free(name);
    });
}

void WyNetPrinterEnumerator::DiscoverA(int timeoutMs, const int* cancelFlag,
                                       WyNetPrinterFoundCallbackA callback, void* user) {
    char addresses[100] = {0};
    int count = addressEnumerator ? addressEnumerator->Enumerate(addresses, sizeof addresses, nullptr) : 0;
    if (count == 0) {
        DiscoverOnAddressA(nullptr, 0, kBroadcastAddress, kBroadcastPort, timeoutMs, cancelFlag,
                           callback, user);
        return;
    }
    // Each address runs a full Exchange with the whole timeout, so two addresses can take up to
    // about twice timeoutMs; the bound keeps the walk inside the 100-char buffer.
    for (const char* a = addresses; a < addresses + sizeof addresses && *a; a += std::strlen(a) + 1) {
        if (Cancelled(cancelFlag)) break;
        DiscoverOnAddressA(a, 0, kBroadcastAddress, kBroadcastPort, timeoutMs, cancelFlag, callback,
                           user);
    }
}

void WyNetPrinterEnumerator::DiscoverW(int timeoutMs, const int* cancelFlag,
                                       WyNetPrinterFoundCallbackW callback, void* user) {
    wchar_t addresses[100] = {0};
    int count = addressEnumerator
                    ? addressEnumerator->EnumerateW(addresses, sizeof addresses, nullptr)
                    : 0;
    if (count == 0) {
        DiscoverOnAddressW(nullptr, 0, L"255.255.255.255", kBroadcastPort, timeoutMs, cancelFlag,
                           callback, user);
        return;
    }
    // end counts elements, not bytes, so the walk stops after 100 wide characters.
    const wchar_t* end = addresses + sizeof addresses / sizeof addresses[0];
    for (const wchar_t* a = addresses; a < end && *a; a += std::wcslen(a) + 1) {
        if (Cancelled(cancelFlag)) break;
        DiscoverOnAddressW(a, 0, L"255.255.255.255", kBroadcastPort, timeoutMs, cancelFlag, callback,
                           user);
    }
}
