// The BarcodeLabel tab: a row of identical Code 128 labels, composed as a label printer's
// text job and sent raw.
#include "widget.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include "code128.h"
#include "printjob.h"
#include "ui_widget.h"
#include "wyprinter.h"

namespace {

const int kDotsPerMm = 8;
const int kDotsPerModule = 2;
// The caption under each barcode, 演示签, in GBK.
const char* const kCaptionGbk = "\xD1\xDD\xCA\xBE\xC7\xA9";

// Non-numbers count as 0. The arithmetic runs wider than the fields so that absurd sizes
// give absurd numbers rather than overflow.
long long decimalField(const QLineEdit* edit) { return edit->text().toInt(nullptr, 10); }

// The content goes into the job between double quotes, on a line of its own: a quote or a
// line break would end it and turn the rest into printer commands.
bool fitsInJobString(const QByteArray& content) {
    return !content.contains('"') && !content.contains('\r') && !content.contains('\n');
}

}  // namespace

void Widget::on_btnBarcodeLabelTabPrintBarcode_clicked() {
    const long long paperWidth = decimalField(ui->lineEditBarcodeLabelTabPaperWidth);
    const long long paperHeight = decimalField(ui->lineEditBarcodeLabelTabPaperHeight);
    const long long perRow = decimalField(ui->lineEditBarcodeLabelTabBarcodeCountPerRow);
    const long long interval = decimalField(ui->lineEditBarcodeLabelTabBarcodeInterval);
    const QByteArray content = ui->lineEditBarcodeLabelTabBarcodeContent->text().toUtf8();
    const long long copies = decimalField(ui->lineEditBarcodeLabelTabBarcodeCount);

    if (!fitsInJobString(content)) {
        endPrintJob(printer, false);
        return;
    }

    const long long barcodeWidth = kDotsPerModule * static_cast<long long>(code128ModuleWidth(content.constData()));

    QByteArray job;
    job += QString::asprintf("SIZE %lld mm, %lld mm\r\n", paperWidth, paperHeight).toLatin1();
    job += "SET COUNTER @1 1\r\nCLS\r\n@1=\"" + content + "\"\r\n";
    if (perRow > 0) {
        const long long subPaperWidth = ((paperWidth - (perRow - 1) * interval) / perRow) * kDotsPerMm;
        qDebug("nSubPaperWidthDots:%lld BarcodeWidthDots:%lld", subPaperWidth, barcodeWidth);
        const long long textY = paperHeight * kDotsPerMm - 42;
        const long long barcodeHeight = paperHeight * kDotsPerMm - 88;
        const long long step = ((paperWidth + interval) / perRow) * kDotsPerMm;
        long long x = (subPaperWidth - barcodeWidth) / 2;
        for (long long i = 0; i < perRow; ++i, x += step) {
            job += QString::asprintf("BARCODE %lld,%d,\"128\",%lld,1,0,2,4,@1\r\n", x, 16, barcodeHeight).toLatin1();
            job += QString::asprintf("TEXT %lld,%lld,\"TSS24.BF2\",0,1,1,\"", x, textY).toLatin1() + kCaptionGbk +
                   "\"\r\n";
        }
    }
    job += QString::asprintf("PRINT %lld,1\r\n", copies).toLatin1();

    endPrintJob(printer, WyPort_Write(printer, job.constData(), job.size(), 60000) == job.size());
}
