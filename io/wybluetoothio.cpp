/*
 * Portable Bluetooth bases. Every narrow and wide entry point funnels into the plain Open, Listen
 * or Accept, and each of those answers false here. OpenByServer listens on the serial port profile
 * UUID and waits for one client to attach to this port. It then closes the listening socket
 * whichever way the accept went.
 */
#include "wybluetoothio.h"

#include <cstdlib>
#include <cstring>

// The serial port profile's standard service UUID, used by the one-argument Open and by every
// server listen in this file.
const char* const WySppServiceUuid = "00001101-0000-1000-8000-00805F9B34FB";

bool WyBtSppBaseIO::Open(const char*, const char*) { return false; }
bool WyBtSppBaseIO::OpenA(const char* address, const char* uuid) { return Open(address, uuid); }

bool WyBtSppBaseIO::OpenW(const wchar_t* address, const wchar_t* uuid) {
    return WyWithNarrow(address, uuid, [&](const char* a, const char* u) { return Open(a, u); });
}

bool WyBtSppBaseIO::OpenByServer(WyBtSppServerSocket* server, int timeoutMs, char* remoteAddress) {
    if (!server || !server->Listen(WySppServiceUuid)) return false;
    bool ok = server->Accept(timeoutMs, this, remoteAddress);
    // The server is closed after its one accept, so each OpenByServer call listens anew.
    server->Close();
    return ok;
}

bool WyBtSppBaseIO::OpenByServerA(WyBtSppServerSocket* server, int timeoutMs, char* remoteAddress) {
    return OpenByServer(server, timeoutMs, remoteAddress);
}

bool WyBtSppBaseIO::OpenByServerW(WyBtSppServerSocket* server, int timeoutMs, wchar_t* remoteAddress) {
    char narrow[18] = {0};
    bool ok = false;
    if (server && server->Listen(WySppServiceUuid)) {
        ok = server->Accept(timeoutMs, this, narrow);
        server->Close();
    }
    if (remoteAddress) {
        // All 18 units are copied whether or not the accept succeeded; after a failure they are
        // the NULs of the zeroed buffer. Each byte is sign-extended, and the caller's buffer must
        // hold 18 wide units.
        for (int i = 0; i < 18; ++i)
            remoteAddress[i] = static_cast<wchar_t>(static_cast<signed char>(narrow[i]));
    }
    return ok;
}

bool WyBtSppBaseIO::Open(const char* name) { return Open(name, WySppServiceUuid); }

bool WyBleBaseIO::Reserved0(int) { return false; }
void WyBleBaseIO::SetLinkParameters(int, int, int, int) {}

WyBtSppServerSocket::~WyBtSppServerSocket() = default;
bool WyBtSppServerSocket::ListenSpp() { return Listen(WySppServiceUuid); }
bool WyBtSppServerSocket::Listen(const char*) { return false; }
bool WyBtSppServerSocket::ListenA(const char* uuid) { return Listen(uuid); }

bool WyBtSppServerSocket::ListenW(const wchar_t* uuid) {
    return WyWithNarrow(uuid, [&](const char* u) { return Listen(u); });
}

void WyBtSppServerSocket::Close() {}
bool WyBtSppServerSocket::Accept(int, WyBtSppBaseIO*, char*) { return false; }
