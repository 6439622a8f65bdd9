// The three printer searches: started by their (hidden) buttons, which the port listing
// clicks, and ended by the close event through their stop flags.
#include "widget.h"

#include "ui_widget.h"

void Widget::on_btnSearchNetPrinter_clicked() {
    if (netPrinterDiscoverThread.isRunning()) return;
    ui->cbxNetPrinterIP->clear();
    ui->btnSearchNetPrinter->setEnabled(false);
    setDiscoveryStopFlag(netPrinterDiscoverThread.stopFlag, 0);
    netPrinterDiscoverThread.discoverMethod = 1;
    netPrinterDiscoverThread.start();
}

void Widget::on_btnSearchBT4Printer_clicked() {
    if (bleDeviceDiscoverThread.isRunning()) return;
    ui->cbxBt4Address->clear();
    ui->btnSearchBT4Printer->setEnabled(false);
    setDiscoveryStopFlag(bleDeviceDiscoverThread.stopFlag, 0);
    bleDeviceDiscoverThread.start();
}

void Widget::on_btnSearchBT2Printer_clicked() {
    if (btDeviceDiscoverThread.isRunning()) return;
    ui->cbxBt2Address->clear();
    ui->btnSearchBT2Printer->setEnabled(false);
    setDiscoveryStopFlag(btDeviceDiscoverThread.stopFlag, 0);
    btDeviceDiscoverThread.start();
}

void Widget::onNetPrinterDiscoverThreadFinished() { ui->btnSearchNetPrinter->setEnabled(true); }
void Widget::onBleDeviceDiscoverThreadFinished() { ui->btnSearchBT4Printer->setEnabled(true); }
void Widget::onBtDeviceDiscoverThreadFinished() { ui->btnSearchBT2Printer->setEnabled(true); }

// TODO: put the printers and devices found into the address lists.
void Widget::netPrinterDiscovered(QString, QString, QString, QString) {}
void Widget::bleDeviceDiscovered(QString, QString) {}
void Widget::btDeviceDiscovered(QString, QString) {}
