// The receipt printers' raster command forms, built from a 1-bit raster (rows of rowBytes
// bytes, leftmost dot in the top bit, 1 = black).
//
// Each builder returns one heap block (release it with the C library's free) holding the
// whole command stream, and reports its length through size; null when the raster cannot
// be expressed in the form's fields (rowBytes, widths and lengths are 16-bit, a JBIG band
// height one byte) or memory runs out.
#ifndef WY_RASTER_H
#define WY_RASTER_H

#include <cstddef>

// The longest row, in bytes, that the raster form kind (a WyRasterKind) carries: its
// WyRasterMaxWidth in bytes. -1 for any other kind.
int WyRaster_MaxRowBytes(int kind);

// GS v 0 in bands of bandRows rows (the last band holds what is left).
unsigned char* WyRaster_BuildStandardCmd(int rowBytes, int rows, const unsigned char* bits,
                                         int bandRows, int* size);

// 1F 28 50, one command per raster line, each run-length coded or raw.
unsigned char* WyRaster_BuildCompressCmd1(int rowBytes, int rows, const unsigned char* bits,
                                          int* size);

// One line's payload: [k] and k bytes of (value, count) pairs when that is shorter than
// the line and every count and k fit a byte, else [00] and the line itself. With out null
// only the length is computed.
void WyRaster_RleLine(const unsigned char* line, unsigned length, unsigned char* out,
                      int* outLength);

// 1F 28 4A, one T.85 image per band of bandRows rows. Null for a raster without rows.
unsigned char* WyRaster_BuildCompressCmd2(int rowBytes, int rows, const unsigned char* bits,
                                          int bandRows, int* size);

// Codes rows rows as one T.85 image widthDots wide (stripe height 128, MX 127, no option
// flags). total receives the coded length; true when all of it fitted into out.
bool WyRaster_EncodeJbigBand(int rowBytes, int widthDots, int rows, const unsigned char* bits,
                             unsigned char* out, unsigned capacity, unsigned* total);

struct WyRaster_JbigSinkContext {
    unsigned char* buffer;  // may be null (measuring)
    unsigned capacity;
    unsigned used;   // bytes copied to buffer
    unsigned total;  // bytes the coder produced
};

// The coder's output: counts every byte, copies while the bytes fit.
void WyRaster_JbigSink(const unsigned char* data, std::size_t length,
                       WyRaster_JbigSinkContext* context);

#endif
