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

    // The four real-time status bytes packed first byte lowest, or -1 on any failure.
    int QueryPrinterStatus(int timeoutMs);
    // Whether ticket ticketId was printed: 0, WyPrintResultNoPaper,
    // WyPrintResultPrinterOffline, or a WyIOResult code (-4 when no answer came in time).
    int QueryPrintResult(int ticketId, int timeoutMs);

    // -- Page mode
};

#endif
