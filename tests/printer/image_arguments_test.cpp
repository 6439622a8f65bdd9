// What the image functions of both printers take from a caller: the byte count of the
// buffer, when the caller gives one, and an image of at least one dot each way. Each
// buffer is allocated to exactly its byte count, so a read past it is caught under
// AddressSanitizer.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wyfileprinter.h"
#include "wyprinter.h"

using wytest::FilePrinter;

namespace {

struct Image {
    int width, height, stride, format;
};

using Print = std::function<int(void* handle, const unsigned char* pixels, int dataSize, const Image&)>;

struct Printer {
    const char* name;
    Print print;
};

const Printer kPrinters[] = {
    {"receipt standard",
     [](void* h, const unsigned char* px, int n, const Image& i) {
         return WyPos_PrintImage(h, px, n, i.width, i.height, i.stride, i.format, 0, WyRasterKindStandard);
     }},
    {"receipt run-length",
     [](void* h, const unsigned char* px, int n, const Image& i) {
         return WyPos_PrintImage(h, px, n, i.width, i.height, i.stride, i.format, 1, WyRasterKindCompress1);
     }},
    {"receipt JBIG",
     [](void* h, const unsigned char* px, int n, const Image& i) {
         return WyPos_PrintImage(h, px, n, i.width, i.height, i.stride, i.format, 0, WyRasterKindCompress2);
     }},
    {"label bitmap",
     [](void* h, const unsigned char* px, int n, const Image& i) {
         return WyLabel_DrawImage(h, 5, 5, px, n, i.width, i.height, i.stride, i.format, 1);
     }},
};

struct Case {
    const char* name;
    Image image;
    int bufferBytes;
    int dataSize;
    bool prints;
};

// Runs every case on every printer: a refused image sends nothing at all.
void RunCases(const std::vector<Case>& cases) {
    for (const Printer& p : kPrinters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.name);
            std::unique_ptr<unsigned char[]> pixels(new unsigned char[c.bufferBytes > 0 ? c.bufferBytes : 1]);
            for (int i = 0; i < c.bufferBytes; ++i) pixels[i] = static_cast<unsigned char>(i * 37);
            FilePrinter printer;
            EXPECT_EQ(p.print(printer.Handle(), pixels.get(), c.dataSize, c.image), c.prints ? 1 : 0);
            const std::string out = printer.Output();
            if (c.prints)
                EXPECT_FALSE(out.empty());
            else
                EXPECT_EQ(out, "");
        }
    }
}

}  // namespace

// The conversion reads height rows stride bytes apart, the last one as long as width
// pixels of the format take (1-bit rows keep the whole stride). A positive byte count
// below that is refused; none (0 or less) leaves the buffer to the caller as before.
TEST(ImageArgumentsTest, ByteCountMustCoverWhatTheImageDescribes) {
    const Image gray{10, 3, 12, WyPixelFormatGray8};
    const Image rgb{10, 3, 32, WyPixelFormatRgb24};
    const Image bgra{10, 3, 40, WyPixelFormatBgra32};
    const Image msb{10, 3, 3, WyPixelFormatMonoMsb};
    const Image lsb{10, 3, 3, WyPixelFormatMonoLsb};
    RunCases({
        {"gray, every row at its stride", gray, 36, 36, true},
        {"gray, the last row only as long as the image", gray, 34, 34, true},
        {"gray, one byte short", gray, 33, 33, false},
        {"gray, half the rows", gray, 18, 18, false},
        {"gray, a larger buffer", gray, 100, 100, true},
        {"gray, no byte count", gray, 34, 0, true},
        {"gray, a negative byte count", gray, 34, -5, true},
        {"RGB, exact", rgb, 94, 94, true},
        {"RGB, one byte short", rgb, 93, 93, false},
        {"BGRA, exact", bgra, 120, 120, true},
        {"BGRA, one byte short", bgra, 119, 119, false},
        {"1-bit MSB, every row's stride", msb, 9, 9, true},
        {"1-bit MSB, one byte short", msb, 8, 8, false},
        {"1-bit LSB, one byte short", lsb, 8, 8, false},
    });
}

// An image without dots in one direction has nothing to print: it is refused before any
// band or line is built, however large the other side.
TEST(ImageArgumentsTest, ImagesWithoutDotsAreRefused) {
    RunCases({
        {"gray width 0", {0, 1000, 1, WyPixelFormatGray8}, 1000, 0, false},
        {"gray height 0", {10, 0, 12, WyPixelFormatGray8}, 12, 0, false},
        {"1-bit width 0", {0, 3, 1, WyPixelFormatMonoMsb}, 3, 0, false},
        {"1-bit height 0", {8, 0, 1, WyPixelFormatMonoLsb}, 1, 0, false},
        {"colour width 0", {0, 5, 4, WyPixelFormatRgba32}, 20, 0, false},
        {"gray width 0 and the tallest height", {0, INT_MAX, 0, WyPixelFormatGray8}, 1, 0, false},
        {"one dot", {1, 1, 1, WyPixelFormatGray8}, 1, 1, true},
    });
}
