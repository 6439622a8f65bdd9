/*
 * Opens the port that a configuration describes, off the window's thread, and reports the result
 * through doOpenPortFinished. The port kind chooses one opener. An unknown kind, or one whose
 * texts do not end within their fields, leaves the handle null. doWork only logs its text and
 * sends it back with "Finished" added.
 */
#include "worker.h"

#include <QDebug>

#include <cstring>

#include "wyprinter.h"

void Worker::doWork(QString parameter) {
    qDebug() << "doWork" << parameter;
    emit doWorkFinished("doWork " + parameter + " Finished");
}

void Worker::doOpenPort(WyIOPortConfiguration port) {
    // Stays null for every kind that opens nothing, which the window reads as a failed open.
    void* handle = nullptr;
    QString text;
    // A text without its end within its field would be read on into the fields after it.
    if (!portTextsEnd(port)) port.portType = 0;
    switch (port.portType) {
    case WyPortKindCom:
        handle = WyPort_OpenCom(port.comPortName, port.comBaudrate, port.comDataBits, port.comParity,
                                port.comStopBits, port.comFlowControl);
        break;
    case WyPortKindTcp:
        handle = WyPort_OpenTcp(port.tcpAddress, port.tcpPort, 5000);
        break;
    case WyPortKindUsb:
        handle = WyPort_OpenUsb(port.usbPortName);
        break;
    case WyPortKindLpt:
        handle = WyPort_OpenLpt(port.lptPortName);
        break;
    case WyPortKindPrn:
        handle = WyPort_OpenPrn(port.printerName);
        break;
    case WyPortKindFile:
        // Any file mode other than 0 opens nothing and reports a failure.
        if (port.fileOpenMode == 0) handle = WyPort_OpenFile(port.fileName);
        break;
    case WyPortKindBt2:
        handle = WyPort_OpenBtSpp(port.bt2Address);
        break;
    case WyPortKindListenBt2: {
        char remote[30];
        std::memset(remote, 0, sizeof remote);
        handle = WyPort_ListenBtSpp(port.bt2ListenTimeout, remote);
        // The SDK writes a NUL-terminated address; never read past the buffer even if not.
        text = QString::fromUtf8(remote, static_cast<int>(strnlen(remote, sizeof remote)));
        break;
    }
    case WyPortKindBt4:
        handle = WyPort_OpenBle(port.bt4Address);
        // The link parameters are set only on a successful open that asked for high speed.
        if (handle && port.bt4HighSpeed) WyPort_SetBleLinkParameters(handle, 1, 160, 3000, 1);
        break;
    case WyPortKindUsbVidPid:
        handle = WyPort_OpenUsbVidPid(port.usbVidPid);
        break;
    default:
        break;
    }
    // Emitted on every path, so the window, disabled while it waits, is always enabled again.
    emit doOpenPortFinished(handle, text);
}
