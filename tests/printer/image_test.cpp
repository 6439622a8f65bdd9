// Conversion of caller pixels to the printers' 1-bit raster.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "wyimage.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::Digest;
using wytest::Hex;

namespace {

using Pattern = std::vector<std::string>;  // 'X' = black dot

// 10 dots wide: rows of two bytes with six padding bits.
const Pattern kPattern = {"X.X..XX..X", "..XXXXXX..", "X........X"};

// Packs each row into rowBytes bytes. Dot x goes to byte x / 8 under mask 0x80 >> (x % 8), so the
// leftmost dot is the high bit. For "X.X..XX..X" with 2 bytes this gives 0xA6 then 0x40, and the
// six low bits of the second byte stay zero as padding.
std::string MsbRows(const Pattern& p, int rowBytes) {
    std::string out;
    for (const std::string& row : p) {
        std::string bytes(rowBytes, '\0');
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == 'X') bytes[x / 8] = static_cast<char>(bytes[x / 8] | (0x80 >> (x % 8)));
        out += bytes;
    }
    return out;
}

// size and rowBytes start at -7, so a test can tell whether the conversion wrote its
// out-parameters.
struct Converted {
    std::string bits;  // empty with ok false when the result was null
    bool ok = false;
    int size = -7;
    int rowBytes = -7;
};

// The result is taken into a WyMallocBuffer, and size bytes are copied only when it is non-null. A
// refused conversion leaves bits empty, ok false, and the two out-values as written or still -7.
Converted ToMono(const std::vector<unsigned char>& pixels, int width, int height, int stride,
                 int format, int binarization) {
    Converted c;
    WyMallocBuffer out(WyImage_ToMono(pixels.data(), width, height, stride, format, binarization,
                                      &c.size, &c.rowBytes));
    if (out) {
        c.ok = true;
        c.bits.assign(reinterpret_cast<const char*>(out.get()), c.size);
    }
    return c;
}

struct Layout {
    int format;
    int bytesPerPixel;
    int r, g, b, a;  // offsets; a = -1 without alpha
};

// The six colour layouts. The two 3-byte layouts have no alpha, and the 32-bit ones place alpha
// first or last.
const Layout kColourLayouts[] = {
    {WyPixelFormatRgb24, 3, 0, 1, 2, -1},  {WyPixelFormatBgr24, 3, 2, 1, 0, -1},
    {WyPixelFormatArgb32, 4, 1, 2, 3, 0},  {WyPixelFormatRgba32, 4, 0, 1, 2, 3},
    {WyPixelFormatAbgr32, 4, 3, 2, 1, 0},  {WyPixelFormatBgra32, 4, 2, 1, 0, 3},
};

// The pattern as pixels of a colour layout, rows padded to stride with bytes that are
// not part of the image.
std::vector<unsigned char> ColourImage(const Pattern& p, const Layout& l, int stride) {
    // The buffer starts as 0x80 throughout, so bytes past each row's pixels are mid-gray and would
    // change the dots if the conversion read them as image.
    std::vector<unsigned char> px(stride * p.size(), 0x80);
    for (size_t y = 0; y < p.size(); ++y) {
        for (size_t x = 0; x < p[y].size(); ++x) {
            unsigned char* q = &px[y * stride + x * l.bytesPerPixel];
            const unsigned char v = p[y][x] == 'X' ? 0 : 255;
            // Black sets all three channels to 0 and white to 255, so any channel weighting still
            // gives a gray of 0 or 255.
            q[l.r] = q[l.g] = q[l.b] = v;
            if (l.a >= 0) q[l.a] = static_cast<unsigned char>(255 - v);  // never read
        }
    }
    return px;
}

std::vector<unsigned char> GrayImage(const Pattern& p, int stride) {
    std::vector<unsigned char> px(stride * p.size(), 0x80);
    for (size_t y = 0; y < p.size(); ++y)
        for (size_t x = 0; x < p[y].size(); ++x) px[y * stride + x] = p[y][x] == 'X' ? 0 : 255;
    return px;
}

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

// Beyond pinning the first two rows, the counts show 0 to 253 each once, 254 twice (cell [15][0]
// being the extra one) and 255 never. A gray of 255 therefore never satisfies gray <= cell.
TEST(WyImageTest, DitherMatrixFollowsTheBayerRuleWithOneCellLowered) {
    const unsigned char row0[16] = {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170};
    const unsigned char row1[16] = {192, 64, 224, 96, 200, 72, 232, 104,
                                    194, 66, 226, 98, 202, 74, 234, 106};
    EXPECT_EQ(std::memcmp(WyDitherMatrix[0].data(), row0, 16), 0);
    EXPECT_EQ(std::memcmp(WyDitherMatrix[1].data(), row1, 16), 0);
    EXPECT_EQ(WyDitherMatrix[15][0], 254);
    int count[256] = {};
    for (const auto& row : WyDitherMatrix)
        for (unsigned char v : row) ++count[v];
    for (int v = 0; v < 254; ++v) EXPECT_EQ(count[v], 1) << v;
    EXPECT_EQ(count[254], 2);
    EXPECT_EQ(count[255], 0);
}

// Applying the table twice gives back every byte. For example, 0xA0 (10100000) maps to 0x05
// (00000101).
TEST(WyImageTest, BitReverseTableReversesEveryByte) {
    EXPECT_EQ(WyBitReverseTable[0x01], 0x80);
    EXPECT_EQ(WyBitReverseTable[0xA0], 0x05);
    EXPECT_EQ(WyBitReverseTable[0x0F], 0xF0);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(WyBitReverseTable[WyBitReverseTable[b]], b);
}

// Every pixel format with both methods, on an image 10 dots wide whose rows are padded.
TEST(WyImageTest, EveryFormatAndMethodGivesTheSameDotsAndClearedPadding) {
    // 10 dots need 2 bytes a row, so the 3 rows give 6 bytes in every format.
    const int width = 10, height = 3;
    const std::string expected = MsbRows(kPattern, 2);
    for (int binarization : {WyBinarizationDithering, WyBinarizationThresholding}) {
        SCOPED_TRACE("binarization " + std::to_string(binarization));
        {
            SCOPED_TRACE("gray");
            // Stride 13 leaves 3 mid-gray bytes after each row's 10 pixels.
            Converted c = ToMono(GrayImage(kPattern, 13), width, height, 13, WyPixelFormatGray8,
                                 binarization);
            ASSERT_TRUE(c.ok);
            EXPECT_EQ(c.rowBytes, 2);
            EXPECT_EQ(c.size, 6);
            EXPECT_EQ(Hex(c.bits), Hex(expected));
        }
        for (const Layout& l : kColourLayouts) {
            SCOPED_TRACE("format " + std::to_string(l.format));
            // Five spare bytes per row, for example a stride of 35 for RGB and 45 for BGRA.
            const int stride = width * l.bytesPerPixel + 5;
            Converted c = ToMono(ColourImage(kPattern, l, stride), width, height, stride, l.format,
                                 binarization);
            ASSERT_TRUE(c.ok);
            EXPECT_EQ(c.rowBytes, 2);
            EXPECT_EQ(c.size, 6);
            EXPECT_EQ(Hex(c.bits), Hex(expected));
        }
    }
}

// 1-bit input keeps the caller's row length: the extra byte of each row stays part of the
// raster. MSB input has its padding cleared; LSB input is only bit-reversed.
TEST(WyImageTest, OneBitInputKeepsItsStride) {
    // Stride 3 is one byte more than the 2 bytes that 10 dots need.
    const int width = 10, height = 3, stride = 3;
    const std::string msb = MsbRows(kPattern, 2);
    std::string msbIn, lsbIn, lsbExpected;
    for (int y = 0; y < height; ++y) {
        // Padding bits of the second byte and a whole extra byte hold garbage.
        const unsigned char b0 = msb[y * 2], b1 = static_cast<unsigned char>(msb[y * 2 + 1] | 0x2D);
        const unsigned char extra = 0xA6;
        msbIn += {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(extra)};
        lsbIn += {static_cast<char>(WyBitReverseTable[b0]), static_cast<char>(WyBitReverseTable[b1]),
                  static_cast<char>(WyBitReverseTable[extra])};
        lsbExpected += {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(extra)};
    }
    std::string msbExpected;
    // For MSB input the padding bits come out cleared and the extra byte comes out as zero, giving
    // 3 rows × 3 bytes = 9.
    for (int y = 0; y < height; ++y) msbExpected += msb.substr(y * 2, 2) + std::string(1, '\0');

    for (int binarization : {WyBinarizationDithering, WyBinarizationThresholding}) {
        Converted m = ToMono(Bytes(msbIn), width, height, stride, WyPixelFormatMonoMsb, binarization);
        ASSERT_TRUE(m.ok);
        EXPECT_EQ(m.rowBytes, 3);
        EXPECT_EQ(m.size, 9);
        EXPECT_EQ(Hex(m.bits), Hex(msbExpected));
        // LSB bytes were reversed going in, so reversing them back restores b0, b1 and the extra
        // byte, with the garbage kept.
        Converted l = ToMono(Bytes(lsbIn), width, height, stride, WyPixelFormatMonoLsb, binarization);
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.rowBytes, 3);
        EXPECT_EQ(Hex(l.bits), Hex(lsbExpected));
    }
}

// Equal channels v,v,v should give gray v, but truncating the floating sum lowers 65 of the 256
// values to v - 1. The values 1, 2, 4, 8, 11 and 128 are pinned as lowered, and 0, 10 and 255 as
// exact.
TEST(WyImageTest, GrayValueWeighsGreenRedThenBlueAndTruncates) {
    const Layout rgb = kColourLayouts[0];
    int lowered = 0;
    for (int v = 0; v < 256; ++v) {
        const unsigned char px[3] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v),
                                     static_cast<unsigned char>(v)};
        WyMallocBuffer g(WyImage_ToGray(px, 1, 1, 3, rgb.format));
        ASSERT_TRUE(g);
        ASSERT_TRUE(g.get()[0] == v || g.get()[0] == v - 1) << v;
        if (g.get()[0] == v - 1) ++lowered;
        if (v == 1 || v == 2 || v == 4 || v == 8 || v == 11 || v == 128) {
            EXPECT_EQ(g.get()[0], v - 1) << v;
        }
        if (v == 0 || v == 10 || v == 255) {
            EXPECT_EQ(g.get()[0], v) << v;
        }
    }
    EXPECT_EQ(lowered, 65);

    // Pure red, green and blue find their channel in every layout.
    for (const Layout& l : kColourLayouts) {
        SCOPED_TRACE("format " + std::to_string(l.format));
        std::vector<unsigned char> px(3 * l.bytesPerPixel, 0);
        const int channel[3] = {l.r, l.g, l.b};
        for (int i = 0; i < 3; ++i) {
            px[i * l.bytesPerPixel + channel[i]] = 255;
            if (l.a >= 0) px[i * l.bytesPerPixel + l.a] = 255;
        }
        WyMallocBuffer g(WyImage_ToGray(px.data(), 3, 1, 3 * l.bytesPerPixel, l.format));
        ASSERT_TRUE(g);
        // Pure red gives 255 × 0.299 = 76.2, truncated to 76. Green gives 149.7, truncated to 149,
        // and blue gives 29.07, truncated to 29. Alpha is set to 255 in the 32-bit layouts.
        EXPECT_EQ(g.get()[0], 76);
        EXPECT_EQ(g.get()[1], 149);
        EXPECT_EQ(g.get()[2], 29);
    }
}

TEST(WyImageTest, DitherPrintsCellsAtOrAboveTheGray) {
    // A 16×16 uniform image covers each matrix cell once, so the expected dots are exactly the
    // cells whose value is at or above the gray.
    for (int gray : {0, 128, 255}) {
        SCOPED_TRACE(gray);
        std::vector<unsigned char> px(16 * 16, static_cast<unsigned char>(gray));
        Converted c = ToMono(px, 16, 16, 16, WyPixelFormatGray8, WyBinarizationDithering);
        ASSERT_TRUE(c.ok);
        Pattern p;
        for (int y = 0; y < 16; ++y) {
            std::string row;
            for (int x = 0; x < 16; ++x) row += gray <= WyDitherMatrix[y][x] ? 'X' : '.';
            p.push_back(row);
        }
        EXPECT_EQ(Hex(c.bits), Hex(MsbRows(p, 2)));
    }
    // The ends: white never prints, black always does.
    std::vector<unsigned char> white(32 * 3, 255), black(32 * 3, 0);
    // 32 dots make 4 bytes a row and 12 bytes for 3 rows. 255 is above every cell, and 0 is at or
    // below every cell.
    EXPECT_EQ(ToMono(white, 32, 3, 32, WyPixelFormatGray8, 0).bits, std::string(12, '\0'));
    EXPECT_EQ(ToMono(black, 32, 3, 32, WyPixelFormatGray8, 0).bits, std::string(12, '\xFF'));
}

// Darker than the mean prints; a pixel at the mean prints only below mid-gray, so uniform
// pages keep their colour.
TEST(WyImageTest, ThresholdAtTheMean) {
    struct Case {
        std::vector<unsigned char> gray;
        std::string dots;
    } cases[] = {
        {{255, 255, 255, 255}, "...."},
        {{0, 0, 0, 0}, "XXXX"},
        {{128, 128, 128, 128}, "...."},
        {{127, 127, 127, 127}, "XXXX"},
        {{100, 200, 150, 150}, "X..."},   // mean 150 at or above mid-gray: stays white
        {{50, 150, 100, 100}, "X.XX"},    // mean 100 below mid-gray: prints
        {{10, 20, 30, 41}, "XX.."},       // mean 25.25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dots);
        // Four pixels in one row fill the high four bits of one byte. With all pixels at 128, each
        // equals the mean but is not below 128, so the row stays white, while 127 prints.
        Converted r = ToMono(c.gray, 4, 1, 4, WyPixelFormatGray8, WyBinarizationThresholding);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(Hex(r.bits), Hex(MsbRows({c.dots}, 1)));
    }
}

TEST(WyImageTest, UnknownCodesGiveNullAndReportNothing) {
    const std::vector<unsigned char> px(64, 0x55);
    struct Case {
        int format, binarization;
    } cases[] = {{0, 0}, {10, 0}, {-1, 1}, {WyPixelFormatGray8, 2}, {WyPixelFormatGray8, -1},
                 {WyPixelFormatRgb24, 2}, {WyPixelFormatBgra32, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.binarization));
        // Format codes 0, 10 and -1, and binarization codes 2, -1 and 7, all give null. The
        // out-values staying -7 shows that nothing is written on refusal.
        Converted r = ToMono(px, 2, 2, 8, c.format, c.binarization);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.size, -7);
        EXPECT_EQ(r.rowBytes, -7);
    }
    int size = -7, rowBytes = -7;
    EXPECT_EQ(WyImage_Binarize(px.data(), 2, 2, 2, 2, &size, &rowBytes), nullptr);
    EXPECT_EQ(size, -7);
    EXPECT_EQ(rowBytes, -7);
    // ToGray returns null when asked to convert Gray8 input.
    EXPECT_EQ(WyImage_ToGray(px.data(), 2, 2, 8, WyPixelFormatGray8), nullptr);
}

// Nothing is read from, or allocated for, a buffer that cannot hold what the caller says.
TEST(WyImageTest, ImpossibleBuffersAreRefused) {
    // Worked bounds: 10 RGB pixels need 30 bytes and the stride is 29. 10 BGRA pixels need 40 and
    // the stride is 39. 10 one-bit dots need 2 bytes and the stride is 1. 60000 × 40000 and a
    // 12500-byte row × 200000 both exceed 2^31 bytes. A 50000 × 50000 gray copy is 2.5e9 bytes.
    const std::vector<unsigned char> px(64, 0);
    struct Case {
        const char* name;
        const unsigned char* pixels;
        int width, height, stride, format;
    } cases[] = {
        {"null pixels", nullptr, 2, 2, 8, WyPixelFormatGray8},
        {"negative width", px.data(), -1, 2, 8, WyPixelFormatGray8},
        {"negative height", px.data(), 2, -1, 8, WyPixelFormatRgb24},
        {"negative stride", px.data(), 2, 2, -8, WyPixelFormatMonoMsb},
        {"gray stride shorter than a row", px.data(), 10, 2, 9, WyPixelFormatGray8},
        {"colour stride shorter than a row", px.data(), 10, 1, 29, WyPixelFormatRgb24},
        {"32-bit stride shorter than a row", px.data(), 10, 1, 39, WyPixelFormatBgra32},
        {"1-bit stride shorter than a row", px.data(), 10, 2, 1, WyPixelFormatMonoLsb},
        {"1-bit raster over 2 GiB", px.data(), 8, 60000, 40000, WyPixelFormatMonoMsb},
        {"gray raster over 2 GiB", px.data(), 100000, 200000, 100000, WyPixelFormatGray8},
        {"gray copy over 2 GiB", px.data(), 50000, 50000, 200000, WyPixelFormatBgra32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int size = -7, rowBytes = -7;
        EXPECT_EQ(WyImage_ToMono(c.pixels, c.width, c.height, c.stride, c.format,
                                 WyBinarizationDithering, &size, &rowBytes),
                  nullptr);
        EXPECT_EQ(size, -7);
        EXPECT_EQ(rowBytes, -7);
    }
}

TEST(WyImageTest, FillPaddingSetsOrClearsTheBitsFromAColumn) {
    const std::string in = wytest::Bytes({0x5A, 0x5A, 0x5A, 0xA5, 0xA5, 0xA5});
    const auto* bits = reinterpret_cast<const unsigned char*>(in.data());
    struct Case {
        int fromColumn, value;
        std::string out;
    } cases[] = {
        {10, 0, "5A 40 00 A5 80 00"},
        {10, 1, "5A 7F FF A5 BF FF"},
        {16, 0, "5A 5A 00 A5 A5 00"},
        {24, 0, "5A 5A 5A A5 A5 A5"},
        {30, 0, "5A 5A 5A A5 A5 A5"},
        {0, 0x100, "00 00 00 00 00 00"},  // only the value's low byte counts
        {3, 0xFF, "5F FF FF BF FF FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromColumn);
        // The raster is 3 bytes a row for 2 rows, and bits from fromColumn to the row end are
        // cleared or set. With column 10, byte 0x5A keeps its two high bits 01, giving 0x40 when
        // cleared and 0x7F when set. A value of 1 and a value of 0xFF both set the bits.
        WyMallocBuffer out(WyImage_FillPadding(3, c.fromColumn, 2, bits, c.value));
        ASSERT_TRUE(out);
        EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(out.get()), 6)), c.out);
    }
    // The result is a new buffer, and the input bytes are compared afterwards to show they were
    // not changed.
    EXPECT_EQ(in, wytest::Bytes({0x5A, 0x5A, 0x5A, 0xA5, 0xA5, 0xA5})) << "the input is not changed";
}

namespace {

// The conversion rules one pixel at a time: the gray value, then the dot of each method.
unsigned char ReferenceGray(const unsigned char* p, const Layout& l) {
    // Green and red are added before blue in double, then truncated. This matches the pinned
    // results, including the 65 values lowered to v - 1.
    double g = 0.587 * p[l.g] + 0.299 * p[l.r];
    g = g + 0.114 * p[l.b];
    return static_cast<unsigned char>(g);
}

std::string ReferenceDots(const std::vector<unsigned char>& gray, int width, int height,
                          int binarization) {
    double sum = 0;
    for (unsigned char v : gray) sum += v;
    // The mean is a double over every pixel, so a pixel equals it only when the mean is a whole
    // number.
    const double mean = sum / width / height;
    // For example, width 9 gives 2 bytes a row.
    const int rowBytes = (width + 7) / 8;
    std::string out(static_cast<size_t>(rowBytes) * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char v = gray[static_cast<size_t>(y) * width + x];
            const bool black = binarization == WyBinarizationDithering
                                   ? v <= WyDitherMatrix[y % 16][x % 16]
                                   : v < mean || (v == mean && v < 128);
            if (black) out[y * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
        }
    return out;
}

// Pseudo-random pixels with runs of equal values and both ends of the range, in rows
// padded to stride with bytes the conversion must not read into the image.
std::vector<unsigned char> NoisyPixels(int stride, int height, unsigned seed) {
    // A fixed seed makes the pixels the same on every run, which the pinned digests below rely on.
    std::mt19937 gen(seed);
    std::vector<unsigned char> px(static_cast<size_t>(stride) * height);
    unsigned char v = 0;
    for (unsigned char& b : px) {
        const unsigned r = gen();
        // Four bytes in five take a new value, so runs of equal bytes appear. One new value in
        // seven is 0 or 255, and the rest are random bytes.
        if (r % 5 != 0) v = static_cast<unsigned char>((r >> 8) % 7 == 0 ? ((r >> 16) & 1) * 255 : r >> 16);
        b = v;
    }
    return px;
}

}  // namespace

// Widths on either side of the byte and of the matrix's 16 columns, heights past its 16
// rows, rows with bytes beyond the image: every format with both methods gives the dots
// the rules give pixel by pixel.
TEST(WyImageTest, EveryShapeAndFormatGivesTheDotsOfThePixelRules) {
    // The widths straddle 8 and 16 and go past 576. Height 19 makes the matrix rows wrap.
    const int widths[] = {1, 7, 8, 9, 15, 16, 17, 31, 33, 63, 65, 100, 577};
    const int height = 19;
    for (int binarization : {WyBinarizationDithering, WyBinarizationThresholding}) {
        for (int width : widths) {
            SCOPED_TRACE("binarization " + std::to_string(binarization) + ", width " +
                         std::to_string(width));
            {
                SCOPED_TRACE("gray");
                const int stride = width + 3;
                const std::vector<unsigned char> px = NoisyPixels(stride, height, width);
                std::vector<unsigned char> gray;
                for (int y = 0; y < height; ++y)
                    gray.insert(gray.end(), px.begin() + y * stride, px.begin() + y * stride + width);
                Converted c = ToMono(px, width, height, stride, WyPixelFormatGray8, binarization);
                ASSERT_TRUE(c.ok);
                EXPECT_EQ(c.rowBytes, (width + 7) / 8);
                EXPECT_TRUE(c.bits == ReferenceDots(gray, width, height, binarization));
            }
            for (const Layout& l : kColourLayouts) {
                SCOPED_TRACE("format " + std::to_string(l.format));
                const int stride = width * l.bytesPerPixel + 2;
                // A different seed for each width and format, so the layouts do not all see the
                // same bytes.
                const std::vector<unsigned char> px = NoisyPixels(stride, height, width * 10 + l.format);
                std::vector<unsigned char> gray;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        gray.push_back(ReferenceGray(&px[y * stride + x * l.bytesPerPixel], l));
                Converted c = ToMono(px, width, height, stride, l.format, binarization);
                ASSERT_TRUE(c.ok);
                EXPECT_TRUE(c.bits == ReferenceDots(gray, width, height, binarization));
            }
        }
    }
}

// A receipt-sized page in each method and a colour picture, pinned byte for byte.
TEST(WyImageTest, LargeImagesKeepTheirExactDots) {
    // 576 dots give 72 bytes a row, which is why size is 72 × height.
    const int width = 576, height = 2000;
    const std::vector<unsigned char> page = NoisyPixels(width, height, 576);
    const std::vector<unsigned char> photo = NoisyPixels(width * 4, 300, 4);
    struct Case {
        const char* name;
        const std::vector<unsigned char>& pixels;
        int height, stride, format, binarization;
        std::uint64_t digest;
    } cases[] = {
        {"gray page dithered", page, height, width, WyPixelFormatGray8, WyBinarizationDithering,
         10268603335190560775ull},
        {"gray page thresholded", page, height, width, WyPixelFormatGray8,
         WyBinarizationThresholding, 10183340294861898943ull},
        {"BGRA picture dithered", photo, 300, width * 4, WyPixelFormatBgra32,
         WyBinarizationDithering, 3479801737559825979ull},
        {"BGRA picture thresholded", photo, 300, width * 4, WyPixelFormatBgra32,
         WyBinarizationThresholding, 17785886048583017444ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Converted r = ToMono(c.pixels, width, c.height, c.stride, c.format, c.binarization);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.size, 72 * c.height);
        // The digest covers every output byte, so a changed dot shows as a different value.
        EXPECT_EQ(Digest(r.bits), c.digest);
    }
}
