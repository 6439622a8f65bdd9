/*
 * Turns each WyPosPrinter call into one command buffer and sends it through the base class.
 * Fixed-length commands go through the Fixed template, which keeps the low byte of each argument.
 * 16-bit values are split beforehand with Low and High, high byte first only in FillRect. Commands
 * that carry a string first measure it with LengthUpTo against what their length field can hold.
 * SendVariable then fills a buffer of exactly that size. PrintText sends the bare text bytes with
 * the long time-out. Each method returns the send result, or false when an argument is refused
 * before anything is sent.
 */
#include "wyposprinter.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Worked example: 300 splits into Low 0x2C and High 0x01; bits above 16 are lost.
unsigned char Low(int value) { return static_cast<unsigned char>(value & 0xFF); }
unsigned char High(int value) { return static_cast<unsigned char>((value >> 8) & 0xFF); }

// A fixed-length command from its bytes; every argument goes out as its low 8 bits.
template <typename... B>
bool Fixed(WyPrinter& printer, B... bytes) {
    // Each argument keeps only its low byte, so FeedLines(300) sends 44 and wider values must be
    // split with Low and High first.
    const unsigned char command[] = {static_cast<unsigned char>(bytes & 0xFF)...};
    return printer.SendFixed(command, sizeof command);
}

// Text lengths as an int, or -1 when a text is null or longer than limit bytes.
int LengthUpTo(const char* text, std::size_t limit) {
    // A null text gives -1 so the caller refuses it. The limit keeps the count within int, and the
    // terminator is never counted.
    if (!text) return -1;
    std::size_t n = std::strlen(text);
    return n <= limit ? static_cast<int>(n) : -1;
}

}  // namespace

WyPosPrinter::~WyPosPrinter() = default;

// -- Paper, cutter, drawer, beeper and mode

bool WyPosPrinter::ResetPrinter() { return Fixed(*this, 0x1B, 0x40); }
bool WyPosPrinter::PrintSelfTestPage() { return Fixed(*this, 0x12, 0x54); }
bool WyPosPrinter::SelectStandardMode() { return Fixed(*this, 0x1B, 0x53); }
bool WyPosPrinter::FeedLines(int n) { return Fixed(*this, 0x1B, 0x64, n); }
bool WyPosPrinter::FeedDots(int n) { return Fixed(*this, 0x1B, 0x4A, n); }
bool WyPosPrinter::FullCutPaper() { return Fixed(*this, 0x1B, 0x69); }
bool WyPosPrinter::HalfCutPaper() { return Fixed(*this, 0x1B, 0x6D); }
bool WyPosPrinter::FeedAndHalfCutPaper() { return Fixed(*this, 0x1D, 0x56, 0x42, 0x00); }
bool WyPosPrinter::KickOutDrawer(int m, int t1, int t2) {
    return Fixed(*this, 0x1B, 0x70, m, t1, t2);
}
bool WyPosPrinter::Beep(int count, int tenthsOfSecond) {
    return Fixed(*this, 0x1B, 0x42, count, tenthsOfSecond);
}

// -- Character and line format

bool WyPosPrinter::SetAlignment(int alignment) { return Fixed(*this, 0x1B, 0x61, alignment); }
// The margin goes out as two bytes, low first; the same split is used for the horizontal position
// below.
bool WyPosPrinter::SetLeftMargin(int n) { return Fixed(*this, 0x1D, 0x4C, Low(n), High(n)); }
bool WyPosPrinter::SetAbsoluteHorizontalPosition(int x) {
    return Fixed(*this, 0x1B, 0x24, Low(x), High(x));
}
bool WyPosPrinter::SetLineSpacing(int n) { return Fixed(*this, 0x1B, 0x33, n); }
bool WyPosPrinter::SetCharRightSpacing(int n) { return Fixed(*this, 0x1B, 0x20, n); }
bool WyPosPrinter::SetCharSize(int widthScale, int heightScale) {
    // Each scale keeps its low 3 bits, width in the high nibble: (2, 1) gives 0x21, and a scale of
    // 9 acts as 1.
    return Fixed(*this, 0x1D, 0x21, ((widthScale & 7) << 4) | (heightScale & 7));
}
bool WyPosPrinter::SetEmphasized(int n) { return Fixed(*this, 0x1B, 0x45, n); }
bool WyPosPrinter::SetUnderline(int n) { return Fixed(*this, 0x1B, 0x2D, n); }
bool WyPosPrinter::SetCjkUnderline(int n) { return Fixed(*this, 0x1C, 0x2D, n); }
bool WyPosPrinter::EnableCjkMode() { return Fixed(*this, 0x1C, 0x26); }
bool WyPosPrinter::SelectCjkEncoding(int encoding) { return Fixed(*this, 0x1B, 0x39, encoding); }
bool WyPosPrinter::SetCjkCharSpacing(int left, int right) {
    return Fixed(*this, 0x1C, 0x53, left, right);
}

// -- Barcodes and QR codes

bool WyPosPrinter::SetBarcodeHeight(int n) { return Fixed(*this, 0x1D, 0x68, n); }
bool WyPosPrinter::SetBarcodeModuleWidth(int n) { return Fixed(*this, 0x1D, 0x77, n); }
bool WyPosPrinter::SetBarcodeHriPosition(int n) { return Fixed(*this, 0x1D, 0x48, n); }
bool WyPosPrinter::SetBarcodeHriFont(int n) { return Fixed(*this, 0x1D, 0x66, n); }

bool WyPosPrinter::PrintBarcode(int system, const char* data) {
    // Past 255 bytes the length byte would cut the data short and the printer would run
    // the rest of it as commands.
    const int n = LengthUpTo(data, 255);
    if (n < 0) return false;
    // The buffer holds the four header bytes followed by the data without its terminator, so it is
    // at most 259 bytes.
    return SendVariable(n + 4, writeTimeoutMs, [&](unsigned char* b) {
        b[0] = 0x1D;
        b[1] = 0x6B;
        b[2] = Low(system);
        b[3] = Low(n);
        std::memcpy(b + 4, data, static_cast<std::size_t>(n));
    });
}

bool WyPosPrinter::PrintQRCode(int moduleSize, int ecLevel, const char* data) {
    // The store command counts its data and three more bytes in 16 bits.
    const int n = LengthUpTo(data, 0xFFFF - 3);
    if (n < 0) return false;
    // p counts the three bytes after the store command's length field plus the data: 10 data bytes
    // give 13.
    const int p = n + 3;
    // Four 8-byte commands and the data make n + 32 bytes, in this order: size, level, store with
    // its data, then print.
    return SendVariable(n + 32, writeTimeoutMs, [&](unsigned char* b) {
        const unsigned char size[] = {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, Low(moduleSize)};
        // Added as unsigned: only the low byte goes out, and a large level must not overflow.
        const unsigned char level[] = {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45,
                                       Low(static_cast<int>(47u + static_cast<unsigned>(ecLevel)))};
        const unsigned char store[] = {0x1D, 0x28, 0x6B, Low(p), High(p), 0x31, 0x50, 0x30};
        const unsigned char print[] = {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30};
        std::memcpy(b, size, 8);
        std::memcpy(b + 8, level, 8);
        std::memcpy(b + 16, store, 8);
        std::memcpy(b + 24, data, static_cast<std::size_t>(n));
        std::memcpy(b + 24 + n, print, 8);
    });
}

bool WyPosPrinter::PrintQRCodeByVersion(int version, int ecLevel, const char* utf8) {
    // The full 16-bit length is allowed because the command carries n itself in two bytes, while
    // version and level get one byte each.
    const int n = LengthUpTo(utf8, 0xFFFF);
    if (n < 0) return false;
    return SendVariable(n + 7, writeTimeoutMs, [&](unsigned char* b) {
        const unsigned char head[] = {0x1D, 0x6B, 0x61, Low(version), Low(ecLevel),
                                      Low(n), High(n)};
        std::memcpy(b, head, 7);
        std::memcpy(b + 7, utf8, static_cast<std::size_t>(n));
    });
}

bool WyPosPrinter::PrintLineSegments(int count, const int* starts, const int* ends) {
    // A negative count is refused, and only its low byte is used: 300 reads and sends 44 segments.
    // Null arrays are allowed only when that byte is 0.
    if (count < 0) return false;
    const int c = count & 0xFF;
    if (c > 0 && (!starts || !ends)) return false;
    // At most 3 + 4 x 255 = 1023 bytes, so the int cannot overflow.
    const int length = 3 + 4 * c;
    unsigned char* b = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(length)));
    if (!b) return false;
    b[0] = 0x1D;
    b[1] = 0x27;
    b[2] = Low(c);
    for (int i = 0; i < c; ++i) {
        unsigned char* segment = b + 3 + 4 * i;
        // Each segment is its start and then its end, each as a 16-bit pair with the low byte
        // first.
        segment[0] = Low(starts[i]);
        segment[1] = High(starts[i]);
        segment[2] = Low(ends[i]);
        segment[3] = High(ends[i]);
    }
    const bool sent = SendFixed(b, length);
    // The buffer is released after the send whether or not the send succeeded.
    std::free(b);
    return sent;
}

// -- Black-mark paper

bool WyPosPrinter::EnableBlackMarkMode() {
    // Enabling and disabling send the same bytes apart from the last one.
    return Fixed(*this, 0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x44);
}
bool WyPosPrinter::DisableBlackMarkMode() {
    return Fixed(*this, 0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x66);
}
bool WyPosPrinter::SetBlackMarkFindLength(int mm) {
    return Fixed(*this, 0x1F, 0x1B, 0x1F, 0x81, 0x04, 0x05, 0x06, Low(mm), High(mm));
}
bool WyPosPrinter::FindBlackMark() { return Fixed(*this, 0x1D, 0x0C); }
bool WyPosPrinter::SetBlackMarkPaperPrintPosition(int backwards, int distance) {
    // backwards keeps its low byte, and distance goes out as a 16-bit pair; the cut position below
    // differs only in the byte before backwards.
    return Fixed(*this, 0x1D, 0x28, 0x46, 0x04, 0x00, 0x01, backwards, Low(distance),
                 High(distance));
}
bool WyPosPrinter::SetBlackMarkPaperCutPosition(int backwards, int distance) {
    return Fixed(*this, 0x1D, 0x28, 0x46, 0x04, 0x00, 0x02, backwards, Low(distance),
                 High(distance));
}
bool WyPosPrinter::FullCutBlackMarkPaper() { return Fixed(*this, 0x1D, 0x56, 0x00); }
bool WyPosPrinter::HalfCutBlackMarkPaper() { return Fixed(*this, 0x1D, 0x56, 0x01); }

// -- Text blocks

bool WyPosPrinter::PrintText(const char* text) {
    // The text goes out without its terminator and uses the long time-out instead of the write
    // time-out that every other command here uses.
    const int n = LengthUpTo(text, INT_MAX);
    if (n < 0) return false;
    return SendDirect(text, n, longTimeoutMs);
}

// -- Print speed, density and heating

bool WyPosPrinter::SetPrintSpeed(int mmPerSecond) {
    // Speed is a 16-bit pair, while density below keeps only its low byte.
    return Fixed(*this, 0x1F, 0x28, 0x73, 0x02, 0x00, Low(mmPerSecond), High(mmPerSecond));
}
bool WyPosPrinter::SetPrintDensity(int density) {
    return Fixed(*this, 0x1F, 0x28, 0x73, 0x01, 0x00, density);
}
bool WyPosPrinter::SetPrintHeatPara(int p, int q, int r) {
    return Fixed(*this, 0x1B, 0x37, p, q, r);
}

// -- Page mode

bool WyPosPrinter::SetMotionUnits(int x, int y) { return Fixed(*this, 0x1D, 0x50, x, y); }
bool WyPosPrinter::SelectPageMode() { return Fixed(*this, 0x1B, 0x4C); }
// All four values are 16-bit pairs with the low byte first.
bool WyPosPrinter::SetPageArea(int x, int y, int width, int height) {
    return Fixed(*this, 0x1B, 0x57, Low(x), High(x), Low(y), High(y), Low(width), High(width),
                 Low(height), High(height));
}
bool WyPosPrinter::SetPageDirection(int direction) { return Fixed(*this, 0x1B, 0x54, direction); }
bool WyPosPrinter::SetAbsoluteVerticalPosition(int y) {
    return Fixed(*this, 0x1D, 0x24, Low(y), High(y));
}
bool WyPosPrinter::PrintPage() { return Fixed(*this, 0x1B, 0x0C); }
bool WyPosPrinter::FillRect(int x1, int y1, int x2, int y2, int color) {
    // Unlike every other command here, each coordinate goes out with its high byte first, followed
    // by the low byte of color and a final 0x01.
    return Fixed(*this, 0x1F, 0x28, 0x52, 0x0A, 0x00, High(x1), Low(x1), High(y1), Low(y1),
                 High(x2), Low(x2), High(y2), Low(y2), color, 0x01);
}
