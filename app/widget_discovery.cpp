// The three printer searches: started by their (hidden) buttons, which the port listing
// clicks, and ended by the close event through their stop flags.
#include "widget.h"

#include <QDebug>

#include "portlists.h"
#include "ui_widget.h"

namespace {

// A search that runs is left alone; otherwise its list is emptied and its button waits
// for the thread's end.
bool prepareSearch(QThread& thread, std::int32_t& stopFlag, QComboBox* addresses, QPushButton* button) {
    if (thread.isRunning()) return false;
    addresses->clear();
    button->setEnabled(false);
    setDiscoveryStopFlag(stopFlag, 0);
    return true;
}

// The texts joined by single blanks, exactly (the stream would trim a blank at the end).
void debugLine(const QStringList& texts) { qDebug("%s", qUtf8Printable(texts.join(' '))); }

}  // namespace

void Widget::on_btnSearchNetPrinter_clicked() {
    if (!prepareSearch(netPrinterDiscoverThread, netPrinterDiscoverThread.stopFlag, ui->cbxNetPrinterIP,
                       ui->btnSearchNetPrinter))
        return;
    netPrinterDiscoverThread.discoverMethod = 1;
    netPrinterDiscoverThread.start();
}

void Widget::on_btnSearchBT4Printer_clicked() {
    if (prepareSearch(bleDeviceDiscoverThread, bleDeviceDiscoverThread.stopFlag, ui->cbxBt4Address,
                      ui->btnSearchBT4Printer))
        bleDeviceDiscoverThread.start();
}

void Widget::on_btnSearchBT2Printer_clicked() {
    if (prepareSearch(btDeviceDiscoverThread, btDeviceDiscoverThread.stopFlag, ui->cbxBt2Address,
                      ui->btnSearchBT2Printer))
        btDeviceDiscoverThread.start();
}

void Widget::onNetPrinterDiscoverThreadFinished() { ui->btnSearchNetPrinter->setEnabled(true); }
void Widget::onBleDeviceDiscoverThreadFinished() { ui->btnSearchBT4Printer->setEnabled(true); }
void Widget::onBtDeviceDiscoverThreadFinished() { ui->btnSearchBT2Printer->setEnabled(true); }

// A printer answers every query of a search, and once per local address: the lists keep
// one item per text. The network list offers the printer's name beside its address.
void Widget::netPrinterDiscovered(QString local_ip, QString discovered_mac, QString discovered_ip,
                                  QString discovered_name) {
    debugLine({local_ip, discovered_mac, discovered_ip, discovered_name});
    addUniqueComboItem(ui->cbxNetPrinterIP, discovered_ip);
    addUniqueComboItem(ui->cbxNetPrinterIP, discovered_name);
}

void Widget::bleDeviceDiscovered(QString device_name, QString device_address) {
    debugLine({device_name, device_address});
    addUniqueComboItem(ui->cbxBt4Address, device_address);
}

void Widget::btDeviceDiscovered(QString device_name, QString device_address) {
    debugLine({device_name, device_address});
    addUniqueComboItem(ui->cbxBt2Address, device_address);
}
