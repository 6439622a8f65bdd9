// Flat function for receipt raster images.
#include "wyhandle.h"
#include "wyprinter.h"

extern "C" {

// The pixel buffer and its size, stride, format, binarization and raster kind go unchanged to
// posPrinter.PrintImage.
WY_API int WyPos_PrintImage(void* handle, const unsigned char* pixels, int dataSize, int width,
                            int height, int stride, int pixelFormat, int binarization,
                            int rasterKind) {
    return WyWithHandle(handle, 0, [&](WyPrinterHandle& h) {
        // Success becomes 1 and failure 0; 0 is also the default handed to WyWithHandle.
        return h.posPrinter.PrintImage(pixels, dataSize, width, height, stride, pixelFormat,
                                       binarization, rasterKind)
                   ? 1
                   : 0;
    });
}

}  // extern "C"
