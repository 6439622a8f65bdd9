// Receipt (POS) printer commands.
#ifndef WY_POSPRINTER_H
#define WY_POSPRINTER_H

#include "wyprinterbase.h"

class WyPosPrinter : public WyPrinter {
public:
    ~WyPosPrinter() override;

    // -- Paper, cutter, drawer, beeper and mode
    bool ResetPrinter();
    bool PrintSelfTestPage();
    bool SelectStandardMode();
    bool FeedLines(int n);
    bool FeedDots(int n);
    bool FullCutPaper();
    bool HalfCutPaper();
    bool FeedAndHalfCutPaper();
    bool KickOutDrawer(int m, int t1, int t2);
    bool Beep(int count, int tenthsOfSecond);

    // -- Character and line format
    bool SetAlignment(int alignment);
    bool SetLeftMargin(int n);
    bool SetAbsoluteHorizontalPosition(int x);
    bool SetLineSpacing(int n);
    bool SetCharRightSpacing(int n);
    bool SetCharSize(int widthScale, int heightScale);  // low three bits of each
    bool SetEmphasized(int n);
    bool SetUnderline(int n);
    bool SetCjkUnderline(int n);
    bool EnableCjkMode();
    bool SelectCjkEncoding(int encoding);
    bool SetCjkCharSpacing(int left, int right);

    // -- Barcodes and QR codes
    bool SetBarcodeHeight(int n);
    bool SetBarcodeModuleWidth(int n);
    bool SetBarcodeHriPosition(int n);
    bool SetBarcodeHriFont(int n);
    // Refuses data longer than its length byte can describe.
    bool PrintBarcode(int system, const char* data);
    bool PrintQRCode(int moduleSize, int ecLevel, const char* data);
    bool PrintQRCodeByVersion(int version, int ecLevel, const char* utf8);
    bool PrintLineSegments(int count, const int* starts, const int* ends);

    // -- Black-mark paper
    bool EnableBlackMarkMode();
    bool DisableBlackMarkMode();
    bool SetBlackMarkFindLength(int mm);
    bool FindBlackMark();
    // backwards: 1 moves the position back by distance, 0 forward.
    bool SetBlackMarkPaperPrintPosition(int backwards, int distance);
    bool SetBlackMarkPaperCutPosition(int backwards, int distance);
    bool FullCutBlackMarkPaper();
    bool HalfCutBlackMarkPaper();

    // -- Text blocks
    // The text's bytes as they are, up to its NUL, under the long time-out.
    bool PrintText(const char* text);

    // -- Print speed, density and heating
    bool SetPrintSpeed(int mmPerSecond);
    bool SetPrintDensity(int density);
    bool SetPrintHeatPara(int p, int q, int r);  // the three bytes of ESC 7

    // -- Raster images

    // Converts the image to a 1-bit raster and prints it in the given WyRasterKind form.
    // Refused without a dot each way or when dataSize is positive and short of the image
    // (WyImage_Printable).
    bool PrintImage(const unsigned char* pixels, int dataSize, int width, int height, int stride,
                    int pixelFormat, int binarization, int rasterKind);
    // Prints a 1-bit raster (bits right of width are cleared first) as one stream in one
    // write under the long time-out; a raster without a dot each way is refused.
    bool PrintRaster(const unsigned char* bits, int rowBytes, int width, int rows, int kind);

    // -- Printer queries

    // The four real-time status bytes packed first byte lowest, or -1 on any failure.
    int QueryPrinterStatus(int timeoutMs);
    // Whether ticket ticketId was printed: 0, WyPrintResultNoPaper,
    // WyPrintResultPrinterOffline, or a WyIOResult code (-4 when no answer came in time).
    int QueryPrintResult(int ticketId, int timeoutMs);

    // -- Page mode
    bool SetMotionUnits(int x, int y);
    bool SelectPageMode();
    bool SetPageArea(int x, int y, int width, int height);
    bool SetPageDirection(int direction);
    bool SetAbsoluteVerticalPosition(int y);
    bool PrintPage();
    // A filled rectangle, both corners inclusive; unlike every other command its four
    // coordinates go out high byte first.
    bool FillRect(int x1, int y1, int x2, int y2, int color);
};

#endif
