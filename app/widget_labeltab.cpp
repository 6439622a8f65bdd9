// The BarcodeLabel tab: a row of identical Code 128 labels, composed as a label printer's
// text job and sent raw.
#include "widget.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <algorithm>
#include <new>

#include "code128.h"
#include "labeltab.h"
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

// What the tab reads from its fields when the button is pressed.
struct LabelFields {
    long long paperWidth, paperHeight, perRow, interval, copies;
    QByteArray content;
};

// The BARCODE and TEXT lines of the label whose barcode starts at x.
QByteArray labelLines(long long x, long long barcodeHeight, long long textY) {
    return QString::asprintf("BARCODE %lld,%d,\"128\",%lld,1,0,2,4,@1\r\n", x, 16, barcodeHeight).toLatin1() +
           QString::asprintf("TEXT %lld,%lld,\"TSS24.BF2\",0,1,1,\"", x, textY).toLatin1() + kCaptionGbk + "\"\r\n";
}

// The job text, or an empty array when it would be longer than kMaxLabelJobBytes: its
// length is known from the fields before any of the rows is built.
QByteArray labelJob(const LabelFields& f) {
    const long long barcodeWidth = kDotsPerModule * static_cast<long long>(code128ModuleWidth(f.content.constData()));

    QByteArray job = QString::asprintf("SIZE %lld mm, %lld mm\r\n", f.paperWidth, f.paperHeight).toLatin1();
    job += "SET COUNTER @1 1\r\nCLS\r\n@1=\"" + f.content + "\"\r\n";
    const QByteArray printLine = QString::asprintf("PRINT %lld,1\r\n", f.copies).toLatin1();
    long long length = job.size() + printLine.size();

    long long x = 0, step = 0, barcodeHeight = 0, textY = 0;
    if (f.perRow > 0) {
        const long long subPaperWidth = ((f.paperWidth - (f.perRow - 1) * f.interval) / f.perRow) * kDotsPerMm;
        qDebug("nSubPaperWidthDots:%lld BarcodeWidthDots:%lld", subPaperWidth, barcodeWidth);
        textY = f.paperHeight * kDotsPerMm - 42;
        barcodeHeight = f.paperHeight * kDotsPerMm - 88;
        step = ((f.paperWidth + f.interval) / f.perRow) * kDotsPerMm;
        x = (subPaperWidth - barcodeWidth) / 2;
        // x moves one way only, so the widest numbers are those of the first and last
        // label. The fields are ints: none of this comes near the range of long long.
        const long long lastX = x + (f.perRow - 1) * step;
        length += f.perRow * std::max(labelLines(x, barcodeHeight, textY).size(),
                                      labelLines(lastX, barcodeHeight, textY).size());
    }
    if (length > kMaxLabelJobBytes) return QByteArray();

    for (long long i = 0; i < f.perRow; ++i, x += step) job += labelLines(x, barcodeHeight, textY);
    return job + printLine;
}

}  // namespace

void Widget::on_btnBarcodeLabelTabPrintBarcode_clicked() {
    const LabelFields fields{decimalField(ui->lineEditBarcodeLabelTabPaperWidth),
                             decimalField(ui->lineEditBarcodeLabelTabPaperHeight),
                             decimalField(ui->lineEditBarcodeLabelTabBarcodeCountPerRow),
                             decimalField(ui->lineEditBarcodeLabelTabBarcodeInterval),
                             decimalField(ui->lineEditBarcodeLabelTabBarcodeCount),
                             ui->lineEditBarcodeLabelTabBarcodeContent->text().toUtf8()};

    // A job that cannot be sent safely, or not built at all, is refused: nothing goes out.
    QByteArray job;
    if (fitsInJobString(fields.content)) {
        try {
            job = labelJob(fields);
        } catch (const std::bad_alloc&) {
            // Out of memory while building: job stays empty. An exception must not leave a
            // slot, the toolkit would end the program.
        }
    }
    if (job.isEmpty()) {
        endPrintJob(printer, false);
        return;
    }
    endPrintJob(printer, WyPort_Write(printer, job.constData(), job.size(), 60000) == job.size());
}
