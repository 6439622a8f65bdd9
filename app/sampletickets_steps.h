// The steps that the sample tickets of both files share.
#ifndef BRINDLE_SAMPLETICKETS_STEPS_H
#define BRINDLE_SAMPLETICKETS_STEPS_H

#include "printjob.h"
#include "wyprinter.h"

// The tickets' barcodes: 60 dots high, modules 3 dots wide, the readable text below.
inline void setTicketBarcodeStyle(void* printer) {
    WyPos_SetBarcodeHeight(printer, 60);
    WyPos_SetBarcodeModuleWidth(printer, 3);
    WyPos_SetBarcodeHriPosition(printer, WyHriBelow);
}

// Every ticket ends with one beep; whether it went out decides the job's result.
inline void beepAndEndTicket(void* printer) { endPrintJob(printer, WyPos_Beep(printer, 1, 500) != 0); }

// The receipts end cut, with both drawers opened.
inline void cutOpenDrawersAndEndTicket(void* printer) {
    WyPos_FeedAndHalfCutPaper(printer);
    WyPos_KickOutDrawer(printer, 0, 100, 100);
    WyPos_KickOutDrawer(printer, 1, 100, 100);
    beepAndEndTicket(printer);
}

#endif
