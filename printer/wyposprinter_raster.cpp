// Receipt raster images.
#include "wyimage.h"
#include "wyposprinter.h"
#include "wyprinter.h"
#include "wyraster.h"

bool WyPosPrinter::PrintImage(const unsigned char* pixels, int dataSize, int width, int height,
                              int stride, int pixelFormat, int binarization, int rasterKind) {
    if (!WyImage_Printable(dataSize, width, height, stride, pixelFormat)) return false;
    // A row the form cannot carry is known from the sizes alone; converting a picture that
    // wide first would cost seconds and hundreds of megabytes for nothing.
    const int maxRowBytes = WyRaster_MaxRowBytes(rasterKind);
    if (maxRowBytes < 0 || WyImage_MonoRowBytes(width, stride, pixelFormat) > maxRowBytes) return false;
    int size = 0;
    int rowBytes = 0;
    WyMallocBuffer raster(
        WyImage_ToMono(pixels, width, height, stride, pixelFormat, binarization, &size, &rowBytes));
    if (!raster) return false;
    return PrintRaster(raster.get(), rowBytes, width, height, rasterKind);
}

bool WyPosPrinter::PrintRaster(const unsigned char* bits, int rowBytes, int width, int rows,
                               int kind) {
    if (kind != WyRasterKindStandard && kind != WyRasterKindCompress1 &&
        kind != WyRasterKindCompress2)
        return false;
    // A raster without dots would still make bands or lines of nothing, as many as it
    // says it has.
    if (width < 1 || rows < 1) return false;
    // The printers draw whatever the padding bits hold, so they are cleared whatever the
    // raster's source left there.
    WyMallocBuffer clean(WyImage_FillPadding(rowBytes, width, rows, bits, 0));
    if (!clean) return false;
    int size = 0;
    WyMallocBuffer stream;
    switch (kind) {
    case WyRasterKindStandard:
        stream.reset(WyRaster_BuildStandardCmd(rowBytes, rows, clean.get(), 24, &size));
        break;
    case WyRasterKindCompress1:
        stream.reset(WyRaster_BuildCompressCmd1(rowBytes, rows, clean.get(), &size));
        break;
    default:
        stream.reset(WyRaster_BuildCompressCmd2(rowBytes, rows, clean.get(), 24, &size));
        break;
    }
    if (!stream) return false;
    return SendDirect(stream.get(), size, longTimeoutMs);
}
