// Printer discovery: network printers by broadcast; no Bluetooth implementation.
#include <cstdio>
#include <exception>

#include "platform/winsock.h"
#include "win/wyenumerators_win.h"
#include "win/wysocketio_win.h"
#include "wynetdiscovery.h"
#include "wyprinter.h"

namespace {

// Holds one Windows Sockets start-up for the length of a discovery.
class SocketsSession {
public:
    SocketsSession() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) std::fputs("Unable to load Winsock\n", stderr);
    }
    ~SocketsSession() { WSACleanup(); }
    SocketsSession(const SocketsSession&) = delete;
    SocketsSession& operator=(const SocketsSession&) = delete;
};

template <typename Run>
void Discover(Run run) {
    try {
        SocketsSession session;
        WyUdpClientIO_win udp;
        WyHostIPEnumerator_win addresses;
        WyNetPrinterEnumerator enumerator(&addresses, &udp);
        run(enumerator);
    } catch (const std::exception&) {
        // A thread or allocation failure ends the discovery; nothing crosses the boundary.
    }
}

}  // namespace

extern "C" {

WY_API void WyPort_DiscoverNetPrintersA(int timeoutMs, const int* stopFlag,
                                        WyNetPrinterFoundCallbackA callback, void* user) {
    Discover([&](WyNetPrinterEnumerator& e) { e.DiscoverA(timeoutMs, stopFlag, callback, user); });
}

WY_API void WyPort_DiscoverNetPrintersW(int timeoutMs, const int* stopFlag,
                                        WyNetPrinterFoundCallbackW callback, void* user) {
    Discover([&](WyNetPrinterEnumerator& e) { e.DiscoverW(timeoutMs, stopFlag, callback, user); });
}

// No Bluetooth implementation: both discoveries end at once without reporting anything.
WY_API void WyPort_DiscoverBleDevices(int, int*, WyBleDeviceFoundCallback, void*) {}
WY_API void WyPort_DiscoverBtDevices(int, int*, WyBtDeviceFoundCallback, void*) {}

}  // extern "C"
