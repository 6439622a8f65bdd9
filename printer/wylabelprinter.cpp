/*
 * Builds the label-mode commands of WyLabelPrinter and passes them to the base class's send
 * helpers. Commands of fixed length are byte arrays on the stack, with 16-bit values written low
 * byte first through Lo and Hi. Text and barcode commands put a fixed header before a
 * null-terminated string through SendWithText. Bitmaps get their padding bits cleared by
 * WyImage_FillPadding first, and images pass through WyImage_ToMono and then DrawRaster. Each
 * method returns the send result, or false when input is refused before anything is sent.
 */
#include "wylabelprinter.h"

#include <climits>
#include <cstring>

#include "wyimage.h"

namespace {

// Lo and Hi give the low and high byte of a value, and bits above 16 are dropped: 70000 (0x11170)
// gives 0x70 and 0x11.
unsigned char Lo(int v) { return static_cast<unsigned char>(v & 0xFF); }
unsigned char Hi(int v) { return static_cast<unsigned char>((v >> 8) & 0xFF); }

}  // namespace

WyLabelPrinter::~WyLabelPrinter() = default;

bool WyLabelPrinter::EnableLabelMode() {
    const unsigned char cmd[] = {0x1F, 0x28, 0x4C, 0x01, 0x00, 0x31};
    return SendFixed(cmd, sizeof cmd);
}

bool WyLabelPrinter::DisableLabelMode() {
    const unsigned char cmd[] = {0x1F, 0x28, 0x4C, 0x01, 0x00, 0x00};
    return SendFixed(cmd, sizeof cmd);
}

bool WyLabelPrinter::CalibrateLabel() {
    const unsigned char cmd[] = {0x1F, 0x63};
    return SendFixed(cmd, sizeof cmd);
}

bool WyLabelPrinter::FeedLabel() {
    const unsigned char cmd[] = {0x1A, 0x0C, 0x00};
    return SendFixed(cmd, sizeof cmd);
}

// Origin and size go out as 16-bit pairs, low byte first; only the low byte of rotation is sent.
bool WyLabelPrinter::PageBegin(int x, int y, int width, int height, int rotation) {
    const unsigned char cmd[] = {0x1A,      0x5B,      0x01,      Lo(x),      Hi(x),     Lo(y),
                                 Hi(y),     Lo(width), Hi(width), Lo(height), Hi(height), Lo(rotation)};
    return SendFixed(cmd, sizeof cmd);
}

bool WyLabelPrinter::PageEnd() {
    const unsigned char cmd[] = {0x1A, 0x5D, 0x00};
    return SendFixed(cmd, sizeof cmd);
}

bool WyLabelPrinter::PagePrint(int n) {
    const unsigned char cmd[] = {0x1A, 0x4F, 0x01, Lo(n)};
    return SendFixed(cmd, sizeof cmd);
}

// Each corner coordinate and lineWidth go out as 16-bit pairs, while color gets a single byte.
bool WyLabelPrinter::DrawRect(int x1, int y1, int x2, int y2, int lineWidth, int color) {
    const unsigned char cmd[] = {0x1A,   0x26,   0x01,   Lo(x1),        Hi(x1),        Lo(y1),
                                 Hi(y1), Lo(x2), Hi(x2), Lo(y2),        Hi(y2),        Lo(lineWidth),
                                 Hi(lineWidth), Lo(color)};
    return SendFixed(cmd, sizeof cmd);
}

// A null text is refused, so nothing is sent. The size check runs before the addition, so
// headerLength + textLength + 1 cannot overflow int. The fill copies the header and then the text
// with its terminator, which is exactly length bytes.
bool WyLabelPrinter::SendWithText(const unsigned char* header, int headerLength, const char* text) {
    if (!text) return false;
    const std::size_t textLength = std::strlen(text);
    if (textLength > static_cast<std::size_t>(INT_MAX - headerLength - 1)) return false;
    const int length = headerLength + static_cast<int>(textLength) + 1;
    return SendVariable(length, writeTimeoutMs, [&](unsigned char* b) {
        std::memcpy(b, header, headerLength);
        std::memcpy(b + headerLength, text, textLength + 1);
    });
}

// Font and style take two bytes each here, where DrawBarcode gives its fields only one.
bool WyLabelPrinter::DrawText(int x, int y, int font, int style, const char* text) {
    const unsigned char header[] = {0x1A,  0x54,     0x01,     Lo(x),     Hi(x),    Lo(y),
                                    Hi(y), Lo(font), Hi(font), Lo(style), Hi(style)};
    return SendWithText(header, sizeof header, text);
}

// Type, height, moduleWidth and rotation are single bytes, so a barcode height above 255 wraps:
// 300 goes out as 44.
bool WyLabelPrinter::DrawBarcode(int x, int y, int type, int height, int moduleWidth, int rotation,
                                 const char* data) {
    const unsigned char header[] = {0x1A,  0x30,     0x00,       Lo(x),           Hi(x),       Lo(y),
                                    Hi(y), Lo(type), Lo(height), Lo(moduleWidth), Lo(rotation)};
    return SendWithText(header, sizeof header, data);
}

bool WyLabelPrinter::DrawRaster(int x, int y, int rowBytes, int widthDots, int rows, int mode,
                                const unsigned char* bits) {
    // The width field holds rowBytes x 8 dots and the height field the rows, both 16-bit:
    // a bitmap that does not fit is refused rather than sent with wrapped sizes.
    // A bitmap without dots is refused too.
    if (rowBytes < 0 || rowBytes > 0xFFFF / 8 || rows < 1 || rows > 0xFFFF || widthDots < 1 ||
        widthDots > 0xFFFF)
        return false;
    // The cleared copy leaves the caller's bits unchanged. Bits from widthDots to the end of each
    // row are zeroed, so the padding prints white.
    WyMallocBuffer clean(WyImage_FillPadding(rowBytes, widthDots, rows, bits, 0));
    if (!clean) return false;
    // At most 8191 x 65535 = 536,797,185 bytes, so the product and the 13 header bytes added to it
    // stay within int.
    const int dataLength = rowBytes * rows;
    // The width field counts whole bytes of dots, not widthDots: 100 dots in 13-byte rows send
    // 104, and the last 4 dots were cleared above.
    const int width = rowBytes * 8;
    return SendVariable(13 + dataLength, writeTimeoutMs, [&](unsigned char* b) {
        const unsigned char header[] = {0x1A,      0x21,      0x01,     Lo(x),    Hi(x),
                                        Lo(y),     Hi(y),     Lo(width), Hi(width), Lo(rows),
                                        Hi(rows),  Lo(mode),  Hi(mode)};
        std::memcpy(b, header, sizeof header);
        // When rowBytes is 0 there is no data, and the copy is skipped.
        if (dataLength) std::memcpy(b + sizeof header, clean.get(), dataLength);
    });
}

bool WyLabelPrinter::DrawImage(int x, int y, const unsigned char* pixels, int dataSize, int width,
                               int height, int stride, int pixelFormat, int binarization) {
    // The image is checked before conversion, so bad sizes or a short buffer are refused before
    // any pixel is read.
    if (!WyImage_Printable(dataSize, width, height, stride, pixelFormat)) return false;
    int size = 0;
    int rowBytes = 0;
    WyMallocBuffer raster(
        WyImage_ToMono(pixels, width, height, stride, pixelFormat, binarization, &size, &rowBytes));
    if (!raster) return false;
    // For formats 1 and 2, rowBytes is the caller's stride, so the width field becomes stride x 8.
    // DrawRaster clears every dot past width.
    return DrawRaster(x, y, rowBytes, width, height, 0, raster.get());
}
