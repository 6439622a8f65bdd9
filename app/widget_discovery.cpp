// The three printer searches: started by their (hidden) buttons, which the port listing
// clicks, and ended by the close event through their stop flags.
#include "widget.h"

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

// TODO: put the printers and devices found into the address lists.
void Widget::netPrinterDiscovered(QString, QString, QString, QString) {}
void Widget::bleDeviceDiscovered(QString, QString) {}
void Widget::btDeviceDiscovered(QString, QString) {}
