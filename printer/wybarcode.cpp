#include "wybarcode.h"

#include <zint.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// The module count zint reports for data; a text zint rejects leaves the width at 0.
int ZintWidth(int symbology, const char* data) {
    if (!data) return 0;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) return 0;
    symbol->symbology = symbology;
    ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data),
                    static_cast<int>(std::strlen(data)));
    const int width = symbol->width > 0 ? symbol->width : 0;
    ZBarcode_Delete(symbol);
    return width;
}

unsigned char Upper(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

bool IsCodabarStartStop(unsigned char c) { return c >= 'A' && c <= 'D'; }

}  // namespace

// The printers draw Code 39 and Codabar with wide elements of 3 modules, where zint's
// encoders use 2; both are counted here by the printers' rule, with the character checks
// of zint's encoders so that a text the printer cannot take still counts 0.

int WyBarcode_Code39Width(const char* data) {
    if (!data) return 0;
    static const char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    const std::size_t n = std::strlen(data);
    if (n == 0 || n > 74) return 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = Upper(data[i]);
        if (c == '\0' || !std::strchr(kCharacters, c)) return 0;
    }
    // Start and data characters: six narrow elements, three wide, one narrow gap (16);
    // the stop character has no gap (15).
    return static_cast<int>(16 * n + 31);
}

int WyBarcode_CodabarWidth(const char* data) {
    if (!data) return 0;
    const std::size_t n = std::strlen(data);
    if (n == 0 || n > 60) return 0;
    if (!IsCodabarStartStop(Upper(data[0])) || !IsCodabarStartStop(Upper(data[n - 1]))) return 0;
    int width = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = Upper(data[i]);
        // Seven elements and one narrow gap: two wide elements for digits, "-" and "$",
        // three for the rest.
        if (std::isdigit(c) || c == '-' || c == '$') {
            width += 12;
        } else if (c == ':' || c == '/' || c == '.' || c == '+' || IsCodabarStartStop(c)) {
            width += 14;
        } else {
            return 0;
        }
    }
    return width;
}

int WyBarcode_ItfWidth(const char* data) {
    if (!data) return 0;
    // Every byte counts, rounded up to pairs: a start of 4 modules, 8 per digit with wide
    // elements of 2.5, a stop of 4.5, rounded up.
    const double n = static_cast<double>((std::strlen(data) + 1) & ~static_cast<std::size_t>(1));
    return static_cast<int>(std::ceil((2 * n + 1) * 2.5 + (3 * n + 6)));
}

int WyBarcode_UpcEWidth(const char* data) { return ZintWidth(BARCODE_UPCE, data); }
int WyBarcode_Code93Width(const char* data) { return ZintWidth(BARCODE_CODE93, data); }
int WyBarcode_Code128Width(const char* data) { return ZintWidth(BARCODE_CODE128, data); }

int WyBarcode_Width(const char* data, int system) {
    if (system >= WyBarcodeUpcA && system <= WyBarcodeCode128) system -= WyBarcodeUpcA;
    switch (system) {
    case 0: return ZintWidth(BARCODE_UPCA, data);
    case 1: return WyBarcode_UpcEWidth(data);
    case 2: return 97;
    case 3: return 67;
    case 4: return WyBarcode_Code39Width(data);
    case 5: return WyBarcode_ItfWidth(data);
    case 6: return WyBarcode_CodabarWidth(data);
    case 7: return WyBarcode_Code93Width(data);
    case 8: return WyBarcode_Code128Width(data);
    default: return 0;
    }
}
