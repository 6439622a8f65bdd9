/*
 * Loads a picture, checks a chosen print size and prepares the picture as gray pixels for
 * printing. loadPicture refuses an oversized header before any pixel is decoded, and printSizeFits
 * bounds the size by form. grayPictureForPrinting then scales to that size, flattens transparency
 * onto white and converts to 8-bit gray, so the size checks have to come before it to keep the
 * scaling's time and memory bounded.
 */
#include "imagepreparation.h"

#include <QImageReader>
#include <QSize>

#include "wyprinter.h"

namespace {

// Where the picture's pixels are transparent, the paper shows: a over white.
void flattenOntoWhite(QImage& picture) {
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // For example, alpha 128 gives a of about 0.502 and m of about 127, so a black channel
            // becomes 127, a mid gray.
            const double a = qAlpha(row[x]) / 255.0;
            const double m = (1.0 - a) * 255.0;
            const auto over = [&](int channel) { return static_cast<int>(channel * a + m); };
            row[x] = qRgba(over(qRed(row[x])), over(qGreen(row[x])), over(qBlue(row[x])), 255);
        }
    }
}

}  // namespace

QImage loadPicture(const QString& path) {
    QImageReader reader(path);
    const QSize claimed = reader.size();
    // The product is taken in 64 bits so that two large sides cannot overflow int; a size the
    // reader cannot tell is invalid and falls through to decoding.
    if (claimed.isValid() && static_cast<long long>(claimed.width()) * claimed.height() > kMaxPicturePixels)
        return QImage();
    return reader.read();
}

int maxRasterPrintWidth(int form) {
    switch (form) {
    case WyRasterKindStandard: return WyRasterMaxWidthStandard;
    case WyRasterKindCompress1: return WyRasterMaxWidthCompress1;
    case WyRasterKindCompress2: return WyRasterMaxWidthCompress2;
    default: return 0;
    }
}

bool printSizeFits(int width, int height, int form) {
    // Same 64-bit product as in loadPicture, so 10000 x 10000 still passes while 10001 x 10000
    // fails.
    if (static_cast<long long>(width) * height > kMaxPicturePixels) return false;
    if (form == kLabelRasterForm) return width <= kMaxLabelPrintSide && height <= kMaxLabelPrintSide;
    // Any other index sends nothing and fails the job after the picture is prepared.
    return maxRasterPrintWidth(form) == 0 || width <= maxRasterPrintWidth(form);
}

QImage grayPictureForPrinting(QImage picture, int width, int height) {
    if (width != picture.width() || height != picture.height())
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (picture.hasAlphaChannel()) flattenOntoWhite(picture);
    return picture.convertToFormat(QImage::Format_Grayscale8);
}
