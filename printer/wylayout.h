// Page layout: where an element goes in the page area, predicted from the settings the
// printer was last sent. Pure functions; every result is in dots, relative to the area.
#ifndef WY_LAYOUT_H
#define WY_LAYOUT_H

#include <cstdint>

struct WyLayoutPoint {
    std::int32_t x;
    std::int32_t y;
};

struct WyLayoutSize {
    std::int32_t width;
    std::int32_t height;
};

// Resolves the WyPageAlign codes of x and y for an element w x h dots in an area of the
// given size printed in direction (a WyPageDir code). Any other x or y passes unchanged.
void WyLayout_Place(WyLayoutPoint* out, int areaWidth, int areaHeight, int direction, int x,
                    int y, int w, int h);

// The width of text up to its first control character, counted in UTF-16 units (a
// character above U+FFFF is two), and the height of one line.
void WyLayout_MeasureText(WyLayoutSize* out, const wchar_t* text, int singleW, int singleH,
                          int doubleW, int doubleH);

// Text placement: y' is the baseline that GS $ expects, not the top edge.
void WyLayout_PlaceTextW(WyLayoutPoint* out, int areaW, int areaH, int direction,
                         int baselineOffset, int x, int y, const wchar_t* text, int singleW,
                         int singleH, int doubleW, int doubleH, int widthScale, int heightScale);
// The same for narrow text in the local code page; a text that cannot be widened leaves
// x and y as they are.
void WyLayout_PlaceTextA(WyLayoutPoint* out, int areaW, int areaH, int direction,
                         int baselineOffset, int x, int y, const char* text, int singleW,
                         int singleH, int doubleW, int doubleH, int widthScale, int heightScale);

// Barcode placement: y' is the bottom row of the bars.
void WyLayout_PlaceBarcode(WyLayoutPoint* out, int areaW, int areaH, int direction, int x, int y,
                           const char* data, int system, int moduleWidth, int barHeight,
                           int hriHeight, int hriPosition);

// QR code placement (version 0: the smallest that holds the data; ecLevel a WyQrLevel).
void WyLayout_PlaceQRCode(WyLayoutPoint* out, int areaW, int areaH, int direction, int x, int y,
                          const char* data, int version, int ecLevel, int moduleSize);

#endif
