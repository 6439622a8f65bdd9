// The three background searches for printers: network printers by broadcast, classic
// Bluetooth and BLE devices. Each thread runs one discovery call of the SDK, which polls
// stopFlag; finds come back as queued signals carrying texts.
#ifndef BRINDLE_DISCOVERYTHREADS_H
#define BRINDLE_DISCOVERYTHREADS_H

#include <QString>
#include <QThread>

#include <cstdint>

// stopFlag is a plain 32-bit integer shared without a lock: the GUI thread sets it to 0
// before a start (while the thread is not running) and to 1 to end the search; the SDK
// reads it on the search thread.
inline void setDiscoveryStopFlag(std::int32_t& flag, std::int32_t value) {
    __atomic_store_n(&flag, value, __ATOMIC_SEQ_CST);
}

class NetPrinterDiscoverThread : public QThread {
    Q_OBJECT

public:
    std::int32_t stopFlag = 0;
    // 1: the 8-bit-text discovery, 2: the wide-text one, anything else: no search.
    std::int32_t discoverMethod = 0;

signals:
    void netPrinterDiscovered(QString local_ip, QString discovered_mac, QString discovered_ip,
                              QString discovered_name);

protected:
    void run() override;
};

class BleDeviceDiscoverThread : public QThread {
    Q_OBJECT

public:
    std::int32_t stopFlag = 0;

signals:
    void bleDeviceDiscovered(QString device_name, QString device_address);

protected:
    void run() override;
};

class BtDeviceDiscoverThread : public QThread {
    Q_OBJECT

public:
    std::int32_t stopFlag = 0;

signals:
    void btDeviceDiscovered(QString device_name, QString device_address);

protected:
    void run() override;
};

#endif
