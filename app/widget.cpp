// The window's life: construction, the close event and destruction.
#include "widget.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QListView>
#include <QStandardPaths>

#include "buildlists.h"
#include "portconfiguration.h"
#include "ui_widget.h"
#include "worker.h"
#include "wyprinter.h"

namespace {
const char* const kTallItems = " QAbstractItemView::item { min-height: 3em; } ";
const char* const kBareGroupBox = " QGroupBox { margin: 0px; border: none; }; ";
const char* const kTallTabs = " QTabBar::tab { min-height: 3em; }; ";

void giveTallItems(QComboBox* combo) {
    combo->setView(new QListView(combo));
    combo->setStyleSheet(kTallItems);
}
}  // namespace

Widget::Widget(QWidget* parent)
    : QWidget(parent),
      ui(new Ui::Widget),
      printer(nullptr),
      barcodeTypeNames{"UPC-A", "UPC-E", "EAN13", "EAN8", "CODE39", "ITF", "CODEBAR", "CODE93", "CODE128"},
      barcodeSampleContents{"12345678901", "123456", "123456789012", "1234567", "39", "25",
                            "A123456A", "93", "NO.123456"} {
    ui->setupUi(this);

    for (QComboBox* combo : {ui->cbxDriverPort, ui->cbxNetPrinterIP, ui->cbxComPort, ui->cbxComBaudrate,
                             ui->cbxComDatabits, ui->cbxComParity, ui->cbxComStopbits, ui->cbxUsbPort,
                             ui->cbxUsbVidPid, ui->cbxBt2Address, ui->cbxBt4Address, ui->cbxLptPort})
        giveTallItems(combo);
    ui->listWidgetFunctionTest->setStyleSheet(kTallItems);
    ui->listWidgetDetailTest->setStyleSheet(kTallItems);
    for (QComboBox* combo : {ui->cbxBarcodeType, ui->cbxImageBinarizationMethod, ui->cbxImageCmdConversionMethod})
        giveTallItems(combo);

    ui->cbxComBaudrate->addItems({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200",
                                  "230400", "256000", "500000", "750000", "1125000", "1500000"});
    ui->cbxComBaudrate->setCurrentIndex(7);
    ui->cbxComDatabits->addItems({"4", "5", "6", "7", "8"});
    ui->cbxComDatabits->setCurrentIndex(4);
    ui->cbxComParity->addItems({"NOPARITY", "ODDPARITY", "EVENPARITY", "MARKPARITY", "SPACEPARITY"});
    ui->cbxComParity->setCurrentIndex(0);
    ui->cbxComStopbits->addItems({"ONESTOPBITS", "ONE5STOPBITS", "TWOSTOPBITS"});
    ui->cbxComStopbits->setCurrentIndex(0);

    ui->lineEditFileName->setText(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) +
                                  "/data.bin");

    loadFunctionTestCategories();

    ui->cbxBarcodeType->addItems(barcodeTypeNames);

    ui->cbxImageBinarizationMethod->addItem(tr("Dithering"));
    ui->cbxImageBinarizationMethod->addItem(tr("Thresholding"));
    ui->cbxImageBinarizationMethod->setCurrentIndex(1);
    ui->cbxImageCmdConversionMethod->addItem(tr("StandardRasterCmd"));
    ui->cbxImageCmdConversionMethod->addItem(tr("CompressRasterCmd1"));
    ui->cbxImageCmdConversionMethod->addItem(tr("CompressRasterCmd2"));
    ui->cbxImageCmdConversionMethod->addItem(tr("LabelRasterCmd"));

    ui->lineEditImageFile->setText(":/RasterImage/blackwhite.png");
    ui->lineEditImagePrintWidth->setText("384");
    ui->lineEditImagePrintHeight->setText("558");

    sendModeGroup.addButton(ui->radioButtonHexSend);
    sendModeGroup.addButton(ui->radioButtonAsciiSend);
    recvModeGroup.addButton(ui->radioButtonHexRecv);
    recvModeGroup.addButton(ui->radioButtonAsciiRecv);
    ui->radioButtonHexSend->setChecked(true);
    ui->radioButtonHexRecv->setChecked(true);

    ui->plainTextEditRecvCmd->setMinimumHeight(22);
    ui->plainTextEditSendCmd->setMinimumHeight(22);

    setWindowTitle("Brindle");

    connect(ui->radioButtonHexRecv, &QAbstractButton::toggled, this, [this](bool hex) {
        if (hex) endReceivedText();
    });
    connect(this, &Widget::signalForBytesReadedEvent, this, &Widget::onBytesReaded);
    connect(this, &Widget::onPortClosedSignal, this, &Widget::on_btnClosePort_clicked);
    // Queued also when the window hands the rest of the bytes over itself, so that every
    // hand-over is one turn of the event loop.
    connect(this, &Widget::receivedBytesPending, this, &Widget::showPendingReceivedBytes, Qt::QueuedConnection);
    connect(&netPrinterDiscoverThread, &NetPrinterDiscoverThread::netPrinterDiscovered, this,
            &Widget::netPrinterDiscovered);
    connect(&netPrinterDiscoverThread, &QThread::finished, this, &Widget::onNetPrinterDiscoverThreadFinished);
    connect(&bleDeviceDiscoverThread, &BleDeviceDiscoverThread::bleDeviceDiscovered, this,
            &Widget::bleDeviceDiscovered);
    connect(&bleDeviceDiscoverThread, &QThread::finished, this, &Widget::onBleDeviceDiscoverThreadFinished);
    connect(&btDeviceDiscoverThread, &BtDeviceDiscoverThread::btDeviceDiscovered, this,
            &Widget::btDeviceDiscovered);
    connect(&btDeviceDiscoverThread, &QThread::finished, this, &Widget::onBtDeviceDiscoverThreadFinished);
    connect(controller.workerObject(), &Worker::doOpenPortFinished, this, &Widget::doOpenPortFinished);

    // Before the first emission of Controller::doOpenPort, which carries it across threads.
    qRegisterMetaType<WyIOPortConfiguration>("WyIOPortConfiguration");

    for (QComboBox* list : {ui->cbxComPort, ui->cbxLptPort, ui->cbxUsbPort, ui->cbxDriverPort, ui->cbxUsbVidPid})
        list->installEventFilter(this);

    // Fills the port lists and starts the searches before the window first shows.
    ui->btnEnumPort->click();

    const BuildLists lists = buildListsOfThisBuild();
    applyPortKindLists(*ui, lists);

    // The searches run from the port listing; their buttons never show.
    ui->btnSearchBT2Printer->hide();
    ui->btnSearchBT4Printer->hide();
    ui->btnSearchNetPrinter->hide();

    for (QGroupBox* group : {ui->groupBoxEnumSelectPort, ui->groupBoxOpenClosePort, ui->groupBoxFunctionTest}) {
        group->setTitle(QString());
        group->setStyleSheet(kBareGroupBox);
    }
    ui->tabWidgetContent->setStyleSheet(kTallTabs);

    applyTabLists(*ui, lists);

    refreshUI();
}

Widget::~Widget() {
    // Normally the close event has done this already; a window destroyed without one
    // (the event loop ended by quit()) must not leave a search or the SDK's callbacks
    // pointing at it.
    stopSearchesAndClosePort();
    delete ui;
}

void Widget::closeEvent(QCloseEvent* event) {
    stopSearchesAndClosePort();
    event->accept();
}

void Widget::stopSearchesAndClosePort() {
    setDiscoveryStopFlag(netPrinterDiscoverThread.stopFlag, 1);
    setDiscoveryStopFlag(bleDeviceDiscoverThread.stopFlag, 1);
    setDiscoveryStopFlag(btDeviceDiscoverThread.stopFlag, 1);
    // With a port open, the closed callback runs inside this call and the close slot runs
    // nested in it; the SDK closes the port once.
    closePrinter();
    netPrinterDiscoverThread.wait();
    bleDeviceDiscoverThread.wait();
    btDeviceDiscoverThread.wait();
}
