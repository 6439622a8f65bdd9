// Barcode widths in modules, so that page layout can place a barcode the printer draws
// itself. 0 stands for an unknown system and for a text the system cannot encode.
#ifndef WY_BARCODE_H
#define WY_BARCODE_H

#include "wyprinter.h"  // WyBarcodeSystem

// data is a NUL-terminated byte string; system is a WyBarcodeSystem code (65 to 73) or
// the same systems numbered 0 to 8.
int WyBarcode_Width(const char* data, int system);

int WyBarcode_UpcEWidth(const char* data);
int WyBarcode_Code39Width(const char* data);
int WyBarcode_CodabarWidth(const char* data);
int WyBarcode_Code93Width(const char* data);
int WyBarcode_Code128Width(const char* data);
int WyBarcode_ItfWidth(const char* data);

#endif
