// Flat functions of the label command set.
#include "wyhandle.h"
#include "wyimage.h"
#include "wyprinter.h"
#include "wytext.h"

namespace {

// Runs one label command on a registered handle: 1 when it sent every byte.
template <typename F>
int WithLabel(void* handle, F&& command) {
    // The lambda works on the handle's labelPrinter member, so every label function reaches the
    // same printer object for as long as the handle lives; 0 is also the default given to
    // WyWithHandle.
    return WyWithHandle(handle, 0, [&](WyPrinterHandle& h) { return command(h.labelPrinter) ? 1 : 0; });
}

}  // namespace

extern "C" {

// Mode switches, calibration and feed take no arguments and report only whether the printer method
// succeeded.
WY_API int WyLabel_EnableLabelMode(void* handle) {
    return WithLabel(handle, [](WyLabelPrinter& p) { return p.EnableLabelMode(); });
}

WY_API int WyLabel_DisableLabelMode(void* handle) {
    return WithLabel(handle, [](WyLabelPrinter& p) { return p.DisableLabelMode(); });
}

WY_API int WyLabel_CalibrateLabel(void* handle) {
    return WithLabel(handle, [](WyLabelPrinter& p) { return p.CalibrateLabel(); });
}

WY_API int WyLabel_FeedLabel(void* handle) {
    return WithLabel(handle, [](WyLabelPrinter& p) { return p.FeedLabel(); });
}

// The page origin, size and rotation go to PageBegin exactly as given; no masking or range check
// happens here.
WY_API int WyLabel_PageBegin(void* handle, int x, int y, int width, int height, int rotation) {
    return WithLabel(handle, [&](WyLabelPrinter& p) { return p.PageBegin(x, y, width, height, rotation); });
}

// Each _Alias function forwards its arguments unchanged to the main entry point, so the two names
// always behave alike.
WY_API int WyLabel_PageBegin_Alias(void* handle, int x, int y, int width, int height, int rotation) {
    return WyLabel_PageBegin(handle, x, y, width, height, rotation);
}

WY_API int WyLabel_PageEnd(void* handle) {
    return WithLabel(handle, [](WyLabelPrinter& p) { return p.PageEnd(); });
}

WY_API int WyLabel_PageEnd_Alias(void* handle) { return WyLabel_PageEnd(handle); }

WY_API int WyLabel_PagePrint(void* handle, int n) {
    return WithLabel(handle, [&](WyLabelPrinter& p) { return p.PagePrint(n); });
}

WY_API int WyLabel_PagePrint_Alias(void* handle, int n) { return WyLabel_PagePrint(handle, n); }

WY_API int WyLabel_DrawRect(void* handle, int x, int y, int width, int height, int lineWidth,
                            int color) {
    // The label command takes two corners rather than a size, so the far corner is x + width with
    // no minus one: x = 10 and width = 100 give x2 = 110.
    return WithLabel(handle, [&](WyLabelPrinter& p) {
        // Only the low 16 bits of the corner are sent; the sum wraps rather than overflow.
        const int x2 = static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(width));
        const int y2 = static_cast<int>(static_cast<unsigned>(y) + static_cast<unsigned>(height));
        return p.DrawRect(x, y, x2, y2, lineWidth, color);
    });
}

WY_API int WyLabel_DrawRect_Alias(void* handle, int x, int y, int width, int height,
                                  int lineWidth, int color) {
    return WyLabel_DrawRect(handle, x, y, width, height, lineWidth, color);
}

WY_API int WyLabel_DrawText(void* handle, int x, int y, int font, int style, const wchar_t* text) {
    return WithLabel(handle, [&](WyLabelPrinter& p) {
        // The wide text is converted to a GBK copy, which is held in a WyMallocBuffer.
        WyMallocBuffer gbk(reinterpret_cast<unsigned char*>(WyText_ConvertWide(text, "GBK")));
        // A null conversion makes gbk false, so the && stops before DrawText, nothing is sent and
        // the result is 0.
        return gbk && p.DrawText(x, y, font, style, reinterpret_cast<const char*>(gbk.get()));
    });
}

WY_API int WyLabel_DrawText_Alias(void* handle, int x, int y, int font, int style,
                                  const wchar_t* text) {
    return WyLabel_DrawText(handle, x, y, font, style, text);
}

WY_API int WyLabel_DrawBarcode(void* handle, int x, int y, int type, int height, int moduleWidth,
                               int rotation, const char* data) {
    return WithLabel(handle, [&](WyLabelPrinter& p) {
        // Barcode data goes out as the caller's narrow string, with no encoding conversion, unlike
        // DrawText.
        return p.DrawBarcode(x, y, type, height, moduleWidth, rotation, data);
    });
}

WY_API int WyLabel_DrawBarcode_Alias(void* handle, int x, int y, int type, int height,
                                     int moduleWidth, int rotation, const char* data) {
    return WyLabel_DrawBarcode(handle, x, y, type, height, moduleWidth, rotation, data);
}

WY_API int WyLabel_DrawImage(void* handle, int x, int y, const unsigned char* pixels, int dataSize,
                             int width, int height, int stride, int pixelFormat,
                             int binarization) {
    return WithLabel(handle, [&](WyLabelPrinter& p) {
        // The pixel layout goes to the label printer's DrawImage unchanged; unlike the receipt
        // image, there is no raster kind.
        return p.DrawImage(x, y, pixels, dataSize, width, height, stride, pixelFormat, binarization);
    });
}

}  // extern "C"
