// The Image tab's preparation of a picture for the SDK: the printer takes 8-bit gray.
#ifndef BRINDLE_IMAGEPREPARATION_H
#define BRINDLE_IMAGEPREPARATION_H

#include <QImage>
#include <QString>

// The widest picture the file choice proposes: 58 mm paper.
constexpr int kImageChoiceMaxWidth = 384;

// A printer takes a few hundred dots across; 100 million pixels (10000 x 10000) is far
// beyond any picture worth printing and still well short of the gigabytes and seconds that
// decoding a picture of tens of thousands of pixels each way takes. A small file can claim
// such a size in its header.
constexpr long long kMaxPicturePixels = 100000000;

// The label form, after the three raster forms of the Image tab's combo box.
constexpr int kLabelRasterForm = 3;

// A label page gives its width and height in 16 bits: a larger side would go out wrapped.
// The receipt forms send long pictures in bands; how wide a picture each carries is the
// SDK's to say (WyRasterMaxWidth).
constexpr int kMaxLabelPrintSide = 65535;

// The widest picture the Image tab's receipt form (its combo index 0 to 2) carries, in
// dots; 0 for any other index.
int maxRasterPrintWidth(int form);

// Whether a picture printed at width x height dots (both positive) is one a job in the
// Image tab's form (its combo index; 3 the label) can carry: at most kMaxPicturePixels in
// all, in a receipt form at most maxRasterPrintWidth wide, and as a label
// kMaxLabelPrintSide each way. Scaling to a larger size would take seconds to minutes and
// gigabytes before the SDK could refuse it, and past the toolkit's own bounds gives no
// picture at all.
bool printSizeFits(int width, int height, int form);

// The picture at path (a file or a resource), or a null image when it does not load or
// its header claims more than kMaxPicturePixels: the size is read before any pixel is
// decoded. A format whose reader cannot tell the size beforehand is decoded all the same.
QImage loadPicture(const QString& path);

// picture scaled to exactly width x height (nearest pixel, aspect ratio ignored),
// transparency flattened onto white, converted to 8-bit gray; a null image when the
// conversion fails.
QImage grayPictureForPrinting(QImage picture, int width, int height);

#endif
