// Flat page-mode functions: elements placed by the SDK's layout and drawn at absolute
// positions in the page area.
#include "wyflat.h"
#include "wylayout.h"
#include "wyprinter.h"

namespace {

// The steps of the page start-up that have no flat function of their own still take and
// drop their own reference, as every step does.
int PageSetMotionUnits(void* handle, int x, int y) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.SetMotionUnits(x, y); });
}

int PageSelectPageMode(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.SelectPageMode(); });
}

// Places an element by place(&at, settings), then sends ESC $ x, GS $ y and the element
// (send()), each only when the one before was written.
template <typename Place, typename Send>
int DrawPlaced(void* handle, Place&& place, Send&& send) {
    return WyWithHandle(handle, 0, [&](WyPrinterHandle& h) {
        WyLayoutPoint at;
        place(&at, h.settings);
        const bool sent = WyPos_SetAbsoluteHorizontalPosition(handle, at.x) &&
                          WyPage_SetAbsoluteVerticalPosition(handle, at.y) && send();
        return sent ? 1 : 0;
    });
}

// A text element: placed by its measured size, drawn by send(handle, text). A null text
// has nothing to draw, so not even its position goes out.
template <typename Text, typename Place, typename Send>
int DrawText(void* handle, int x, int y, const Text* text, Place&& place, Send&& send) {
    if (!text) return 0;
    return DrawPlaced(
        handle,
        [&](WyLayoutPoint* at, const WyPrinterSettings& s) {
            place(at, s.pageAreaWidth, s.pageAreaHeight, s.pageDirection, s.textBaselineOffset,
                  x, y, text, s.singleByteCellWidth, s.singleByteCellHeight,
                  s.doubleByteCellWidth, s.doubleByteCellHeight, s.charWidthScale,
                  s.charHeightScale);
        },
        [&] { return send(handle, text) == 1; });
}

// Coordinates go out as their low 16 bits: sums wrap as unsigned values, never overflow.
int Offset(int origin, int distance) {
    return static_cast<int>(static_cast<unsigned>(origin) + static_cast<unsigned>(distance));
}

// The corner opposite (x, y) of a rectangle: inclusive, as the fill command takes it, and
// as the unsigned 16 bits that go out.
int FarCorner(int origin, int size) { return Offset(origin, Offset(size, -1)) & 0xFFFF; }

// Runs draw(printer, placed corner) on a rectangle placed in the page area.
template <typename Draw>
int DrawPlacedRect(void* handle, int x, int y, int width, int height, Draw&& draw) {
    return WyWithHandle(handle, 0, [&](WyPrinterHandle& h) {
        const WyPrinterSettings& s = h.settings;
        WyLayoutPoint at;
        WyLayout_Place(&at, s.pageAreaWidth, s.pageAreaHeight, s.pageDirection, x, y, width,
                       height);
        return draw(h.posPrinter, at) ? 1 : 0;
    });
}

}  // namespace

extern "C" {

WY_API int WyPage_EnterPageMode(void* handle, int motionX, int motionY, int x, int y, int width,
                                int height) {
    return WyWithHandle(handle, 0, [&](WyPrinterHandle&) {
        const bool sent = PageSetMotionUnits(handle, motionX, motionY) &&
                          PageSelectPageMode(handle) &&
                          WyPage_SetArea(handle, x, y, width, height) &&
                          WyPage_SetDirection(handle, WyPageDirLeftToRight) &&
                          WyPos_SetLineSpacing(handle, 32) &&
                          WyPos_SetCharRightSpacing(handle, 0) &&
                          WyPos_SetCjkCharSpacing(handle, 0, 0) &&
                          WyPos_SetCharSize(handle, 0, 0) &&
                          WyPos_SetBarcodeModuleWidth(handle, 2) &&
                          WyPos_SetBarcodeHeight(handle, 60) &&
                          WyPos_SetBarcodeHriPosition(handle, WyHriBelow) &&
                          WyPos_SetBarcodeHriFont(handle, WyHriFontA);
        return sent ? 1 : 0;
    });
}
WY_API int WyPage_EnterPageMode_Alias(void* handle, int motionX, int motionY, int x, int y,
                                      int width, int height) {
    return WyPage_EnterPageMode(handle, motionX, motionY, x, y, width, height);
}

WY_API int WyPage_SetArea(void* handle, int x, int y, int width, int height) {
    return WyPosCommand(
        handle, [&](WyPosPrinter& p) { return p.SetPageArea(x, y, width, height); },
        [&](WyPrinterSettings& s) {
            // The printer reads each value as 16 bits without sign; layout aligns in
            // the area it got.
            s.pageAreaX = x & 0xFFFF;
            s.pageAreaY = y & 0xFFFF;
            s.pageAreaWidth = width & 0xFFFF;
            s.pageAreaHeight = height & 0xFFFF;
        });
}
WY_API int WyPage_SetArea_Alias(void* handle, int x, int y, int width, int height) {
    return WyPage_SetArea(handle, x, y, width, height);
}

WY_API int WyPage_SetDirection(void* handle, int direction) {
    // Layout predicts what the printer does, so the cache holds the byte that went out.
    const int sent = direction & 0xFF;
    return WyPosCommand(
        handle, [&](WyPosPrinter& p) { return p.SetPageDirection(sent); },
        [&](WyPrinterSettings& s) { s.pageDirection = sent; });
}
WY_API int WyPage_SetDirection_Alias(void* handle, int direction) {
    return WyPage_SetDirection(handle, direction);
}

WY_API int WyPage_SetAbsoluteVerticalPosition(void* handle, int y) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.SetAbsoluteVerticalPosition(y); });
}

WY_API int WyPage_PrintPage(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.PrintPage(); });
}
WY_API int WyPage_PrintPage_Alias(void* handle) { return WyPage_PrintPage(handle); }

WY_API int WyPage_DrawTextA(void* handle, int x, int y, const char* text) {
    return DrawText(handle, x, y, text, WyLayout_PlaceTextA, WyPos_PrintTextA);
}
WY_API int WyPage_DrawTextA_Alias(void* handle, int x, int y, const char* text) {
    return WyPage_DrawTextA(handle, x, y, text);
}

WY_API int WyPage_DrawTextGbkW(void* handle, int x, int y, const wchar_t* text) {
    return DrawText(handle, x, y, text, WyLayout_PlaceTextW, WyPos_PrintTextGbkW);
}
WY_API int WyPage_DrawTextGbkW_Alias(void* handle, int x, int y, const wchar_t* text) {
    return WyPage_DrawTextGbkW(handle, x, y, text);
}

WY_API int WyPage_DrawTextUtf8W(void* handle, int x, int y, const wchar_t* text) {
    return DrawText(handle, x, y, text, WyLayout_PlaceTextW, WyPos_PrintTextUtf8W);
}
WY_API int WyPage_DrawTextUtf8W_Alias(void* handle, int x, int y, const wchar_t* text) {
    return WyPage_DrawTextUtf8W(handle, x, y, text);
}

WY_API int WyPage_DrawBarcode(void* handle, int x, int y, int barcodeSystem, const char* data) {
    // Measured as the system byte that goes out, the one the printer draws.
    const int system = barcodeSystem & 0xFF;
    return DrawPlaced(
        handle,
        [&](WyLayoutPoint* at, const WyPrinterSettings& s) {
            WyLayout_PlaceBarcode(at, s.pageAreaWidth, s.pageAreaHeight, s.pageDirection, x, y,
                                  data, system, s.barcodeModuleWidth, s.barcodeHeight,
                                  s.hriFont == 0 ? 24 : 18, s.hriPosition);
        },
        [&] { return WyPos_PrintBarcode(handle, barcodeSystem, data) == 1; });
}
WY_API int WyPage_DrawBarcode_Alias(void* handle, int x, int y, int barcodeSystem,
                                    const char* data) {
    return WyPage_DrawBarcode(handle, x, y, barcodeSystem, data);
}

WY_API int WyPage_DrawQRCode(void* handle, int x, int y, int moduleSize, int ecLevel,
                             const char* data) {
    // Laid out as the printer receives it: the module size's low byte, and the level from
    // the byte 47 + ecLevel that goes out (one that is no level 1..4 encodes nothing).
    const int sentModuleSize = moduleSize & 0xFF;
    const int sentLevel = static_cast<int>((47u + static_cast<unsigned>(ecLevel)) & 0xFFu) - 47;
    return DrawPlaced(
        handle,
        [&](WyLayoutPoint* at, const WyPrinterSettings& s) {
            WyLayout_PlaceQRCode(at, s.pageAreaWidth, s.pageAreaHeight, s.pageDirection, x, y,
                                 data, 0, sentLevel, sentModuleSize);
        },
        [&] { return WyPos_PrintQRCode(handle, moduleSize, ecLevel, data) == 1; });
}
WY_API int WyPage_DrawQRCode_Alias(void* handle, int x, int y, int moduleSize, int ecLevel,
                                   const char* data) {
    return WyPage_DrawQRCode(handle, x, y, moduleSize, ecLevel, data);
}

WY_API int WyPage_FillRect(void* handle, int x, int y, int width, int height, int color) {
    return DrawPlacedRect(handle, x, y, width, height, [&](WyPosPrinter& p, WyLayoutPoint at) {
        return p.FillRect(at.x, at.y, FarCorner(at.x, width), FarCorner(at.y, height), color);
    });
}
WY_API int WyPage_FillRect_Alias(void* handle, int x, int y, int width, int height, int color) {
    return WyPage_FillRect(handle, x, y, width, height, color);
}

WY_API int WyPage_DrawRect(void* handle, int x, int y, int width, int height, int lineWidth,
                           int color) {
    // Only the width's low byte would reach the printer: 300 would draw a frame of 44
    // dots and 256 none at all. A width the command cannot carry is refused.
    if (lineWidth < 0 || lineWidth > 255) return 0;
    return DrawPlacedRect(handle, x, y, width, height, [&](WyPosPrinter& p, WyLayoutPoint at) {
        const int x2 = FarCorner(at.x, width);
        const int y2 = FarCorner(at.y, height);
        const int t = lineWidth;
        const int inside = (color & 0xFF) == 0 ? WyColorBlack : WyColorWhite;
        const bool outer = p.FillRect(at.x, at.y, x2, y2, color);
        // A frame that leaves nothing inside is solid: the inner fill's corners would cross
        // and wrap, and wipe the page far outside the frame. What is inside is judged by
        // the size the printer gets, the low 16 bits that the corners carry.
        if (2 * t >= (width & 0xFFFF) || 2 * t >= (height & 0xFFFF)) return outer;
        // The inside is cleared even when the outer fill failed.
        const bool inner = p.FillRect(Offset(at.x, t), Offset(at.y, t), x2 - t, y2 - t, inside);
        return outer && inner;
    });
}
WY_API int WyPage_DrawRect_Alias(void* handle, int x, int y, int width, int height,
                                 int lineWidth, int color) {
    return WyPage_DrawRect(handle, x, y, width, height, lineWidth, color);
}

}  // extern "C"
