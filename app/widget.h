// The main window: port choice and opening, the print and test tabs, and the display of
// what the printer sends back. Every job runs on the GUI thread; only opening a port runs
// on the controller's worker thread.
#ifndef BRINDLE_WIDGET_H
#define BRINDLE_WIDGET_H

#include <QButtonGroup>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "controller.h"
#include "discoverythreads.h"
#include "functiontestcatalogue.h"
#include "receivedbytes.h"

class QListWidgetItem;

namespace Ui {
class Widget;
}

class Widget : public QWidget {
    Q_OBJECT

public:
    explicit Widget(QWidget* parent = nullptr);
    ~Widget() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;

signals:
    void signalForBytesReadedEvent(QByteArray bytes);
    void onPortClosedSignal();
    // Received bytes wait in pendingReceivedBytes; emitted once for all that come until
    // the window has taken them.
    void receivedBytesPending();

private slots:
    // Printer discovery
    void on_btnSearchNetPrinter_clicked();
    void onNetPrinterDiscoverThreadFinished();
    void netPrinterDiscovered(QString local_ip, QString discovered_mac, QString discovered_ip,
                              QString discovered_name);
    void on_btnSearchBT4Printer_clicked();
    void onBleDeviceDiscoverThreadFinished();
    void bleDeviceDiscovered(QString device_name, QString device_address);
    void on_btnSearchBT2Printer_clicked();
    void onBtDeviceDiscoverThreadFinished();
    void btDeviceDiscovered(QString device_name, QString device_address);

    void on_btnSelectFile_clicked();

    // Port choice and opening
    void on_btnEnumPort_clicked();
    void on_btnOpenPort_clicked();
    void doOpenPortFinished(void* h, QString str);
    void on_btnClosePort_clicked();

    void on_btnTestPort_clicked();

    void refreshUI();

    // Function-test catalogue
    void on_listWidgetFunctionTest_itemClicked(QListWidgetItem* item);
    void on_listWidgetDetailTest_itemClicked(QListWidgetItem* item);

    // Print and send tabs
    void on_btnPrintText_clicked();
    void on_cbxBarcodeType_currentIndexChanged(int index);
    void on_btnPrintBarcode_clicked();
    void on_btnPrintQRCode_clicked();

    // Image tab
    void on_btnSelectImageFile_clicked();
    void on_btnPrintImage_clicked();

    void on_btnSendCmd_clicked();

    // Received bytes
    void onBytesReaded(QByteArray bytes);
    void showPendingReceivedBytes();

    // Label tab
    void on_btnBarcodeLabelTabPrintBarcode_clicked();

private:
    friend struct WidgetProbe;  // the tests' view of the window's state
    friend void portReadCallback(const char* data, int length, void* user);

    void refreshComPortList();
    void refreshUsbPortList();
    void refreshLptPortList();
    void refreshDriverPortList();
    void refreshUsbVidPidList();

    // Adds received chunks to the receive box in the mode the form shows.
    void showReceived(const QList<ReceivedChunk>& chunks);
    // The receive box turns to hex: what text mode still holds is shown now.
    void endReceivedText();
    // The port has closed: once the bytes it received before are shown, what text mode
    // still holds of them is shown too.
    void endReceivedStream();

    void loadFunctionTestCategories();
    // Ends the searches and closes the open handle; the window must outlive both, since
    // it is the user data of the SDK callbacks and the receiver of the searches' signals.
    void stopSearchesAndClosePort();
    // WyPort_Close on the open handle, then the closed state. Every close of the window's
    // handle goes through here.
    void closePrinter();

    Ui::Widget* ui;
    QButtonGroup sendModeGroup;
    QButtonGroup recvModeGroup;
    NetPrinterDiscoverThread netPrinterDiscoverThread;
    BleDeviceDiscoverThread bleDeviceDiscoverThread;
    BtDeviceDiscoverThread btDeviceDiscoverThread;
    Controller controller;
    void* printer;  // the open printer handle, null while no port is open
    PendingReceivedBytes pendingReceivedBytes;  // filled by the read callback
    ReceivedTextDecoder receivedText;           // the text of the port's stream so far
    QList<FunctionTestCategory> functionTestCategories;
    QStringList barcodeTypeNames;
    QStringList barcodeSampleContents;
};

#endif
