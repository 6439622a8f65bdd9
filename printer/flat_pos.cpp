// Flat receipt command functions over the handle's receipt printer.
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "wyflat.h"
#include "wyprinter.h"
#include "wytext.h"

namespace {

// The wide text converted for the printer; nothing is sent when the conversion fails.
template <typename Send>
int PosWideText(void* handle, const wchar_t* text, const char* tocode, Send&& send) {
    // Conversion happens inside the command lambda, once per send, and the converted copy never
    // outlives it.
    return WyPosCommand(handle, [&](WyPosPrinter& p) {
        // WyText_ConvertWide returns a heap copy, released below with std::free, or null when the
        // text cannot be converted to tocode.
        char* converted = WyText_ConvertWide(text, tocode);
        if (!converted) return false;
        // The copy is freed whatever send returned, so send must not keep the pointer.
        const bool sent = send(p, converted);
        std::free(converted);
        return sent;
    });
}

// A black-mark position: the direction byte and the distance.
template <typename Send>
int PosBlackMarkPosition(void* handle, int offset, Send&& send) {
    // Negated as unsigned, so that the most negative offset is no overflow.
    const unsigned distance =
        offset < 0 ? 0u - static_cast<unsigned>(offset) : static_cast<unsigned>(offset);
    // Direction byte 1 marks a negative offset: -30 sends 1 and 30, 70000 sends 0 and 4464, and
    // the most negative int sends a distance of 0, since the low 16 bits of its magnitude are
    // zero.
    return WyPosCommand(handle, [&](WyPosPrinter& p) {
        return send(p, offset < 0 ? 1 : 0, static_cast<int>(distance & 0xFFFF));
    });
}

// A one-byte setting that page layout reads: only the low byte reaches the printer, so
// that byte is what the cache keeps, and layout predicts what the printer does.
int PosByteSetting(void* handle, int n, bool (WyPosPrinter::*send)(int),
                   std::atomic<std::int32_t> WyPrinterSettings::*field) {
    // Example: n = 300 sends 44 and caches 44; n = -1 sends and caches 255.
    const int sent = n & 0xFF;
    // The first lambda sends the byte; the second stores the same value into the atomic settings
    // field named by the member pointer.
    return WyPosCommand(
        handle, [&](WyPosPrinter& p) { return (p.*send)(sent); },
        [&](WyPrinterSettings& s) { (s.*field) = sent; });
}

}  // namespace

extern "C" {

// ---- Paper, cutter, drawer, beeper and mode

WY_API int WyPos_ResetPrinter(void* handle) {
    // Reset passes no settings updater, so the cached values that page layout reads stay as they
    // were.
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.ResetPrinter(); });
}
// Every _Alias here forwards its arguments unchanged to its main function.
WY_API int WyPos_ResetPrinter_Alias(void* handle) { return WyPos_ResetPrinter(handle); }

WY_API int WyPos_PrintSelfTestPage(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.PrintSelfTestPage(); });
}

// Standard mode is selected without updating the cache.
WY_API int WyPos_SelectStandardMode(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.SelectStandardMode(); });
}
WY_API int WyPos_SelectStandardMode_Alias(void* handle) { return WyPos_SelectStandardMode(handle); }

// n goes to the printer method unchanged, for lines here and for dots in FeedDots.
WY_API int WyPos_FeedLines(void* handle, int n) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.FeedLines(n); });
}
WY_API int WyPos_FeedLines_Alias(void* handle, int n) { return WyPos_FeedLines(handle, n); }

WY_API int WyPos_FeedDots(void* handle, int n) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.FeedDots(n); });
}
WY_API int WyPos_FeedDots_Alias(void* handle, int n) { return WyPos_FeedDots(handle, n); }

// The three cuts take no arguments and differ only in the printer method they call.
WY_API int WyPos_FullCutPaper(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.FullCutPaper(); });
}

WY_API int WyPos_HalfCutPaper(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.HalfCutPaper(); });
}

WY_API int WyPos_FeedAndHalfCutPaper(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.FeedAndHalfCutPaper(); });
}
WY_API int WyPos_FeedAndHalfCutPaper_Alias(void* handle) {
    return WyPos_FeedAndHalfCutPaper(handle);
}

// m, t1 and t2 go to KickOutDrawer unchanged.
WY_API int WyPos_KickOutDrawer(void* handle, int m, int t1, int t2) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.KickOutDrawer(m, t1, t2); });
}
WY_API int WyPos_KickOutDrawer_Alias(void* handle, int m, int t1, int t2) {
    return WyPos_KickOutDrawer(handle, m, t1, t2);
}

WY_API int WyPos_Beep(void* handle, int count, int durationMs) {
    // The duration is sent in whole hundreds of milliseconds, truncated: 250 ms sends 2, and
    // anything under 100 ms sends 0.
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.Beep(count, durationMs / 100); });
}
WY_API int WyPos_Beep_Alias(void* handle, int count, int durationMs) {
    return WyPos_Beep(handle, count, durationMs);
}

// ---- Character and line format

WY_API int WyPos_SetAlignment(void* handle, int alignment) {
    // Alignment is sent without being cached.
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.SetAlignment(alignment); });
}
WY_API int WyPos_SetAlignment_Alias(void* handle, int alignment) {
    return WyPos_SetAlignment(handle, alignment);
}

// The margin goes through unchanged and is not cached.
WY_API int WyPos_SetLeftMargin(void* handle, int n) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.SetLeftMargin(n); });
}
WY_API int WyPos_SetLeftMargin_Alias(void* handle, int n) { return WyPos_SetLeftMargin(handle, n); }

// Page-mode drawing calls this for the x of each placed element, followed by the vertical
// position.
WY_API int WyPos_SetAbsoluteHorizontalPosition(void* handle, int x) {
    return WyPosCommand(handle,
                        [&](WyPosPrinter& p) { return p.SetAbsoluteHorizontalPosition(x); });
}
WY_API int WyPos_SetAbsoluteHorizontalPosition_Alias(void* handle, int x) {
    return WyPos_SetAbsoluteHorizontalPosition(handle, x);
}

// Line spacing is cached as the full n, not masked to a byte as the barcode settings are.
WY_API int WyPos_SetLineSpacing(void* handle, int n) {
    return WyPosCommand(
        handle, [&](WyPosPrinter& p) { return p.SetLineSpacing(n); },
        [&](WyPrinterSettings& s) { s.lineSpacing = n; });
}
WY_API int WyPos_SetLineSpacing_Alias(void* handle, int n) {
    return WyPos_SetLineSpacing(handle, n);
}

// Right spacing is cached as given, like line spacing.
WY_API int WyPos_SetCharRightSpacing(void* handle, int n) {
    return WyPosCommand(
        handle, [&](WyPosPrinter& p) { return p.SetCharRightSpacing(n); },
        [&](WyPrinterSettings& s) { s.charRightSpacing = n; });
}

WY_API int WyPos_SetCharSize(void* handle, int widthScale, int heightScale) {
    // Page layout predicts from the cache what the printer prints, so the cache holds
    // the scales that were actually sent.
    const int width = widthScale & 7;
    // Only three bits of each scale are kept: widthScale 9 sends and caches 1, while 3 stays 3.
    const int height = heightScale & 7;
    return WyPosCommand(
        handle, [&](WyPosPrinter& p) { return p.SetCharSize(width, height); },
        [&](WyPrinterSettings& s) {
            // Both cached scales feed the text measurement in page layout.
            s.charWidthScale = width;
            s.charHeightScale = height;
        });
}
WY_API int WyPos_SetCharSize_Alias(void* handle, int widthScale, int heightScale) {
    return WyPos_SetCharSize(handle, widthScale, heightScale);
}

WY_API int WyPos_SetEmphasized(void* handle, int n) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.SetEmphasized(n); });
}
WY_API int WyPos_SetEmphasized_Alias(void* handle, int n) { return WyPos_SetEmphasized(handle, n); }

WY_API int WyPos_SetUnderline(void* handle, int n) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) {
        // The CJK underline goes out whatever became of the first command.
        const bool single = p.SetUnderline(n);
        const bool cjk = p.SetCjkUnderline(n);
        // The result is 1 only when both underline commands succeeded.
        return single && cjk;
    });
}
WY_API int WyPos_SetUnderline_Alias(void* handle, int n) { return WyPos_SetUnderline(handle, n); }

WY_API int WyPos_EnableCjkMode(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.EnableCjkMode(); });
}
WY_API int WyPos_EnableCjkMode_Alias(void* handle) { return WyPos_EnableCjkMode(handle); }

// The encoding number goes through unchanged; the text functions pick GBK or UTF-8 by which
// function is called, not by this setting.
WY_API int WyPos_SelectCjkEncoding(void* handle, int encoding) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.SelectCjkEncoding(encoding); });
}
WY_API int WyPos_SelectCjkEncoding_Alias(void* handle, int encoding) {
    return WyPos_SelectCjkEncoding(handle, encoding);
}

WY_API int WyPos_SetCjkCharSpacing(void* handle, int left, int right) {
    return WyPosCommand(
        handle, [&](WyPosPrinter& p) { return p.SetCjkCharSpacing(left, right); },
        [&](WyPrinterSettings& s) {
            // Both spacings are cached as given.
            s.cjkLeftSpacing = left;
            s.cjkRightSpacing = right;
        });
}

// ---- Barcodes and QR codes

WY_API int WyPos_SetBarcodeHeight(void* handle, int n) {
    // The four barcode settings go through PosByteSetting, so page layout measures barcodes with
    // the low byte the printer got.
    return PosByteSetting(handle, n, &WyPosPrinter::SetBarcodeHeight,
                          &WyPrinterSettings::barcodeHeight);
}
WY_API int WyPos_SetBarcodeHeight_Alias(void* handle, int n) {
    return WyPos_SetBarcodeHeight(handle, n);
}

WY_API int WyPos_SetBarcodeModuleWidth(void* handle, int n) {
    return PosByteSetting(handle, n, &WyPosPrinter::SetBarcodeModuleWidth,
                          &WyPrinterSettings::barcodeModuleWidth);
}
WY_API int WyPos_SetBarcodeModuleWidth_Alias(void* handle, int n) {
    return WyPos_SetBarcodeModuleWidth(handle, n);
}

WY_API int WyPos_SetBarcodeHriPosition(void* handle, int n) {
    return PosByteSetting(handle, n, &WyPosPrinter::SetBarcodeHriPosition,
                          &WyPrinterSettings::hriPosition);
}
WY_API int WyPos_SetBarcodeHriPosition_Alias(void* handle, int n) {
    return WyPos_SetBarcodeHriPosition(handle, n);
}

// Page layout passes 24 to its barcode measurement for a cached font of 0, and 18 for any other
// font.
WY_API int WyPos_SetBarcodeHriFont(void* handle, int n) {
    return PosByteSetting(handle, n, &WyPosPrinter::SetBarcodeHriFont,
                          &WyPrinterSettings::hriFont);
}

// The system and data are passed whole; the page-mode caller measures with the system's low byte.
WY_API int WyPos_PrintBarcode(void* handle, int system, const char* data) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.PrintBarcode(system, data); });
}

// Module size and level go out unmasked here; page mode lays out with the bytes that are sent.
WY_API int WyPos_PrintQRCode(void* handle, int moduleSize, int ecLevel, const char* data) {
    return WyPosCommand(handle,
                      [&](WyPosPrinter& p) { return p.PrintQRCode(moduleSize, ecLevel, data); });
}

WY_API int WyPos_PrintQRCodeByVersion(void* handle, int version, int ecLevel, const wchar_t* text) {
    // The text is converted to UTF-8 first; text that cannot be converted sends nothing and gives
    // 0.
    return PosWideText(handle, text, "UTF-8", [&](WyPosPrinter& p, const char* utf8) {
        return p.PrintQRCodeByVersion(version, ecLevel, utf8);
    });
}
WY_API int WyPos_PrintQRCodeByVersion_Alias(void* handle, int version, int ecLevel,
                                            const wchar_t* text) {
    return WyPos_PrintQRCodeByVersion(handle, version, ecLevel, text);
}

// count and the two arrays go to PrintLineSegments as given; their lengths are not checked here.
WY_API int WyPos_PrintLineSegments(void* handle, int count, const int* starts, const int* ends) {
    return WyPosCommand(handle,
                      [&](WyPosPrinter& p) { return p.PrintLineSegments(count, starts, ends); });
}
WY_API int WyPos_PrintLineSegments_Alias(void* handle, int count, const int* starts,
                                         const int* ends) {
    return WyPos_PrintLineSegments(handle, count, starts, ends);
}

// ---- Black-mark paper

WY_API int WyPos_EnableBlackMarkMode(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.EnableBlackMarkMode(); });
}

WY_API int WyPos_DisableBlackMarkMode(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.DisableBlackMarkMode(); });
}

// The length in millimetres goes through unchanged.
WY_API int WyPos_SetBlackMarkFindLength(void* handle, int mm) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.SetBlackMarkFindLength(mm); });
}

WY_API int WyPos_FindBlackMark(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.FindBlackMark(); });
}

WY_API int WyPos_SetBlackMarkPaperPrintPosition(void* handle, int offset) {
    // Only the printer method differs between the print and cut positions; the sign handling is
    // shared.
    return PosBlackMarkPosition(handle, offset, [](WyPosPrinter& p, int backwards, int distance) {
        return p.SetBlackMarkPaperPrintPosition(backwards, distance);
    });
}

WY_API int WyPos_SetBlackMarkPaperCutPosition(void* handle, int offset) {
    return PosBlackMarkPosition(handle, offset, [](WyPosPrinter& p, int backwards, int distance) {
        return p.SetBlackMarkPaperCutPosition(backwards, distance);
    });
}

// Both black-mark cuts take no arguments.
WY_API int WyPos_FullCutBlackMarkPaper(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.FullCutBlackMarkPaper(); });
}

WY_API int WyPos_HalfCutBlackMarkPaper(void* handle) {
    return WyPosCommand(handle, [](WyPosPrinter& p) { return p.HalfCutBlackMarkPaper(); });
}

// ---- Text blocks

WY_API int WyPos_PrintTextA(void* handle, const char* text) {
    // Narrow text is sent as it is, with no conversion; page mode's DrawTextA draws through here.
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.PrintText(text); });
}

WY_API int WyPos_PrintTextGbkW(void* handle, const wchar_t* text) {
    // GBK conversion of the wide text; page mode's DrawTextGbkW draws through here.
    return PosWideText(handle, text, "GBK",
                       [](WyPosPrinter& p, const char* gbk) { return p.PrintText(gbk); });
}

WY_API int WyPos_PrintTextUtf8W(void* handle, const wchar_t* text) {
    // UTF-8 conversion of the wide text, otherwise the same as the GBK version.
    return PosWideText(handle, text, "UTF-8",
                       [](WyPosPrinter& p, const char* utf8) { return p.PrintText(utf8); });
}
WY_API int WyPos_PrintTextUtf8W_Alias(void* handle, const wchar_t* text) {
    return WyPos_PrintTextUtf8W(handle, text);
}

// ---- Print speed, density and heating

WY_API int WyPos_SetPrintSpeed(void* handle, int mmPerSecond) {
    // Speed and density values go through unchanged.
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.SetPrintSpeed(mmPerSecond); });
}

WY_API int WyPos_SetPrintDensity(void* handle, int density) {
    return WyPosCommand(handle, [&](WyPosPrinter& p) { return p.SetPrintDensity(density); });
}

// heatDots is sent in groups of eight, less one: 64 dots send 7, 8 send 0, and 0 sends -1.
WY_API int WyPos_SetPrintHeatPara(void* handle, int heatDots, int heatOnTimeUs, int heatOffTimeUs) {
    // The two times are divided as unsigned values.
    const int p = (heatDots >> 3) - 1;
    const int q = static_cast<int>(static_cast<unsigned>(heatOnTimeUs) / 10u);
    // Times go in tens of microseconds, truncated: 500 us sends 50, and -10 becomes 4294967286
    // before dividing, so it sends 429496728.
    const int r = static_cast<int>(static_cast<unsigned>(heatOffTimeUs) / 10u);
    // The local p, q and r are computed before the command runs, and the lambda's parameter is
    // named printer so that it does not hide p.
    return WyPosCommand(handle,
                      [&](WyPosPrinter& printer) { return printer.SetPrintHeatPara(p, q, r); });
}
WY_API int WyPos_SetPrintHeatPara_Alias(void* handle, int heatDots, int heatOnTimeUs,
                                        int heatOffTimeUs) {
    return WyPos_SetPrintHeatPara(handle, heatDots, heatOnTimeUs, heatOffTimeUs);
}

}  // extern "C"
