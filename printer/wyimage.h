// Conversion of caller pixels (1-bit, 8-bit gray or 24/32-bit colour) to the printers'
// 1-bit raster: rows top first, leftmost dot in the most significant bit, 1 = black.
//
// Every function returns a new heap block that the caller releases with the C library's
// free, or null; none keeps a pointer to its input or changes it. Input that cannot be
// a real image (null pixels, a negative size, a stride shorter than one row, a raster
// whose byte count does not fit an int) gives null and writes nothing to size/rowBytes.
#ifndef WY_IMAGE_H
#define WY_IMAGE_H

#include <array>
#include <cstdlib>
#include <memory>

namespace wyimage_detail {

// The recursive Bayer rule, with the one cell that would hold 255 lowered to 254.
constexpr std::array<std::array<unsigned char, 16>, 16> MakeDitherMatrix() {
    std::array<std::array<unsigned char, 16>, 16> m{};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            int v = 0;
            for (int i = 0; i < 4; ++i) {
                int xi = (x >> i) & 1;
                int yi = (y >> i) & 1;
                v += ((xi ^ yi) << (7 - 2 * i)) + (yi << (6 - 2 * i));
            }
            m[y][x] = static_cast<unsigned char>(v);
        }
    }
    m[15][0] = 254;
    return m;
}

constexpr std::array<unsigned char, 256> MakeBitReverseTable() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i)) r |= 0x80 >> i;
        t[b] = static_cast<unsigned char>(r);
    }
    return t;
}

}  // namespace wyimage_detail

// Ordered-dither thresholds, indexed [row mod 16][column mod 16]. No cell holds 255, so
// white never prints; 0 is always black.
inline constexpr auto WyDitherMatrix = wyimage_detail::MakeDitherMatrix();
// Entry b is b with its eight bits in reverse order.
inline constexpr auto WyBitReverseTable = wyimage_detail::MakeBitReverseTable();

// The only entry the printer classes call. Formats 1 and 2 keep the caller's row length
// (rowBytes = stride); formats 3 to 9 give rows of (width + 7) / 8 bytes with the bits
// right of the width cleared. Binarization is read for formats 3 to 9 only.
unsigned char* WyImage_ToMono(const unsigned char* pixels, int width, int height, int stride,
                              int pixelFormat, int binarization, int* size, int* rowBytes);

// The row length, in bytes, of the raster WyImage_ToMono makes: the stride for formats 1
// and 2, (width + 7) / 8 for the others. Nothing is read.
long long WyImage_MonoRowBytes(int width, int stride, int pixelFormat);

// Whether a caller's image can go to a printer: at least one dot each way and, when the
// caller gives its buffer's byte count (dataSize above 0), every byte the conversion reads
// within it: height rows stride bytes apart, the last one as long as width pixels of the
// format take (1-bit rows keep their whole stride). A dataSize of 0 or below leaves the
// buffer's size to the caller.
bool WyImage_Printable(int dataSize, int width, int height, int stride, int pixelFormat);

// 0 dithers, 1 thresholds at the mean; any other value gives null.
unsigned char* WyImage_Binarize(const unsigned char* gray, int width, int height, int stride,
                                int binarization, int* size, int* rowBytes);
unsigned char* WyImage_Dither(const unsigned char* gray, int width, int height, int stride,
                              int* size, int* rowBytes);
unsigned char* WyImage_Threshold(const unsigned char* gray, int width, int height, int stride,
                                 int* size, int* rowBytes);

// A gray copy of width x height bytes (stride = width) of a colour image, formats 4 to 9.
unsigned char* WyImage_ToGray(const unsigned char* pixels, int width, int height, int stride,
                              int pixelFormat);

// A copy of height x stride bytes with the bits of every byte reversed.
unsigned char* WyImage_ReverseBits(const unsigned char* pixels, int width, int height, int stride);

// A copy of rows x rowBytes bytes in which every row's bits from fromColumn to its end
// are set (value non-zero in its low byte) or cleared (value 0).
unsigned char* WyImage_FillPadding(int rowBytes, int fromColumn, int rows,
                                   const unsigned char* bits, int value);

// Owns a block from the functions above.
struct WyFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using WyMallocBuffer = std::unique_ptr<unsigned char, WyFreeDeleter>;

#endif
