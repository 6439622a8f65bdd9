// Open functions of the device, spooler, socket and Bluetooth port kinds.
#include "wyhandle.h"
#include "wyprinter.h"

namespace {

template <typename Port>
WyIO* OpenedOrNull(bool ok, Port& port) {
    // The port is returned as its WyIO base only when its Open succeeded; null tells WyOpenHandle
    // that the open failed.
    return ok ? static_cast<WyIO*>(&port) : nullptr;
}

// The socket takes only 16 bits of the port: 70000 would connect to 4464 and -1 to 65535,
// and a job meant for the printer would go to whatever listens there.
bool IsTcpPort(int port) { return port >= 1 && port <= 65535; }

}  // namespace

extern "C" {

WY_API void* WyPort_OpenCom(const char* name, int baud, int dataBits, int parity, int stopBits,
                            int flowControl) {
    return WyOpenHandle([&](WyPrinterHandle& h) {
        WyComIO& com = h.comPort;
        // The serial settings are passed to WyComIO's own Open unchanged; no range check happens
        // here.
        return OpenedOrNull(com.Open(name, baud, dataBits, parity, stopBits, flowControl), h.comPort);
    });
}

WY_API void* WyPort_OpenLpt(const char* name) {
    return WyOpenHandle([&](WyPrinterHandle& h) {
        // Open goes through the WyIO interface with the name alone.
        return OpenedOrNull(static_cast<WyIO&>(h.lptPort).Open(name), h.lptPort);
    });
}

WY_API void* WyPort_OpenPrn(const char* printerName) {
    return WyOpenHandle([&](WyPrinterHandle& h) {
        return OpenedOrNull(static_cast<WyIO&>(h.prnPort).Open(printerName), h.prnPort);
    });
}

WY_API void* WyPort_OpenUsb(const char* devicePath) {
    return WyOpenHandle([&](WyPrinterHandle& h) {
        return OpenedOrNull(static_cast<WyIO&>(h.usbPort).Open(devicePath), h.usbPort);
    });
}

WY_API void* WyPort_OpenUsbVidPid(const char* vidPidText) {
    return WyOpenHandle([&](WyPrinterHandle& h) {
        // The VID/PID text is handed to OpenA as it is; any parsing is the port's.
        return OpenedOrNull(static_cast<WyIO&>(h.usbVidPidPort).OpenA(vidPidText), h.usbVidPidPort);
    });
}

WY_API void* WyPort_OpenTcpWithLocalIp(const char* host, int port, const char* localIp,
                                       int timeoutMs) {
    // The port is checked before WyOpenHandle runs, so an out-of-range value returns null without
    // any open being tried.
    if (!IsTcpPort(port)) return nullptr;
    return WyOpenHandle([&](WyPrinterHandle& h) -> WyIO* {
        WyTcpClientIO& tcp = h.tcpPort;
        if (!tcp.Open(localIp, host, port, timeoutMs)) return nullptr;
        // Keep-alive is set only after the connect succeeded, and its result is not checked: the
        // open port is returned either way.
        tcp.SetKeepAliveValues(true, 60000, 20000, 3);
        return &h.tcpPort;
    });
}

WY_API void* WyPort_OpenTcp(const char* host, int port, int timeoutMs) {
    // Passes null for the local address.
    return WyPort_OpenTcpWithLocalIp(host, port, nullptr, timeoutMs);
}

WY_API void* WyPort_OpenBtSpp(const char* address) {
    return WyOpenHandle([&](WyPrinterHandle& h) {
        return OpenedOrNull(static_cast<WyIO&>(h.btSppPort).OpenA(address), h.btSppPort);
    });
}

WY_API void* WyPort_ListenBtSpp(int timeoutMs, char* remoteAddress) {
    return WyOpenHandle([&](WyPrinterHandle& h) -> WyIO* {
        if (!h.btSppServer.Listen(WySppServiceUuid)) return nullptr;
        // Waits up to timeoutMs for one client, accepting it into btSppPort and writing its
        // address into the caller's buffer.
        bool accepted = h.btSppServer.Accept(timeoutMs, &h.btSppPort, remoteAddress);
        // The listening server is closed whether or not a client came, so each call takes one
        // connection at most.
        h.btSppServer.Close();
        return OpenedOrNull(accepted, h.btSppPort);
    });
}

WY_API void* WyPort_OpenBle(const char* address) {
    return WyOpenHandle([&](WyPrinterHandle& h) {
        return OpenedOrNull(static_cast<WyIO&>(h.blePort).Open(address), h.blePort);
    });
}

WY_API void WyPort_SetBleLinkParameters(void* handle, int a, int b, int c, int d) {
    WyWithHandle(handle, 0, [&](WyPrinterHandle& h) {
        // Link parameters are applied only when the handle's current port is the BLE port; on any
        // other port the call does nothing.
        if (h.currentPort == static_cast<WyIO*>(&h.blePort)) h.blePort.SetLinkParameters(a, b, c, d);
        return 0;
    });
}

}  // extern "C"
