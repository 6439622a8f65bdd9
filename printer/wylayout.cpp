/*
 * Predicts where the printer will put text, barcodes and QR codes in a page area by turning
 * WyPageAlign codes into dot offsets. Each placement function measures its element first. Text is
 * measured by character class and scale, barcodes through WyBarcode_Width, and QR codes by
 * encoding them with libqrencode. The size then goes to WyLayout_Place. For text and barcodes, y
 * is then moved from the top edge to the row the printer places them by. Sums are formed in 64
 * bits and cut to 32 by Wrap, so large inputs never overflow.
 */
#include "wylayout.h"

#include <qrencode.h>

#include <algorithm>
#include <cstdlib>

#include "wybarcode.h"
#include "wyio.h"
#include "wyprinter.h"

namespace {

// Positions go out as their low 16 bits: sums are formed wide and wrapped, never
// overflowed.
std::int32_t Wrap(std::int64_t value) {
    // Keeps only the low 32 bits: 0x100000005 becomes 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// In these two directions the page runs sideways, so the area's height lies along the printed
// line.
bool SwapsAxes(int direction) {
    return direction == WyPageDirBottomToTop || direction == WyPageDirTopToBottom;
}

// Centre and end are resolved only for directions 0 to 3. For other directions those codes pass
// through unchanged, and start still becomes 0.
bool ResolvesAlignment(int direction) { return direction >= 0 && direction <= 3; }

// Worked example with extent 384 and size 100: centre gives (384 - 100) / 2 = 142 and end gives
// 284.
int Resolve(int position, int extent, int size, bool resolves) {
    if (position == WyPageAlignStart) return 0;
    if (!resolves) return position;
    if (position == WyPageAlignCenter) return Wrap((static_cast<std::int64_t>(extent) - size) / 2);
    if (position == WyPageAlignEnd) return Wrap(static_cast<std::int64_t>(extent) - size);
    return position;
}

}  // namespace

void WyLayout_Place(WyLayoutPoint* out, int areaWidth, int areaHeight, int direction, int x,
                    int y, int w, int h) {
    const bool swapped = SwapsAxes(direction);
    const int horizontal = swapped ? areaHeight : areaWidth;
    const int vertical = swapped ? areaWidth : areaHeight;
    const bool resolves = ResolvesAlignment(direction);
    // Clamping the size to the area keeps aligned positions from going negative: a 500-dot element
    // in 384 dots centres at 0.
    out->x = Resolve(x, horizontal, std::min(w, horizontal), resolves);
    out->y = Resolve(y, vertical, std::min(h, vertical), resolves);
}

void WyLayout_MeasureText(WyLayoutSize* out, const wchar_t* text, int singleW, int singleH,
                          int doubleW, int doubleH) {
    std::int64_t width = 0;
    // The count stops at a null pointer, the terminator or any character below 0x20. The cast to
    // unsigned makes a negative wchar_t count as a character past the basic plane instead of a
    // control character.
    for (const wchar_t* p = text; p && static_cast<std::uint32_t>(*p) >= 0x20; ++p) {
        const std::uint32_t c = static_cast<std::uint32_t>(*p);
        // wchar_t holds whole characters here; the printer's cells are counted in UTF-16
        // units, where a character past the basic plane is a pair of surrogates.
        if (c < 0x100)
            width += singleW;
        else if (c < 0x10000)
            width += doubleW;
        else
            width += 2 * static_cast<std::int64_t>(doubleW);
    }
    out->width = Wrap(width);
    // The height is the taller of the two cells whatever the text holds, even for empty or null
    // text, whose width is 0.
    out->height = std::max(singleH, doubleH);
}

void WyLayout_PlaceTextW(WyLayoutPoint* out, int areaW, int areaH, int direction,
                         int baselineOffset, int x, int y, const wchar_t* text, int singleW,
                         int singleH, int doubleW, int doubleH, int widthScale, int heightScale) {
    // Scale codes start at 0: a 12-dot cell at scale 1 becomes 24.
    const auto scaled = [](int cell, int scale) {
        return Wrap(static_cast<std::int64_t>(cell) * (static_cast<std::int64_t>(scale) + 1));
    };
    WyLayoutSize size;
    WyLayout_MeasureText(&size, text, scaled(singleW, widthScale), scaled(singleH, heightScale),
                         scaled(doubleW, widthScale), scaled(doubleH, heightScale));
    WyLayout_Place(out, areaW, areaH, direction, x, y, size.width, size.height);
    // Only a non-negative y is moved down to the baseline: top 10, height 24 and baselineOffset 3
    // give 31.
    if (out->y >= 0)
        out->y = Wrap(static_cast<std::int64_t>(out->y) + size.height - baselineOffset);
}

void WyLayout_PlaceTextA(WyLayoutPoint* out, int areaW, int areaH, int direction,
                         int baselineOffset, int x, int y, const char* text, int singleW,
                         int singleH, int doubleW, int doubleH, int widthScale, int heightScale) {
    // The widened copy is a heap block released with free below. When it fails, the caller's x and
    // y come back unresolved.
    wchar_t* wide = WyMbsToWcsDup(text);
    if (!wide) {
        out->x = x;
        out->y = y;
        return;
    }
    WyLayout_PlaceTextW(out, areaW, areaH, direction, baselineOffset, x, y, wide, singleW, singleH,
                        doubleW, doubleH, widthScale, heightScale);
    std::free(wide);
}

void WyLayout_PlaceBarcode(WyLayoutPoint* out, int areaW, int areaH, int direction, int x, int y,
                           const char* data, int system, int moduleWidth, int barHeight,
                           int hriHeight, int hriPosition) {
    const int modules = WyBarcode_Width(data, system);
    const int w = Wrap(static_cast<std::int64_t>(moduleWidth) * modules);
    const int hriLines = ((hriPosition & 3) + 1) / 2;  // none, above, below, both: 0, 1, 1, 2
    const int h = Wrap(barHeight + static_cast<std::int64_t>(hriHeight) * hriLines);
    WyLayout_Place(out, areaW, areaH, direction, x, y, w, h);
    // The bottom bar row is the top plus barHeight - 1, plus one text line when bit 0 puts text
    // above. For example, top 0, bars 80 and text 24 at position 1 give 103.
    if (out->y >= 0)
        out->y = Wrap(static_cast<std::int64_t>(out->y) + barHeight - 1 +
                      static_cast<std::int64_t>(hriPosition & 1) * hriHeight);
}

void WyLayout_PlaceQRCode(WyLayoutPoint* out, int areaW, int areaH, int direction, int x, int y,
                          const char* data, int version, int ecLevel, int moduleSize) {
    // modules stays 0 when the data is null, the level has no table, or encoding fails. The
    // element is then placed as 0 x 0 dots.
    int modules = 0;
    // A level the encoder has no table for counts as a text that cannot be encoded.
    if (data && ecLevel >= WyQrLevelL && ecLevel <= WyQrLevelH) {
        // The level is shifted down by one to the encoder's numbering. The data is encoded as
        // 8-bit bytes with case kept, and only the symbol's width in modules is used.
        QRcode* symbol = QRcode_encodeString(data, version, static_cast<QRecLevel>(ecLevel - 1),
                                             QR_MODE_8, 1);
        if (symbol) {
            modules = symbol->width;
            QRcode_free(symbol);
        }
    }
    const int side = Wrap(static_cast<std::int64_t>(moduleSize) * modules);
    // The symbol is square, so one side serves as both width and height.
    WyLayout_Place(out, areaW, areaH, direction, x, y, side, side);
}
