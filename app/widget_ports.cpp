// Port choice, opening on the worker thread, closing, and the port lists.
#include "widget.h"

#include <QComboBox>
#include <QEvent>

#include <cstring>
#include <vector>

#include "portconfiguration.h"
#include "portlists.h"
#include "receivedbytes.h"
#include "ui_widget.h"
#include "wyprinter.h"

namespace {

// The port kind of the first checked radio button, in the order OpenPort looks at them.
int checkedPortKind(const Ui::Widget& ui) {
    const struct {
        QRadioButton* radio;
        int kind;
    } kinds[] = {
        {ui.rbCom, WyPortKindCom},         {ui.rbUsb, WyPortKindUsb},
        {ui.rbLpt, WyPortKindLpt},         {ui.rbFile, WyPortKindFile},
        {ui.rbTcp, WyPortKindTcp},         {ui.rbDriver, WyPortKindPrn},
        {ui.rbBt2, WyPortKindBt2},         {ui.rbListenBt2, WyPortKindListenBt2},
        {ui.rbBt4, WyPortKindBt4},         {ui.rbUsbVidPid, WyPortKindUsbVidPid},
    };
    for (const auto& k : kinds)
        if (k.radio->isChecked()) return k.kind;
    return 0;
}

int decimal(const QString& text) { return text.toInt(nullptr, 10); }  // 0 when not a number

WyIOPortConfiguration portConfigurationFromForm(const Ui::Widget& ui) {
    WyIOPortConfiguration port;
    std::memset(&port, 0, sizeof port);
    port.portType = checkedPortKind(ui);
    bool fits = true;  // every text of the kind fits its field
    switch (port.portType) {
    case WyPortKindCom:
        fits = copyPortText(port.comPortName, ui.cbxComPort->currentText());
        port.comBaudrate = decimal(ui.cbxComBaudrate->currentText());
        port.comDataBits = decimal(ui.cbxComDatabits->currentText());
        port.comParity = ui.cbxComParity->currentIndex();
        port.comStopBits = ui.cbxComStopbits->currentIndex();
        port.comFlowControl = 1;
        break;
    case WyPortKindTcp:
        fits = copyPortText(port.tcpAddress, ui.cbxNetPrinterIP->currentText());
        port.tcpPort = decimal(ui.lineEditTcpPort->text());
        break;
    case WyPortKindUsb:
        fits = copyPortText(port.usbPortName, ui.cbxUsbPort->currentText());
        break;
    case WyPortKindLpt:
        fits = copyPortText(port.lptPortName, ui.cbxLptPort->currentText());
        break;
    case WyPortKindFile:
        fits = copyPortText(port.fileName, ui.lineEditFileName->text());
        port.fileOpenMode = 0;
        break;
    case WyPortKindPrn:
        fits = copyPortText(port.printerName, ui.cbxDriverPort->currentText());
        break;
    case WyPortKindBt2:
        fits = copyPortText(port.bt2Address, ui.cbxBt2Address->currentText());
        break;
    case WyPortKindListenBt2:
        port.bt2ListenTimeout = 30000;
        break;
    case WyPortKindBt4:
        fits = copyPortText(port.bt4Address, ui.cbxBt4Address->currentText());
        port.bt4HighSpeed = ui.chkBt4HighSpeed->isChecked();
        break;
    case WyPortKindUsbVidPid:
        fits = copyPortText(port.usbVidPid, ui.cbxUsbVidPid->currentText());
        break;
    default:
        break;
    }
    if (!fits) std::memset(&port, 0, sizeof port);
    return port;
}

typedef int (*PortEnumeration)(wchar_t* buffer, int size, int* needed);

// The lists hold as many wide units as the 8192- and 200-byte lists of 16-bit units do.
void refreshPortList(QComboBox* combo, PortEnumeration enumerate, int units) {
    combo->clear();
    std::vector<wchar_t> buffer(static_cast<std::size_t>(units), L'\0');
    if (enumerate(buffer.data(), static_cast<int>(units * sizeof(wchar_t)), nullptr) == 0) return;
    combo->addItems(parseWideNameList(buffer.data(), buffer.size()));
}

}  // namespace

void Widget::on_btnOpenPort_clicked() {
    const WyIOPortConfiguration port = portConfigurationFromForm(*ui);
    // Nothing else may start (a second open, a close, a listing) until the result is back.
    setEnabled(false);
    emit controller.doOpenPort(port);
}

void Widget::doOpenPortFinished(void* h, QString str) {
    printer = h;
    ui->lineEditListenedBT2Address->setText(str);
    // Bytes or a close that come before this point are not reported to the window. Every
    // reader of an earlier handle has left: the close waited for it.
    pendingReceivedBytes.hold();
    WyPort_SetReadCallback(h, portReadCallback, this);
    WyPort_SetClosedCallback(h, portClosedCallback, this);
    setEnabled(true);
    refreshUI();
}

void Widget::on_btnClosePort_clicked() {
    // May run nested inside its own WyPort_Close (through the closed callback); the SDK
    // then finds the close in progress and only drops its references.
    closePrinter();
}

void Widget::closePrinter() {
    // The close waits for a reader that is inside the read callback, and that callback may
    // be waiting for this thread to take the bytes that wait: it must not wait any longer.
    // The bytes stay and are still shown.
    pendingReceivedBytes.release();
    const bool wasOpen = printer != nullptr;
    WyPort_Close(printer);
    // No reader is left to add bytes: the end goes after all that the port received.
    if (wasOpen) endReceivedStream();
    printer = nullptr;
    refreshUI();
}

void Widget::on_btnEnumPort_clicked() {
    refreshComPortList();
    refreshUsbPortList();
    refreshLptPortList();
    refreshDriverPortList();
    refreshUsbVidPidList();
    // The search buttons are hidden, but a click still runs their slots; a button that is
    // disabled because its search still runs ignores the click.
    ui->btnSearchNetPrinter->click();
    ui->btnSearchBT2Printer->click();
    ui->btnSearchBT4Printer->click();
}

void Widget::refreshComPortList() { refreshPortList(ui->cbxComPort, WyPort_EnumCom, 4096); }
void Widget::refreshUsbPortList() { refreshPortList(ui->cbxUsbPort, WyPort_EnumUsb, 4096); }
void Widget::refreshLptPortList() { refreshPortList(ui->cbxLptPort, WyPort_EnumLpt, 4096); }
void Widget::refreshDriverPortList() { refreshPortList(ui->cbxDriverPort, WyPort_EnumPrn, 4096); }
void Widget::refreshUsbVidPidList() { refreshPortList(ui->cbxUsbVidPid, WyPort_EnumUsbVidPid, 100); }

bool Widget::eventFilter(QObject* watched, QEvent* event) {
    // Only presses on the combo box itself (its drop-down part) arrive here; the popup
    // then opens on the fresh list.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == ui->cbxComPort)
            refreshComPortList();
        else if (watched == ui->cbxUsbPort)
            refreshUsbPortList();
        else if (watched == ui->cbxLptPort)
            refreshLptPortList();
        else if (watched == ui->cbxDriverPort)
            refreshDriverPortList();
        else if (watched == ui->cbxUsbVidPid)
            refreshUsbVidPidList();
    }
    return false;
}

void Widget::refreshUI() {
    const bool open = printer != nullptr;
    ui->groupBoxEnumSelectPort->setVisible(!open);
    ui->btnEnumPort->setVisible(!open);
    ui->btnOpenPort->setVisible(!open);
    ui->btnClosePort->setVisible(open);
    ui->btnTestPort->setVisible(false);
    ui->groupBoxFunctionTest->setVisible(open);
}
