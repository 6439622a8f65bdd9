// The Image tab's preparation of a picture for the SDK: the printer takes 8-bit gray.
#ifndef BRINDLE_IMAGEPREPARATION_H
#define BRINDLE_IMAGEPREPARATION_H

#include <QImage>

// The widest picture the file choice proposes: 58 mm paper.
constexpr int kImageChoiceMaxWidth = 384;

// picture scaled to exactly width x height (nearest pixel, aspect ratio ignored),
// transparency flattened onto white, converted to 8-bit gray; a null image when the
// conversion fails.
QImage grayPictureForPrinting(QImage picture, int width, int height);

#endif
