// The receipt raster command forms: standard bands, run-length lines and JBIG bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "wyfileprinter.h"
#include "wyhandle.h"
#include "wyimage.h"
#include "wyprinter.h"
#include "wyraster.h"
#include "wytest.h"

extern "C" {
#include <jbig85.h>
}

using wytest::Digest;
using wytest::FilePrinter;
using wytest::Hex;
using wytest::ScriptedIO;

namespace {

// Views the string's bytes as unsigned char without copying, so the pointer is valid only while
// the string lives unchanged.
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Reads a little-endian 16-bit field at the given offset; for example, bytes 30 00 give 48. The
// caller must make sure both bytes exist.
unsigned Get16(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

// Reads a big-endian 32-bit field, as the JBIG image header stores it; for example, 00 00 01 80
// gives 384.
unsigned long Get32BE(const std::string& s, size_t at) {
    unsigned long v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Each byte is the low 8 bits of one Mersenne Twister draw. A fixed seed gives the same raster on
// every run, so expected streams stay comparable.
std::string RandomRaster(int rowBytes, int rows, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(static_cast<size_t>(rowBytes) * rows, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// A photo-like raster: a dithered diagonal gradient with a dark disc.
std::string PhotoRaster(int width, int height) {
    // One gray byte per pixel, row-major, with a stride equal to the width.
    std::vector<unsigned char> gray(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Averages a horizontal ramp and a vertical ramp, so v stays in 0..254. For example,
            // at x = width/2 and y = 0 it is (127 + 0) / 2 = 63.
            int v = (x * 255 / width + y * 255 / height) / 2;
            const int dx = x - width / 2, dy = y - height / 2;
            // Pixels whose squared distance from the centre is under height²/9 lie inside a disc
            // of radius height/3. Their value is cut to a third.
            if (dx * dx + dy * dy < height * height / 9) v /= 3;
            gray[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(v);
        }
    int size = 0, rowBytes = 0;
    // Converts the gray buffer to a 1-bit raster by dithering. size receives the byte count of the
    // packed result.
    WyMallocBuffer bits(WyImage_ToMono(gray.data(), width, height, width, WyPixelFormatGray8,
                                       WyBinarizationDithering, &size, &rowBytes));
    // Copies exactly size bytes of the converted bits into the returned string.
    return std::string(reinterpret_cast<const char*>(bits.get()), size);
}

// Decodes one complete T.85 image with JBIG-KIT's own decoder.
struct JbigImage {
    // True only when the decoder reported a finished image and every input byte was consumed.
    bool ok = false;
    unsigned long width = 0, height = 0;
    // The decoded lines, appended one after another as the decoder emits them.
    std::string rows;
};

// Decoder line callback. The state and the line number are ignored; each decoded line of len bytes
// is appended to the string handed over as the last argument.
int CollectLine(const jbg85_dec_state*, unsigned char* start, size_t len, unsigned long, void* file) {
    static_cast<std::string*>(file)->append(reinterpret_cast<const char*>(start), len);
    return 0;
}

JbigImage DecodeJbig(const std::string& bie) {
    JbigImage image;
    // Working buffer for three lines of up to 8192 bytes, i.e. 65536 dots. That covers the widest
    // band width decoded here (8191 bytes).
    std::vector<unsigned char> lines(3 * 8192);
    jbg85_dec_state state;
    jbg85_dec_init(&state, lines.data(), lines.size(), CollectLine, &image.rows);
    // A mutable copy, because jbg85_dec_in takes a non-const data pointer.
    std::vector<unsigned char> data(bie.begin(), bie.end());
    size_t offset = 0;
    int result = JBG_EAGAIN;
    // Feeds the remaining bytes for as long as the decoder answers JBG_EAGAIN, meaning it wants
    // more input. Any other code, including JBG_EOK at the image's end, stops the loop.
    while (offset < data.size() && result == JBG_EAGAIN) {
        size_t used = 0;
        result = jbg85_dec_in(&state, data.data() + offset, data.size() - offset, &used);
        offset += used;
    }
    // When the input ran out while the decoder still asked for more, jbg85_dec_end lets it close
    // the image with what it has.
    if (result == JBG_EAGAIN) result = jbg85_dec_end(&state);
    // Needing offset == size as well means trailing bytes after a complete image make the band
    // fail.
    image.ok = result == JBG_EOK && offset == data.size();
    // Width and height are read even on failure, so a test can report them either way.
    image.width = jbg85_dec_getwidth(&state);
    image.height = jbg85_dec_getheight(&state);
    return image;
}

// One command of a stream: its header bytes and its payload.
struct Command {
    // header holds the command's fixed bytes, including its length fields; payload holds the bytes
    // those fields count.
    std::string header, payload;
};

// Splits a stream of one form into its commands; fails the test on a malformed stream.
std::vector<Command> Split(const std::string& s, int kind) {
    // Walks the stream one command at a time. The layout and the payload length depend on the
    // form.
    std::vector<Command> out;
    size_t at = 0;
    while (at < s.size()) {
        size_t headerLength = 0, payloadLength = 0;
        if (kind == WyRasterKindStandard) {
            // Standard band: 8-byte header. The payload is the row-byte field at +4 times the
            // row-count field at +6; for example, 30 00 18 00 gives 48 × 24 = 1152.
            headerLength = 8;
            if (at + 8 > s.size()) break;
            payloadLength = Get16(s, at + 4) * Get16(s, at + 6);
        } else if (kind == WyRasterKindCompress1) {
            // Run-length line: 5-byte header whose field at +3 counts the payload bytes directly.
            headerLength = 5;
            if (at + 5 > s.size()) break;
            payloadLength = Get16(s, at + 3);
        } else {
            // JBIG band: the length at +3 also counts the 2-byte width and 1-byte height later in
            // the header, hence the minus 3. A field below 3 wraps to a huge length, which the
            // bound check below turns into a stop.
            headerLength = 8;
            if (at + 8 > s.size()) break;
            payloadLength = Get16(s, at + 3) - 3;
        }
        // A command that runs past the end stops the walk, leaving at short of the size for the
        // check below.
        if (at + headerLength + payloadLength > s.size()) break;
        out.push_back({s.substr(at, headerLength), s.substr(at + headerLength, payloadLength)});
        at += headerLength + payloadLength;
    }
    // Also fails on a trailing fragment too short to hold a header.
    EXPECT_EQ(at, s.size()) << "the stream ends inside a command";
    return out;
}

// The first byte k is the number of bytes of (value, count) pairs that follow; k == 0 means the
// rest is the line uncoded. For example, 02 00 30 expands to 48 bytes of 00.
std::string ExpandRle(const std::string& payload) {
    const unsigned k = static_cast<unsigned char>(payload[0]);
    if (k == 0) return payload.substr(1);
    std::string line;
    for (unsigned i = 0; i < k; i += 2)
        line.append(static_cast<unsigned char>(payload[2 + i]), payload[1 + i]);
    return line;
}

// The raster a stream carries, read back the way a printer would.
std::string RasterOf(const std::string& stream, int kind) {
    std::string raster;
    for (const Command& c : Split(stream, kind)) {
        if (kind == WyRasterKindStandard) {
            // Standard bands carry their rows as is.
            raster += c.payload;
        } else if (kind == WyRasterKindCompress1) {
            raster += ExpandRle(c.payload);
        } else {
            // Every JBIG band is a standalone image, so each is decoded on its own.
            JbigImage image = DecodeJbig(c.payload);
            EXPECT_TRUE(image.ok);
            raster += image.rows;
        }
    }
    return raster;
}

}  // namespace

TEST(WyRasterTest, StandardFormSendsBandsOf24Rows) {
    // 48 bytes per row is 384 dots; 100 rows make four full 24-row bands plus one band of 4 rows.
    const std::string raster = RandomRaster(48, 100, 1);
    FilePrinter printer;
    ASSERT_EQ(WyPos_PrintImage(printer.Handle(), U(raster), 0, 384, 100, 48, WyPixelFormatMonoMsb,
                               WyBinarizationDithering, WyRasterKindStandard),
              1);
    const std::string out = printer.Output();
    // 5 headers of 8 bytes plus 100 × 48 raster bytes gives 40 + 4800 = 4840.
    ASSERT_EQ(out.size(), 4840u);
    std::vector<Command> bands = Split(out, WyRasterKindStandard);
    ASSERT_EQ(bands.size(), 5u);
    const int heights[] = {24, 24, 24, 24, 4};
    for (size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Hex(bands[i].header),
                  Hex(wytest::Bytes({0x1D, 0x76, 0x30, 0x00, 0x30, 0x00, heights[i], 0x00})));
        // Band i carries rows 24i onward, heights[i] rows of 48 bytes each.
        EXPECT_EQ(bands[i].payload, raster.substr(i * 24 * 48, heights[i] * 48));
    }
    // The last header sits 8 + 4 × 48 = 200 bytes before the end, ahead of the 4-row band.
    EXPECT_EQ(Hex(out.substr(4840 - 8 - 4 * 48, 8)), "1D 76 30 00 30 00 04 00");
}

namespace {

using Runs = std::vector<std::pair<int, int>>;  // (byte value, count)

// Expands runs back into a line; for example, {{0x00, 2}, {0xFF, 1}} gives 00 00 FF.
std::string LineOf(const Runs& runs) {
    std::string line;
    for (auto [value, count] : runs) line.append(count, static_cast<char>(value));
    return line;
}

// count runs of length `each` alternating 00 and FF, the last one stretched to fill length.
Runs Alternating(int count, int each, int length) {
    // Even-indexed runs are 00 and odd-indexed runs are FF. For Alternating(23, 2, 48), 22 runs of
    // 2 take 44 bytes and the last 00 run gets 4.
    Runs runs;
    for (int i = 0; i < count; ++i) runs.push_back({i % 2 ? 0xFF : 0x00, each});
    runs.back().second = length - each * (count - 1);
    return runs;
}

std::string Coded(const Runs& runs) {
    // The count byte is twice the run count. The test builds this only for at most 127 runs with
    // counts up to 255, the ranges a byte holds.
    std::string p(1, static_cast<char>(runs.size() * 2));
    for (auto [value, count] : runs) {
        p.push_back(static_cast<char>(value));
        p.push_back(static_cast<char>(count));
    }
    return p;
}

// A leading 0 marks the line as sent uncoded.
std::string Raw(const std::string& line) { return std::string(1, '\0') + line; }

}  // namespace

// The coded form is chosen only when strictly shorter than the raw form, whose size is 1 + line
// bytes. The 23-run line codes to 47 < 49 bytes, but the 24-run line codes to 49, not shorter, so
// it goes raw. Alternating bytes would need 97. A 256 run or 128 runs cannot be counted in a byte.
// One byte codes to 3 > 2, and empty is just the 00 marker.
TEST(WyRasterTest, RunLengthLinesAreCodedOnlyWhenShorterAndExpressible) {
    const Runs white48 = {{0x00, 48}};
    const Runs runs23 = Alternating(23, 2, 48);
    const Runs runs24 = Alternating(24, 2, 48);
    const Runs longRun = {{0x00, 255}, {0xFF, 45}};
    const Runs tooLongRun = {{0x00, 256}, {0xFF, 44}};
    const Runs runs127 = Alternating(127, 2, 300);
    const Runs runs128 = Alternating(128, 2, 300);
    std::string alternatingBytes;
    for (int i = 0; i < 48; ++i) alternatingBytes.push_back(i % 2 ? '\xFF' : '\0');
    struct Case {
        const char* name;
        std::string line;
        std::string payload;
    } cases[] = {
        {"all white", LineOf(white48), wytest::Bytes({0x02, 0x00, 0x30})},
        {"alternating bytes", alternatingBytes, Raw(alternatingBytes)},
        {"23 runs", LineOf(runs23), Coded(runs23)},
        {"24 runs", LineOf(runs24), Raw(LineOf(runs24))},
        {"a run of 255", LineOf(longRun), Coded(longRun)},
        {"a run of 256", LineOf(tooLongRun), Raw(LineOf(tooLongRun))},
        {"127 runs in a wide line", LineOf(runs127), Coded(runs127)},
        {"128 runs in a wide line", LineOf(runs128), Raw(LineOf(runs128))},
        {"one byte", "\x7E", Raw("\x7E")},
        {"empty", "", Raw("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized for the raw form, the largest any line takes. The EE fill makes bytes the encoder
        // left unwritten inside the reported length show up in the comparison.
        std::vector<unsigned char> out(c.line.size() + 1, 0xEE);
        int length = -1, measured = -1;
        // A null output only measures. The measured length must match what the writing call below
        // produces.
        WyRaster_RleLine(U(c.line), static_cast<unsigned>(c.line.size()), nullptr, &measured);
        WyRaster_RleLine(U(c.line), static_cast<unsigned>(c.line.size()), out.data(), &length);
        EXPECT_EQ(measured, static_cast<int>(c.payload.size()));
        ASSERT_EQ(length, static_cast<int>(c.payload.size()));
        EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(out.data()), length)), Hex(c.payload));
    }
}

TEST(WyRasterTest, RunLengthFormSendsOneCommandPerLine) {
    std::string alternating;
    for (int i = 0; i < 48; ++i) alternating.push_back(i % 2 ? '\xFF' : '\0');
    // Three 48-byte lines: white, alternating bytes and 23 runs.
    const std::string raster = std::string(48, '\0') + alternating + LineOf(Alternating(23, 2, 48));
    FilePrinter printer;
    ASSERT_EQ(WyPos_PrintImage(printer.Handle(), U(raster), 0, 384, 3, 48, WyPixelFormatMonoMsb,
                               WyBinarizationDithering, WyRasterKindCompress1),
              1);
    const std::string out = printer.Output();
    // Each line is 1F 28 50 with a 16-bit payload length: 3 for the coded white line, 0x31 = 49
    // for the raw 48-byte line with its marker, and 0x2F = 47 for the 23 runs.
    const std::string expected = wytest::Bytes({0x1F, 0x28, 0x50, 0x03, 0x00, 0x02, 0x00, 0x30}) +
                                 wytest::Bytes({0x1F, 0x28, 0x50, 0x31, 0x00, 0x00}) + alternating +
                                 wytest::Bytes({0x1F, 0x28, 0x50, 0x2F, 0x00}) +
                                 Coded(Alternating(23, 2, 48));
    EXPECT_EQ(Hex(out), Hex(expected));
}

// A 1-bit image with a stride over 255 makes lines whose single runs are too long to count.
TEST(WyRasterTest, RunLengthFormSendsUncountableLinesRaw) {
    // Two 300-byte rows of 2400 white dots. The single run of 300 exceeds a byte's 255, so each
    // line goes raw.
    const std::string raster(300 * 2, '\0');
    FilePrinter printer;
    ASSERT_EQ(WyPos_PrintImage(printer.Handle(), U(raster), 0, 2400, 2, 300, WyPixelFormatMonoMsb,
                               WyBinarizationDithering, WyRasterKindCompress1),
              1);
    // Length 301 = 0x012D, the 00 marker plus 300 bytes, little-endian.
    const std::string line = wytest::Bytes({0x1F, 0x28, 0x50, 0x2D, 0x01, 0x00}) + std::string(300, '\0');
    EXPECT_EQ(Hex(printer.Output()), Hex(line + line));
}

TEST(WyRasterTest, JbigFormCodesEveryBandAsItsOwnImage) {
    // 30 rows make one band of 24 and one of 6.
    const std::string raster = RandomRaster(48, 30, 7);
    int size = 0;
    WyMallocBuffer stream(WyRaster_BuildCompressCmd2(48, 30, U(raster), 24, &size));
    ASSERT_TRUE(stream);
    const std::string out(reinterpret_cast<const char*>(stream.get()), size);
    std::vector<Command> bands = Split(out, WyRasterKindCompress2);
    ASSERT_EQ(bands.size(), 2u);
    const int heights[] = {24, 6};
    for (size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(i);
        const Command& band = bands[i];
        EXPECT_EQ(Hex(band.header.substr(0, 3)), "1F 28 4A");
        // The length field counts the image bytes plus 3, the width and height that follow it.
        EXPECT_EQ(Get16(band.header, 3), band.payload.size() + 3);
        // The width field is in dots: 48 bytes × 8 = 384.
        EXPECT_EQ(Get16(band.header, 5), 384u);
        EXPECT_EQ(static_cast<unsigned char>(band.header[7]), heights[i]);
        // The image header: one plane at resolution 0, its size, one stripe of 128 lines,
        // adaptive template window 127, no option flags.
        ASSERT_GE(band.payload.size(), 20u);
        EXPECT_EQ(Hex(band.payload.substr(0, 4)), "00 00 01 00");
        EXPECT_EQ(Get32BE(band.payload, 4), 384u);
        EXPECT_EQ(Get32BE(band.payload, 8), static_cast<unsigned long>(heights[i]));
        EXPECT_EQ(Get32BE(band.payload, 12), 128u);
        EXPECT_EQ(Hex(band.payload.substr(16, 4)), "7F 00 00 00");
        // Decoded with no context from the other band, so each band must code from white rows
        // above it.
        JbigImage image = DecodeJbig(band.payload);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, 384u);
        EXPECT_EQ(image.height, static_cast<unsigned long>(heights[i]));
        EXPECT_EQ(image.rows, raster.substr(i * 24 * 48, heights[i] * 48));
    }
}

// Each form, read back as a printer would, carries exactly the raster that went in.
TEST(WyRasterTest, EveryFormCarriesThePhotoRaster) {
    // 576 dots make 72 bytes per row, passed as the stride below.
    const std::string raster = PhotoRaster(576, 100);
    for (int kind : {WyRasterKindStandard, WyRasterKindCompress1, WyRasterKindCompress2}) {
        SCOPED_TRACE(kind);
        FilePrinter printer;
        ASSERT_EQ(WyPos_PrintImage(printer.Handle(), U(raster), 0, 576, 100, 72,
                                   WyPixelFormatMonoMsb, WyBinarizationDithering, kind),
                  1);
        // The same raster must come back from all three forms, including the lossy-looking
        // run-length and JBIG paths.
        EXPECT_TRUE(RasterOf(printer.Output(), kind) == raster);
    }
}

// Whatever the input holds right of the width never reaches the printer.
TEST(WyRasterTest, PaddingBitsAreClearedInEveryForm) {
    // LSB-first input is only bit-reversed by the conversion; the set padding bits must be
    // cleared before any form is built.
    const std::string lsb(2 * 5, '\xFF');
    // Ten dots in two bytes per row: the first byte is all set, and in the second only the top two
    // bits are dots. 0xC0 keeps dots 8 and 9 and clears the six padding bits.
    std::string expected;
    for (int y = 0; y < 5; ++y) expected += wytest::Bytes({0xFF, 0xC0});
    for (int kind : {WyRasterKindStandard, WyRasterKindCompress1, WyRasterKindCompress2}) {
        SCOPED_TRACE(kind);
        FilePrinter printer;
        ASSERT_EQ(WyPos_PrintImage(printer.Handle(), U(lsb), 0, 10, 5, 2, WyPixelFormatMonoLsb,
                                   WyBinarizationDithering, kind),
                  1);
        EXPECT_EQ(Hex(RasterOf(printer.Output(), kind)), Hex(expected));
    }
}

TEST(WyRasterTest, UnknownCodesAndEmptyJbigImagesSendNothing) {
    const std::vector<unsigned char> gray(16 * 4, 0x40);
    struct Case {
        const char* name;
        const unsigned char* pixels;
        int height, format, binarization, kind;
    } cases[] = {
        {"raster kind 3", gray.data(), 4, WyPixelFormatGray8, 0, 3},
        {"raster kind -1", gray.data(), 4, WyPixelFormatGray8, 0, -1},
        {"pixel format 10", gray.data(), 4, 10, 0, 0},
        {"binarization 2", gray.data(), 4, WyPixelFormatGray8, 2, 0},
        {"null pixels", nullptr, 4, WyPixelFormatGray8, 0, 0},
        {"JBIG without rows", gray.data(), 0, WyPixelFormatGray8, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePrinter printer;
        EXPECT_EQ(WyPos_PrintImage(printer.Handle(), c.pixels, 0, 16, c.height, 16, c.format,
                                   c.binarization, c.kind),
                  0);
        EXPECT_EQ(printer.Output(), "");
    }
    // A null handle is refused too.
    EXPECT_EQ(WyPos_PrintImage(nullptr, gray.data(), 0, 16, 4, 16, WyPixelFormatGray8, 0, 0), 0);
}

// Row bytes, widths and lengths that do not fit their 16-bit fields are refused, never
// sent wrapped.
TEST(WyRasterTest, FieldLimitsOfEachForm) {
    // One row of the largest row size tried.
    const std::vector<unsigned char> zeros(65536, 0);
    struct Case {
        const char* name;
        int kind, rowBytes;
        bool builds;
    } cases[] = {
        {"standard 65535 bytes", WyRasterKindStandard, 65535, true},
        {"standard 65536 bytes", WyRasterKindStandard, 65536, false},
        {"run-length 65534 bytes", WyRasterKindCompress1, 65534, true},
        {"run-length 65535 bytes", WyRasterKindCompress1, 65535, false},
        {"JBIG 8191 bytes", WyRasterKindCompress2, 8191, true},
        {"JBIG 8192 bytes", WyRasterKindCompress2, 8192, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sentinel: a refused build must leave the size untouched.
        int size = -7;
        WyMallocBuffer stream(
            c.kind == WyRasterKindStandard ? WyRaster_BuildStandardCmd(c.rowBytes, 1, zeros.data(), 24, &size)
            : c.kind == WyRasterKindCompress1 ? WyRaster_BuildCompressCmd1(c.rowBytes, 1, zeros.data(), &size)
                                              : WyRaster_BuildCompressCmd2(c.rowBytes, 1, zeros.data(), 24, &size));
        EXPECT_EQ(static_cast<bool>(stream), c.builds);
        if (!c.builds) {
            EXPECT_EQ(size, -7);
        }
    }
    FilePrinter printer;
    // Only 8 dots wide, but a 1-bit picture goes out with rows of its stride, and 65536 bytes
    // overflows the standard row field.
    EXPECT_EQ(WyPos_PrintImage(printer.Handle(), zeros.data(), 0, 8, 1, 65536, WyPixelFormatMonoMsb,
                               0, WyRasterKindStandard),
              0);
    EXPECT_EQ(printer.Output(), "");
}

// Pixels that nothing may read: any read of them ends the test program.
class UnreadablePixels {
public:
    // Maps an anonymous region with no access rights, so any touch of it raises a fault that ends
    // the process.
    explicit UnreadablePixels(size_t length)
        : length(length), memory(::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
    ~UnreadablePixels() {
        // Unmaps only a mapping that succeeded.
        if (memory != MAP_FAILED) ::munmap(memory, length);
    }
    // Not copyable, so the region is unmapped exactly once.
    UnreadablePixels(const UnreadablePixels&) = delete;
    UnreadablePixels& operator=(const UnreadablePixels&) = delete;
    // Callers must check this before handing out Data().
    bool Ok() const { return memory != MAP_FAILED; }
    const unsigned char* Data() const { return static_cast<const unsigned char*>(memory); }

private:
    size_t length;
    void* memory;
};

// Each form's widest white picture goes out whole; one byte of dots more is refused (0,
// nothing sent) from its size alone, before a pixel of it is read. A 1-bit picture goes
// out with rows of its stride, so its stride is what counts.
TEST(WyRasterTest, EachFormCarriesItsWidestPictureAndRefusesAWiderOneUnread) {
    struct Case {
        const char* name;
        int kind, widest, widestInHeader;
    } cases[] = {
        {"standard", WyRasterKindStandard, 524280, WyRasterMaxWidthStandard},
        {"run-length", WyRasterKindCompress1, 524272, WyRasterMaxWidthCompress1},
        {"JBIG", WyRasterKindCompress2, 65528, WyRasterMaxWidthCompress2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library's published limits must equal the derived numbers.
        EXPECT_EQ(c.widestInHeader, c.widest);
        // Gray 0xFF pixels are white and binarize to clear bits, so the expected raster is widest
        // / 8 zero bytes.
        const std::vector<unsigned char> white(static_cast<size_t>(c.widest), 0xFF);
        FilePrinter widest;
        EXPECT_EQ(WyPos_PrintImage(widest.Handle(), white.data(), static_cast<int>(white.size()), c.widest, 1,
                                   c.widest, WyPixelFormatGray8, WyBinarizationDithering, c.kind),
                  1);
        EXPECT_EQ(RasterOf(widest.Output(), c.kind), std::string(static_cast<size_t>(c.widest / 8), '\0'));

        // One more byte of dots than the form allows.
        const int wider = c.widest + 8;
        UnreadablePixels pixels(static_cast<size_t>(wider));
        ASSERT_TRUE(pixels.Ok());
        FilePrinter refused;
        // Reaching the pixels would fault, so returning 0 here shows the size check runs before
        // any read.
        EXPECT_EQ(WyPos_PrintImage(refused.Handle(), pixels.Data(), wider, wider, 1, wider, WyPixelFormatGray8,
                                   WyBinarizationDithering, c.kind),
                  0);
        EXPECT_EQ(refused.Output(), "");
        // For the standard form this is 65536, one byte over the row field, although the 8-dot
        // width alone would fit.
        const int stride = c.widest / 8 + 1;
        EXPECT_EQ(WyPos_PrintImage(refused.Handle(), pixels.Data(), stride, 8, 1, stride, WyPixelFormatMonoMsb, 0,
                                   c.kind),
                  0);
        EXPECT_EQ(refused.Output(), "");
    }
}

// Bands of a raster whose row count lies within one band of the int range: the band
// count must step to the last row, not past it.
TEST(WyRasterTest, BandsReachTheLastRowOfTheTallestRaster) {
    const unsigned char none = 0;
    int size = 0;
    // Zero row bytes make every band a bare header. INT_MAX rows in bands of 65535 give 32768 full
    // bands plus one band of 32767 rows.
    WyMallocBuffer stream(WyRaster_BuildStandardCmd(0, INT_MAX, &none, 0xFFFF, &size));
    ASSERT_TRUE(stream);
    // INT_MAX / 65535 = 32768 with 32767 rows left over, hence the extra band: 32769 headers of 8
    // bytes.
    const int bands = INT_MAX / 0xFFFF + 1;
    ASSERT_EQ(size, 8 * bands);
    const std::string out(reinterpret_cast<const char*>(stream.get()), size);
    EXPECT_EQ(Hex(out.substr(0, 8)), "1D 76 30 00 00 00 FF FF");
    // The last band's height 32767 is 0x7FFF, little-endian.
    EXPECT_EQ(Hex(out.substr(out.size() - 8)), "1D 76 30 00 00 00 FF 7F");
}

TEST(WyRasterTest, StreamGoesOutInOneWriteAndAShortWriteFails) {
    ScriptedIO port;
    // The handle's I/O is the scripted port, captured by reference, so the port must outlive the
    // handle.
    void* h = WyOpenHandle([&](WyPrinterHandle&) -> WyIO* { return &port; });
    ASSERT_NE(h, nullptr);
    const std::string raster = RandomRaster(48, 50, 3);
    EXPECT_EQ(WyPos_PrintImage(h, U(raster), 0, 384, 50, 48, WyPixelFormatMonoMsb, 0,
                               WyRasterKindStandard),
              1);
    ASSERT_EQ(port.writes.size(), 1u);
    // 50 rows make bands of 24, 24 and 2: 2400 raster bytes plus 3 headers.
    EXPECT_EQ(port.writes[0].size(), 48u * 50 + 3 * 8);
    // The next write reports only 100 bytes taken, fewer than the run-length stream holds.
    port.writeResults = {100};
    EXPECT_EQ(WyPos_PrintImage(h, U(raster), 0, 384, 50, 48, WyPixelFormatMonoMsb, 0,
                               WyRasterKindCompress1),
              0);
    EXPECT_EQ(port.writes.size(), 2u) << "a short write is not retried";
    WyPort_Close(h);
}

namespace {

// Encoder output callback: appends each coded chunk to the string passed as the last argument.
void AppendCoded(unsigned char* start, size_t length, void* out) {
    static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(start), length);
}

// The JBIG form built by calling JBIG-KIT's encoder directly: each band its own image
// with the same options, the rows above its first rows white, behind the 8-byte header.
std::string EncoderStream(const std::string& raster, int rowBytes, int rows) {
    std::string stream;
    const std::string white(rowBytes, '\0');
    for (int row = 0; row < rows; row += 24) {
        const int n = std::min(24, rows - row);
        std::string coded;
        jbg85_enc_state state;
        // Width in dots and the band's own row count, so every band is a complete image.
        jbg85_enc_init(&state, rowBytes * 8UL, n, AppendCoded, &coded);
        // No option flags, 128 lines per stripe and adaptive template window 127, matching the
        // image header checked above.
        jbg85_enc_options(&state, 0, 128, 127);
        std::vector<unsigned char> band(raster.begin() + row * rowBytes, raster.begin() + (row + n) * rowBytes);
        // A white line stands in for the rows above the first two rows of a band, so no band
        // depends on the one before it.
        std::vector<unsigned char> above(white.begin(), white.end());
        for (int i = 0; i < n; ++i) {
            unsigned char* line = band.data() + i * rowBytes;
            // Each line is coded with the previous line and the one before that as context, taken
            // from the band once they exist.
            jbg85_enc_lineout(&state, line, i >= 1 ? line - rowBytes : above.data(),
                              i >= 2 ? line - 2 * rowBytes : above.data());
        }
        // Header as the library writes it: the length counts the image plus 3, then the width in
        // dots little-endian and the height in one byte.
        const unsigned length = static_cast<unsigned>(coded.size()) + 3;
        stream += wytest::Bytes({0x1F, 0x28, 0x4A, static_cast<int>(length & 0xFF),
                                 static_cast<int>(length >> 8), (rowBytes * 8) & 0xFF,
                                 (rowBytes * 8) >> 8, n});
        stream += coded;
    }
    return stream;
}

}  // namespace

// Byte for byte what the encoder itself makes of each band, for rasters of one row and one
// byte up to the widest band the width field holds; the photo's stream is pinned as well.
TEST(WyRasterTest, JbigFormIsTheEncodersOwnOutputForEachBand) {
    struct Case {
        const char* name;
        std::string raster;
        int rowBytes, rows;
    } cases[] = {
        {"one dot", std::string(1, '\x80'), 1, 1},
        {"random 48 x 30", RandomRaster(48, 30, 7), 48, 30},
        {"white 72 x 49", std::string(72 * 49, '\0'), 72, 49},
        {"black 72 x 24", std::string(72 * 24, '\xFF'), 72, 24},
        {"photo 576 x 300", PhotoRaster(576, 300), 72, 300},
        {"random 8191 x 3", RandomRaster(8191, 3, 11), 8191, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int size = 0;
        WyMallocBuffer stream(WyRaster_BuildCompressCmd2(c.rowBytes, c.rows, U(c.raster), 24, &size));
        ASSERT_TRUE(stream);
        const std::string out(reinterpret_cast<const char*>(stream.get()), size);
        // Byte-for-byte equality with the encoder's own banded stream.
        EXPECT_TRUE(out == EncoderStream(c.raster, c.rowBytes, c.rows));
    }
    int size = 0;
    const std::string photo = PhotoRaster(576, 300);
    WyMallocBuffer stream(WyRaster_BuildCompressCmd2(72, 300, U(photo), 24, &size));
    ASSERT_TRUE(stream);
    // Pins the exact bytes of the 300-row photo stream as a wytest::Digest value. A change in
    // banding, options or header bytes changes it.
    EXPECT_EQ(Digest(std::string(reinterpret_cast<const char*>(stream.get()), size)),
              2117847613600876807ull);
}
