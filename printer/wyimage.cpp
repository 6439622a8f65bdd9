#include "wyimage.h"

#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wyprinter.h"

namespace {

unsigned char* Allocate(std::size_t n) {
    // A raster of no bytes is still a result, not a failure.
    return static_cast<unsigned char*>(std::malloc(n > 0 ? n : 1));
}

void Report(int* out, int value) {
    if (out) *out = value;
}

// Bytes one row of the format occupies at least; 0 for an unknown format.
std::int64_t RowLength(int pixelFormat, int width) {
    switch (pixelFormat) {
    case WyPixelFormatMonoMsb:
    case WyPixelFormatMonoLsb: return (static_cast<std::int64_t>(width) + 7) / 8;
    case WyPixelFormatGray8: return width;
    case WyPixelFormatRgb24:
    case WyPixelFormatBgr24: return static_cast<std::int64_t>(width) * 3;
    case WyPixelFormatArgb32:
    case WyPixelFormatRgba32:
    case WyPixelFormatAbgr32:
    case WyPixelFormatBgra32: return static_cast<std::int64_t>(width) * 4;
    default: return 0;
    }
}

// The buffer can be what the caller says it is: rows of at least one row's bytes, and
// the product the result is measured in (bytes per row x rows) fits an int.
bool Plausible(const unsigned char* pixels, int width, int height, int stride, int pixelFormat,
               std::int64_t resultRowBytes) {
    if (!pixels || width < 0 || height < 0 || stride < 0) return false;
    if (stride < RowLength(pixelFormat, width)) return false;
    return resultRowBytes * height <= INT_MAX;
}

std::int64_t MonoRowBytes(int width) { return (static_cast<std::int64_t>(width) + 7) / 8; }

// One row of dots: pixel x prints when it is at most limits[x mod 16] (a row of the dither
// matrix, or the threshold sixteen times). Sixteen pixels are compared at once where SSE2
// is there (x86-64 always has it), eight at a time in plain code elsewhere and for the rest
// of the row; the leftmost pixel goes into the top bit of its byte.
void PackRow(const unsigned char* src, int width, const unsigned char* limits, unsigned char* dst) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_loadu_si128(reinterpret_cast<const __m128i*>(limits));
    for (; x + 16 <= width; x += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        // g <= limit as unsigned bytes: the smaller of the two is g.
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(g, limit), g)));
        // The mask holds pixel x in its lowest bit; a dot byte wants it in its top bit.
        dst[x / 8] = WyBitReverseTable[mask & 0xFF];
        dst[x / 8 + 1] = WyBitReverseTable[mask >> 8];
    }
#endif
    for (; x + 8 <= width; x += 8) {
        const unsigned char* l = limits + (x & 8);
        unsigned v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<unsigned>(src[x + i] <= l[i]) << (7 - i);
        dst[x / 8] = static_cast<unsigned char>(v);
    }
    if (x < width) {
        unsigned char* last = dst + x / 8;
        unsigned v = 0;
        for (; x < width; ++x)
            if (src[x] <= limits[x & 15]) v |= 0x80u >> (x & 7);
        *last = static_cast<unsigned char>(v);
    }
}

// Packs one bit per pixel, the limits of row y from limitsOf(y) (see PackRow).
template <typename Limits>
unsigned char* Pack(const unsigned char* gray, int width, int height, int stride, int* size,
                    int* rowBytes, Limits limitsOf) {
    const int rb = static_cast<int>(MonoRowBytes(width));
    const int total = rb * height;
    Report(size, total);
    Report(rowBytes, rb);
    unsigned char* out = Allocate(total);
    if (!out) return nullptr;
    for (int y = 0; y < height; ++y)
        PackRow(gray + static_cast<std::size_t>(y) * stride, width, limitsOf(y),
                out + static_cast<std::size_t>(y) * rb);
    return out;
}

// The sum of a row's gray values.
std::uint64_t RowSum(const unsigned char* row, int width) {
    std::uint64_t sum = 0;
    int x = 0;
#if defined(__SSE2__)
    // Each step adds sixteen bytes into two 64-bit halves, which no image an int can
    // measure overflows.
    __m128i sums = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= width; x += 16)
        sums = _mm_add_epi64(
            sums, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), zero));
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums);
    sum = halves[0] + halves[1];
#endif
    for (; x < width; ++x) sum += row[x];
    return sum;
}

bool GrayInput(const unsigned char* gray, int width, int height, int stride) {
    return Plausible(gray, width, height, stride, WyPixelFormatGray8, MonoRowBytes(width));
}

// Byte offsets of red, green and blue within a pixel, and the pixel's size.
struct ColourLayout {
    int r, g, b, size;
};

bool LayoutOf(int pixelFormat, ColourLayout* layout) {
    switch (pixelFormat) {
    case WyPixelFormatRgb24: *layout = {0, 1, 2, 3}; return true;
    case WyPixelFormatBgr24: *layout = {2, 1, 0, 3}; return true;
    case WyPixelFormatArgb32: *layout = {1, 2, 3, 4}; return true;
    case WyPixelFormatRgba32: *layout = {0, 1, 2, 4}; return true;
    case WyPixelFormatAbgr32: *layout = {3, 2, 1, 4}; return true;
    case WyPixelFormatBgra32: *layout = {2, 1, 0, 4}; return true;
    default: return false;
    }
}

// Each weight times each byte value, as the double product the gray rule takes, so the
// sum below rounds exactly as multiplying in place would.
struct GrayWeights {
    double r[256], g[256], b[256];
    GrayWeights() {
        for (int v = 0; v < 256; ++v) {
            r[v] = 0.299 * v;
            g[v] = 0.587 * v;
            b[v] = 0.114 * v;
        }
    }
};

}  // namespace

unsigned char* WyImage_Dither(const unsigned char* gray, int width, int height, int stride,
                              int* size, int* rowBytes) {
    if (!GrayInput(gray, width, height, stride)) return nullptr;
    // The matrix's row y mod 16 repeats every 16 pixels: it is the row's limits as it is.
    return Pack(gray, width, height, stride, size, rowBytes,
                [](int y) { return WyDitherMatrix[y & 15].data(); });
}

unsigned char* WyImage_Threshold(const unsigned char* gray, int width, int height, int stride,
                                 int* size, int* rowBytes) {
    if (!GrayInput(gray, width, height, stride)) return nullptr;
    // Integer sums stay exact far beyond any image an int can measure, so this equals
    // summing in double.
    std::uint64_t sum = 0;
    for (int y = 0; y < height; ++y) sum += RowSum(gray + static_cast<std::size_t>(y) * stride, width);
    // An image without pixels has no mean; nothing is compared then.
    const double mean = width > 0 && height > 0 ? static_cast<double>(sum) / width / height : 0.0;
    // A pixel at the mean prints only when it is darker than mid-gray: a uniform white
    // image stays white and a uniform black one prints black. The values that print are
    // those below the mean and perhaps the mean itself, so every value up to the last one
    // that prints: that one is the limit of every pixel. 0 prints whatever the mean.
    int last = 0;
    for (int v = 1; v < 256; ++v) {
        const double d = v;
        if (d < mean || (d == mean && v < 128)) last = v;
    }
    unsigned char limits[16];
    std::memset(limits, last, sizeof limits);
    return Pack(gray, width, height, stride, size, rowBytes, [&limits](int) { return limits; });
}

unsigned char* WyImage_Binarize(const unsigned char* gray, int width, int height, int stride,
                                int binarization, int* size, int* rowBytes) {
    switch (binarization) {
    case WyBinarizationDithering: return WyImage_Dither(gray, width, height, stride, size, rowBytes);
    case WyBinarizationThresholding:
        return WyImage_Threshold(gray, width, height, stride, size, rowBytes);
    default: return nullptr;
    }
}

unsigned char* WyImage_ToGray(const unsigned char* pixels, int width, int height, int stride,
                              int pixelFormat) {
    ColourLayout layout;
    if (!LayoutOf(pixelFormat, &layout)) return nullptr;
    if (!Plausible(pixels, width, height, stride, pixelFormat, width)) return nullptr;
    static const GrayWeights weights;
    unsigned char* out = Allocate(static_cast<std::size_t>(width) * height);
    if (!out) return nullptr;
    for (int y = 0; y < height; ++y) {
        const unsigned char* p = pixels + static_cast<std::size_t>(y) * stride;
        unsigned char* dst = out + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x, p += layout.size) {
            double g = weights.g[p[layout.g]] + weights.r[p[layout.r]];
            g = g + weights.b[p[layout.b]];
            dst[x] = static_cast<unsigned char>(g);
        }
    }
    return out;
}

unsigned char* WyImage_ReverseBits(const unsigned char* pixels, int width, int height, int stride) {
    if (!pixels || height < 0 || stride < 0) return nullptr;
    const std::int64_t n = static_cast<std::int64_t>(height) * stride;
    if (n > INT_MAX) return nullptr;
    unsigned char* out = Allocate(static_cast<std::size_t>(n));
    if (!out) return nullptr;
    for (std::int64_t i = 0; i < n; ++i) out[i] = WyBitReverseTable[pixels[i]];
    return out;
}

unsigned char* WyImage_FillPadding(int rowBytes, int fromColumn, int rows,
                                   const unsigned char* bits, int value) {
    if (!bits || rowBytes < 0 || rows < 0) return nullptr;
    const std::int64_t n = static_cast<std::int64_t>(rowBytes) * rows;
    if (n > INT_MAX) return nullptr;
    unsigned char* out = Allocate(static_cast<std::size_t>(n));
    if (!out) return nullptr;
    if (n > 0) std::memcpy(out, bits, static_cast<std::size_t>(n));
    const std::int64_t from = fromColumn < 0 ? 0 : fromColumn;
    if (from >= static_cast<std::int64_t>(rowBytes) * 8) return out;
    const bool set = (value & 0xFF) != 0;
    const int firstByte = static_cast<int>(from / 8);
    const unsigned char partial = static_cast<unsigned char>(0xFFu >> (from % 8));
    const int firstWhole = firstByte + (from % 8 ? 1 : 0);
    for (int y = 0; y < rows; ++y) {
        unsigned char* row = out + static_cast<std::size_t>(y) * rowBytes;
        if (firstWhole != firstByte)
            row[firstByte] = set ? (row[firstByte] | partial) : (row[firstByte] & ~partial);
        if (firstWhole < rowBytes) std::memset(row + firstWhole, set ? 0xFF : 0x00, rowBytes - firstWhole);
    }
    return out;
}

long long WyImage_MonoRowBytes(int width, int stride, int pixelFormat) {
    const bool oneBit = pixelFormat == WyPixelFormatMonoMsb || pixelFormat == WyPixelFormatMonoLsb;
    return oneBit ? stride : MonoRowBytes(width);
}

bool WyImage_Printable(int dataSize, int width, int height, int stride, int pixelFormat) {
    if (width < 1 || height < 1) return false;
    if (dataSize <= 0) return true;
    const bool oneBit = pixelFormat == WyPixelFormatMonoMsb || pixelFormat == WyPixelFormatMonoLsb;
    const std::int64_t lastRow = oneBit ? stride : RowLength(pixelFormat, width);
    return dataSize >= static_cast<std::int64_t>(height - 1) * stride + lastRow;
}

unsigned char* WyImage_ToMono(const unsigned char* pixels, int width, int height, int stride,
                              int pixelFormat, int binarization, int* size, int* rowBytes) {
    switch (pixelFormat) {
    case WyPixelFormatMonoMsb:
    case WyPixelFormatMonoLsb: {
        if (!Plausible(pixels, width, height, stride, pixelFormat, stride)) return nullptr;
        Report(size, height * stride);
        Report(rowBytes, stride);
        return pixelFormat == WyPixelFormatMonoMsb
                   ? WyImage_FillPadding(stride, width, height, pixels, 0)
                   : WyImage_ReverseBits(pixels, width, height, stride);
    }
    case WyPixelFormatGray8:
        return WyImage_Binarize(pixels, width, height, stride, binarization, size, rowBytes);
    case WyPixelFormatRgb24:
    case WyPixelFormatBgr24:
    case WyPixelFormatArgb32:
    case WyPixelFormatRgba32:
    case WyPixelFormatAbgr32:
    case WyPixelFormatBgra32: {
        if (binarization != WyBinarizationDithering && binarization != WyBinarizationThresholding)
            return nullptr;
        if (!Plausible(pixels, width, height, stride, pixelFormat, MonoRowBytes(width)))
            return nullptr;
        WyMallocBuffer gray(WyImage_ToGray(pixels, width, height, stride, pixelFormat));
        if (!gray) return nullptr;
        return WyImage_Binarize(gray.get(), width, height, width, binarization, size, rowBytes);
    }
    default: return nullptr;
    }
}
