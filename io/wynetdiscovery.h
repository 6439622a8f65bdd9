// Network printer discovery by UDP broadcast: a 14-byte query to 255.255.255.255:3289
// from each local IPv4 address, and every 184-byte reply reported to the caller.
#ifndef WY_NETDISCOVERY_H
#define WY_NETDISCOVERY_H

#include <cstdint>

#include "wyenumerator.h"
#include "wysocketio.h"

class WyNetPrinterEnumerator : public WyEnumerator {
public:
    WyNetPrinterEnumerator(WyEnumerator* addressEnumerator, WyUdpClientIO* udp);

    // Lists nothing: this enumerator's work is discovery.
    int Enumerate(char* buffer, unsigned size, int* needed) override;

    void DiscoverA(int timeoutMs, const int* cancelFlag, WyNetPrinterFoundCallbackA callback,
                   void* user);
    void DiscoverW(int timeoutMs, const int* cancelFlag, WyNetPrinterFoundCallbackW callback,
                   void* user);
    void DiscoverOnAddressA(const char* localIp, int localPort, const char* remoteIp, int remotePort,
                            int timeoutMs, const int* cancelFlag,
                            WyNetPrinterFoundCallbackA callback, void* user);
    void DiscoverOnAddressW(const wchar_t* localIp, int localPort, const wchar_t* remoteIp,
                            int remotePort, int timeoutMs, const int* cancelFlag,
                            WyNetPrinterFoundCallbackW callback, void* user);

private:
    struct Reply {
        char mac[300];
        char ip[300];
        char name[300];
    };
    // The texts of an accepted reply; false for any other datagram.
    static bool ParseReply(const unsigned char* datagram, int length, std::uint32_t address,
                           Reply* reply);
    template <typename OnReply>
    void Exchange(int timeoutMs, const int* cancelFlag, OnReply onReply);  // on the opened port

    WyEnumerator* addressEnumerator;
    WyUdpClientIO* udp;
};

#endif
