// The Text, Barcode, QRCode and Cmd tabs, the file port's "Select" button and the port
// soak loop.
#include "widget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPointer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "dialoghook.h"
#include "hextext.h"
#include "printjob.h"
#include "ui_widget.h"
#include "wyprinter.h"

namespace {

// Notes that a window has begun to close, for a loop that runs nested event loops on it.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QWidget* window) : window(window) { window->installEventFilter(this); }
    ~CloseWatcher() override {
        if (window) window->removeEventFilter(this);
    }
    bool closing() const { return closingSeen || !window; }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) closingSeen = true;
        return false;
    }

private:
    QPointer<QWidget> window;
    bool closingSeen = false;
};

const int kSoakPasses = 520;

}  // namespace

void Widget::on_btnSelectFile_clicked() {
    const QString path =
        askSaveFileName(this, QStringLiteral("Select File"), QString(), QStringLiteral("Bin File(*.bin)"));
    if (path.isEmpty()) return;
    ui->lineEditFileName->setText(path);
    ui->rbFile->setChecked(true);
}

void Widget::on_btnTestPort_clicked() {
    // The window may close, or even be destroyed, while the loop waits in the event loop:
    // then no further pass runs and nothing of the window is touched once it is gone.
    const QPointer<Widget> self(this);
    const CloseWatcher watcher(this);
    for (int i = 0; i < kSoakPasses && !watcher.closing(); ++i) {
        qDebug("TestPort %d\r\n", i);
        on_btnOpenPort_clicked();
        while (!isEnabled()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (!self) return;
        }
        if (!watcher.closing()) {
            char line[100];
            std::snprintf(line, sizeof line, "CheckIndex: %d Status: %08X\r\n", i,
                          static_cast<unsigned>(WyPos_QueryPrinterStatus(printer, 3000)));
            WyPort_Write(printer, line, static_cast<int>(std::strlen(line)), 1000);
        }
        // A port that opened after the close began is closed here, since the close event
        // found none to close.
        closePrinter();
    }
}

void Widget::on_btnPrintText_clicked() {
    endPrintJob(printer, printUtf8TextAndFeed(printer, ui->plainTextEditText->toPlainText()));
}

void Widget::on_cbxBarcodeType_currentIndexChanged(int index) {
    ui->lineEditBarcode->setText(barcodeSampleContents.value(index));
}

void Widget::on_btnPrintBarcode_clicked() {
    const QByteArray data = ui->lineEditBarcode->text().toUtf8();
    WyPos_SetBarcodeModuleWidth(printer, 3);
    WyPos_SetBarcodeHeight(printer, 60);
    WyPos_SetBarcodeHriFont(printer, WyHriFontA);
    WyPos_SetBarcodeHriPosition(printer, WyHriBelow);
    // Sent as typed: the printer judges whether it fits the symbology. A text the SDK
    // refuses (too long) fails the job: the feed after it would pass for a printed symbol.
    const bool printed =
        WyPos_PrintBarcode(printer, WyBarcodeUpcA + ui->cbxBarcodeType->currentIndex(), data.constData());
    endPrintJob(printer, printed && WyPos_FeedLines(printer, 3));
}

void Widget::on_btnPrintQRCode_clicked() {
    const QByteArray data = ui->plainTextEditQRCode->toPlainText().toUtf8();
    // As for the barcode: a refused text fails the job, and no feed follows it.
    const bool printed = WyPos_PrintQRCode(printer, 8, WyQrLevelL, data.constData());
    endPrintJob(printer, printed && WyPos_FeedLines(printer, 3));
}

void Widget::on_btnSendCmd_clicked() {
    const QByteArray text = ui->plainTextEditSendCmd->toPlainText().toLocal8Bit();
    if (ui->radioButtonHexSend->isChecked()) {
        // Never more bytes than characters.
        const std::unique_ptr<unsigned char[]> bytes(
            new (std::nothrow) unsigned char[static_cast<std::size_t>(text.size()) + 1]);
        if (!bytes) return;
        const int n = parseHexText(text.constData(), text.size(), bytes.get());
        endPrintJob(printer, WyPort_Write(printer, bytes.get(), n, 60000) == n);
    } else if (ui->radioButtonAsciiSend->isChecked()) {
        endPrintJob(printer, WyPort_Write(printer, text.constData(), text.size(), 60000) == text.size());
    }
}
