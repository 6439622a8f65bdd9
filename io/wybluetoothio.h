// Bluetooth serial (SPP) and BLE ports. No platform of this build implements them: every
// open answers false and the ports never report themselves open.
#ifndef WY_BLUETOOTHIO_H
#define WY_BLUETOOTHIO_H

#include "wythreadio.h"

// Shared by the one-argument Open, ListenSpp and both OpenByServer forms.
extern const char* const WySppServiceUuid;

class WyBtSppServerSocket;

// The using declarations keep WyIO's one-argument Open forms visible, which the two-argument
// overloads below would otherwise hide.
class WyBtSppBaseIO : public virtual WyThreadIO {
public:
    using WyIO::Open;
    using WyIO::OpenA;
    using WyIO::OpenW;
    virtual bool Open(const char* address, const char* uuid);
    virtual bool OpenA(const char* address, const char* uuid);
    virtual bool OpenW(const wchar_t* address, const wchar_t* uuid);
    virtual bool OpenByServer(WyBtSppServerSocket* server, int timeoutMs, char* remoteAddress);
    virtual bool OpenByServerA(WyBtSppServerSocket* server, int timeoutMs, char* remoteAddress);
    // remoteAddress receives 18 wide units, widened from the narrow address the accept writes.
    virtual bool OpenByServerW(WyBtSppServerSocket* server, int timeoutMs, wchar_t* remoteAddress);

    bool Open(const char* name) override;
};

class WyBleBaseIO : public virtual WyThreadIO {
public:
    virtual bool Reserved0(int);
    virtual void SetLinkParameters(int a, int b, int c, int d);
};

class WyBtSppServerSocket {
public:
    virtual ~WyBtSppServerSocket();
    virtual bool ListenSpp();
    virtual bool Listen(const char* uuid);
    virtual bool ListenA(const char* uuid);
    virtual bool ListenW(const wchar_t* uuid);
    virtual void Close();
    // Takes the port that an accepted client is to be opened on, and the buffer for its address.
    // The base answers false and writes nothing.
    virtual bool Accept(int timeoutMs, WyBtSppBaseIO* port, char* remoteAddress);
};

#endif
