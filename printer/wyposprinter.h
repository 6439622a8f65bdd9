// Receipt (POS) printer commands.
#ifndef WY_POSPRINTER_H
#define WY_POSPRINTER_H

#include "wyprinterbase.h"

class WyPosPrinter : public WyPrinter {
public:
    ~WyPosPrinter() override;

    // -- Paper, cutter, drawer, beeper and mode

    // -- Character and line format

    // -- Barcodes and QR codes

    // -- Black-mark paper

    // -- Text blocks

    // -- Print speed, density and heating

    // -- Raster images

    // Converts the image to a 1-bit raster and prints it in the given WyRasterKind form;
    // dataSize is not read.
    bool PrintImage(const unsigned char* pixels, int dataSize, int width, int height, int stride,
                    int pixelFormat, int binarization, int rasterKind);
    // Prints a 1-bit raster (bits right of width are cleared first) as one stream in one
    // write under the long time-out.
    bool PrintRaster(const unsigned char* bits, int rowBytes, int width, int rows, int kind);

    // -- Printer queries

    // The four real-time status bytes packed first byte lowest, or -1 on any failure.
    int QueryPrinterStatus(int timeoutMs);
    // Whether ticket ticketId was printed: 0, WyPrintResultNoPaper,
    // WyPrintResultPrinterOffline, or a WyIOResult code (-4 when no answer came in time).
    int QueryPrintResult(int ticketId, int timeoutMs);

    // -- Page mode
};

#endif
