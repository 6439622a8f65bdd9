// Label printer commands.
#ifndef WY_LABELPRINTER_H
#define WY_LABELPRINTER_H

#include "wyprinterbase.h"

// Every command uses the write time-out, the bitmap included. Coordinates and sizes are
// label page dots, sent as their low 16 bits; single-byte values as their low byte.
class WyLabelPrinter : public WyPrinter {
public:
    ~WyLabelPrinter() override;

    bool EnableLabelMode();
    bool DisableLabelMode();
    bool CalibrateLabel();
    bool FeedLabel();

    bool PageBegin(int x, int y, int width, int height, int rotation);
    bool PageEnd();
    bool PagePrint(int n);

    bool DrawRect(int x1, int y1, int x2, int y2, int lineWidth, int color);
    // text and data go out as they are, with their terminating 00.
    bool DrawText(int x, int y, int font, int style, const char* text);
    bool DrawBarcode(int x, int y, int type, int height, int moduleWidth, int rotation,
                     const char* data);
    // rows x rowBytes bytes of 1-bit raster; the bits right of widthDots are cleared first.
    // A bitmap without a dot each way is refused.
    bool DrawRaster(int x, int y, int rowBytes, int widthDots, int rows, int mode,
                    const unsigned char* bits);
    // Converts the image to a 1-bit raster and draws it; refused as PrintImage refuses.
    bool DrawImage(int x, int y, const unsigned char* pixels, int dataSize, int width, int height,
                   int stride, int pixelFormat, int binarization);

private:
    bool SendWithText(const unsigned char* header, int headerLength, const char* text);
};

#endif
