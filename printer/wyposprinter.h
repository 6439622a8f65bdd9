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

    // -- Printer queries

    // -- Page mode
};

#endif
