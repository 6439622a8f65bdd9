// The Image tab: choose a picture and print it in one of the raster forms or as a label.
#include <QImage>

#include "dialoghook.h"
#include "imagepreparation.h"
#include "printjob.h"
#include "ui_widget.h"
#include "widget.h"
#include "wyprinter.h"

void Widget::on_btnSelectImageFile_clicked() {
    const QString path =
        askOpenFileName(this, "Select Image", QString(), "Image File(*.bmp *.jpg *.png)");
    if (path.isEmpty()) return;
    ui->lineEditImageFile->setText(path);
    const QImage picture = loadPicture(path);
    int w = picture.width();
    int h = picture.height();
    if (w > kImageChoiceMaxWidth) {
        h = h * kImageChoiceMaxWidth / w;
        w = kImageChoiceMaxWidth;
    }
    ui->lineEditImagePrintWidth->setText(QString::number(w));
    ui->lineEditImagePrintHeight->setText(QString::number(h));
}

void Widget::on_btnPrintImage_clicked() {
    const QImage picture = loadPicture(ui->lineEditImageFile->text());
    if (picture.isNull()) return;
    const int width = ui->lineEditImagePrintWidth->text().toInt(nullptr, 10);
    const int height = ui->lineEditImagePrintHeight->text().toInt(nullptr, 10);
    if (width <= 0 || height <= 0) return;
    const int form = ui->cbxImageCmdConversionMethod->currentIndex();
    // Refused before the scaling, which is where a huge size costs the time and memory.
    if (!printSizeFits(width, height, form)) {
        endPrintJob(printer, false);
        return;
    }
    const QImage gray = grayPictureForPrinting(picture, width, height);
    if (gray.isNull()) return;

    const int binarization = ui->cbxImageBinarizationMethod->currentIndex();
    const unsigned char* bits = gray.constBits();
    const int size = static_cast<int>(gray.sizeInBytes());
    // The toolkit pads gray rows; the SDK steps by the row length it is given.
    const int stride = gray.bytesPerLine();
    // A picture the SDK refuses fails the job, and nothing of the job follows it: a feed,
    // or a label page printed empty, would pass for the picture, and the beep for success.
    int result = 0;
    if (form >= WyRasterKindStandard && form <= WyRasterKindCompress2) {
        if (WyPos_PrintImage(printer, bits, size, width, height, stride, WyPixelFormatGray8,
                             binarization, form)) {
            WyPos_FeedLines(printer, 3);
            result = WyPos_Beep(printer, 1, 300);
        }
    } else if (form == kLabelRasterForm) {
        WyLabel_PageBegin(printer, 0, 0, width, height, 0);
        if (WyLabel_DrawImage(printer, 0, 0, bits, size, width, height, stride,
                              WyPixelFormatGray8, binarization)) {
            WyLabel_PageEnd(printer);
            WyLabel_PagePrint(printer, 1);
            result = WyPos_Beep(printer, 1, 300);
        }
    }
    endPrintJob(printer, result != 0);
}
