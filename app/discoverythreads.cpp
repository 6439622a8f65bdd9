/*
 * Bridges the SDK's discovery callbacks to Qt signals. Each run passes the thread object itself as
 * the user pointer. The callbacks cast that pointer back to the thread's type and emit its signal
 * with texts converted from UTF-8 or wide strings. A null string from the SDK becomes an empty
 * QString, so the receiver never sees a null pointer.
 */
#include "discoverythreads.h"

#include "wyprinter.h"

namespace {

// Null-tolerant conversions used by every callback.
QString fromUtf8OrEmpty(const char* text) { return text ? QString::fromUtf8(text) : QString(); }
QString fromWideOrEmpty(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

// The callbacks run on the search thread inside the SDK call; they only build strings and
// emit, and the connection queues the texts to the window.
void onNetPrinterFound(const char* local_ip, const char* discovered_mac, const char* discovered_ip,
                       const char* discovered_name, void* user) {
    // The cast is only right because NetPrinterDiscoverThread::run is the only caller that passes
    // this callback, together with its own this.
    emit static_cast<NetPrinterDiscoverThread*>(user)->netPrinterDiscovered(
        fromUtf8OrEmpty(local_ip), fromUtf8OrEmpty(discovered_mac), fromUtf8OrEmpty(discovered_ip),
        fromUtf8OrEmpty(discovered_name));
}

void onNetPrinterFoundWide(const wchar_t* local_ip, const wchar_t* discovered_mac,
                           const wchar_t* discovered_ip, const wchar_t* discovered_name, void* user) {
    emit static_cast<NetPrinterDiscoverThread*>(user)->netPrinterDiscovered(
        fromWideOrEmpty(local_ip), fromWideOrEmpty(discovered_mac), fromWideOrEmpty(discovered_ip),
        fromWideOrEmpty(discovered_name));
}

// Same pattern for BLE finds; the user pointer comes from BleDeviceDiscoverThread::run.
void onBleDeviceFound(const char* device_name, const char* device_address, void* user) {
    emit static_cast<BleDeviceDiscoverThread*>(user)->bleDeviceDiscovered(fromUtf8OrEmpty(device_name),
                                                                          fromUtf8OrEmpty(device_address));
}

void onBtDeviceFound(const char* device_name, const char* device_address, void* user) {
    emit static_cast<BtDeviceDiscoverThread*>(user)->btDeviceDiscovered(fromUtf8OrEmpty(device_name),
                                                                        fromUtf8OrEmpty(device_address));
}

}  // namespace

// Any discoverMethod other than 1 or 2 makes run return at once, so the thread finishes without
// searching or emitting.
void NetPrinterDiscoverThread::run() {
    if (discoverMethod == 1)
        WyPort_DiscoverNetPrintersA(3000, &stopFlag, onNetPrinterFound, this);
    else if (discoverMethod == 2)
        WyPort_DiscoverNetPrintersW(3000, &stopFlag, onNetPrinterFoundWide, this);
}

// The call blocks until it returns, so the thread ends when the search is over or is stopped
// through stopFlag.
void BleDeviceDiscoverThread::run() { WyPort_DiscoverBleDevices(12000, &stopFlag, onBleDeviceFound, this); }

void BtDeviceDiscoverThread::run() { WyPort_DiscoverBtDevices(12000, &stopFlag, onBtDeviceFound, this); }
