// Cost of turning an image into printer commands: the conversion to dots with each method,
// each raster form, and the whole print path up to the port (a port that takes every byte).
// Two peers run beside them: a straightforward pixel-by-pixel conversion, and JBIG-KIT's
// encoder called directly on the same bands with the same options.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <jbig85.h>
}

#include "wyimage.h"
#include "wyposprinter.h"
#include "wyprinter.h"
#include "wyraster.h"

namespace {

struct Image {
    int width, height, stride, format;
    std::vector<unsigned char> pixels;
};

// A receipt-like gray page: white with blocks of text-like strokes and a gradient band.
Image GrayPage() {
    Image img{576, 2000, 576, WyPixelFormatGray8, {}};
    img.pixels.assign(static_cast<size_t>(img.stride) * img.height, 255);
    std::mt19937 gen(5);
    for (int y = 0; y < img.height; ++y) {
        unsigned char* row = &img.pixels[static_cast<size_t>(y) * img.stride];
        if (y % 40 < 24)
            for (int x = 16; x < img.width - 16; ++x)
                if ((gen() & 7) < 3) row[x] = 0;
        if (y >= 1200 && y < 1600)
            for (int x = 0; x < img.width; ++x) row[x] = static_cast<unsigned char>(x * 255 / img.width);
    }
    return img;
}

// A photo-like colour picture: smooth colour gradients with noise.
Image Photo() {
    Image img{576, 800, 576 * 3, WyPixelFormatRgb24, {}};
    img.pixels.resize(static_cast<size_t>(img.stride) * img.height);
    std::mt19937 gen(9);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            unsigned char* p = &img.pixels[static_cast<size_t>(y) * img.stride + x * 3];
            const int noise = static_cast<int>(gen() % 32) - 16;
            auto clamp = [](int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); };
            p[0] = clamp(x * 255 / img.width + noise);
            p[1] = clamp(y * 255 / img.height + noise);
            p[2] = clamp((x + y) * 255 / (img.width + img.height) - noise);
        }
    return img;
}

const Image& Pick(int which) {
    static const Image gray = GrayPage();
    static const Image photo = Photo();
    return which == 0 ? gray : photo;
}

void Count(benchmark::State& state, const Image& img) {
    const int64_t pixels = static_cast<int64_t>(img.width) * img.height;
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(img.stride) * img.height);
}

// args: image (0 gray 576 x 2000, 1 photo 576 x 800), binarization
void BM_ToMono(benchmark::State& state) {
    const Image& img = Pick(static_cast<int>(state.range(0)));
    const int binarization = static_cast<int>(state.range(1));
    for (auto _ : state) {
        int size = 0, rowBytes = 0;
        WyMallocBuffer bits(WyImage_ToMono(img.pixels.data(), img.width, img.height, img.stride,
                                           img.format, binarization, &size, &rowBytes));
        benchmark::DoNotOptimize(bits.get());
    }
    Count(state, img);
}
BENCHMARK(BM_ToMono)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"image", "binarization"})
    ->Unit(benchmark::kMillisecond);

// The peer of BM_ToMono on the gray page: one comparison and one bit per pixel.
// args: binarization
void BM_ToMonoScalarPeer(benchmark::State& state) {
    const Image& img = Pick(0);
    const int binarization = static_cast<int>(state.range(0));
    const int rowBytes = (img.width + 7) / 8;
    for (auto _ : state) {
        unsigned char* out = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(rowBytes) * img.height, 1));
        double mean = 0;
        if (binarization == WyBinarizationThresholding) {
            std::uint64_t sum = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) sum += img.pixels[static_cast<size_t>(y) * img.stride + x];
            mean = static_cast<double>(sum) / img.width / img.height;
        }
        for (int y = 0; y < img.height; ++y) {
            const unsigned char* row = &img.pixels[static_cast<size_t>(y) * img.stride];
            unsigned char* dst = out + static_cast<size_t>(y) * rowBytes;
            for (int x = 0; x < img.width; ++x) {
                const unsigned char v = row[x];
                const bool black = binarization == WyBinarizationDithering
                                       ? v <= WyDitherMatrix[y & 15][x & 15]
                                       : v < mean || (v == mean && v < 128);
                if (black) dst[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
            }
        }
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    Count(state, img);
}
BENCHMARK(BM_ToMonoScalarPeer)->Arg(0)->Arg(1)->ArgName("binarization")->Unit(benchmark::kMillisecond);

// args: image, raster form; the raster is the dithered image.
void BM_RasterForm(benchmark::State& state) {
    const Image& img = Pick(static_cast<int>(state.range(0)));
    const int kind = static_cast<int>(state.range(1));
    int size = 0, rowBytes = 0;
    WyMallocBuffer bits(WyImage_ToMono(img.pixels.data(), img.width, img.height, img.stride,
                                       img.format, WyBinarizationDithering, &size, &rowBytes));
    for (auto _ : state) {
        int streamSize = 0;
        WyMallocBuffer stream(
            kind == 0   ? WyRaster_BuildStandardCmd(rowBytes, img.height, bits.get(), 24, &streamSize)
            : kind == 1 ? WyRaster_BuildCompressCmd1(rowBytes, img.height, bits.get(), &streamSize)
                        : WyRaster_BuildCompressCmd2(rowBytes, img.height, bits.get(), 24, &streamSize));
        benchmark::DoNotOptimize(stream.get());
        state.counters["stream_bytes"] = streamSize;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(img.width) * img.height);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_RasterForm)->ArgsProduct({{0, 1}, {0, 1, 2}})->ArgNames({"image", "kind"})
    ->Unit(benchmark::kMillisecond);

struct PeerOutput {
    unsigned char* at;
};

void PeerSink(unsigned char* start, size_t length, void* context) {
    PeerOutput* out = static_cast<PeerOutput*>(context);
    std::memcpy(out->at, start, length);
    out->at += length;
}

// The peer of the JBIG form: JBIG-KIT's encoder on the same bands of 24 rows, each its own
// image with the same options and white above its first rows, into a buffer already large
// enough. args: image
void BM_JbigEncoderPeer(benchmark::State& state) {
    const Image& img = Pick(static_cast<int>(state.range(0)));
    int size = 0, rowBytes = 0;
    WyMallocBuffer bits(WyImage_ToMono(img.pixels.data(), img.width, img.height, img.stride,
                                       img.format, WyBinarizationDithering, &size, &rowBytes));
    std::vector<unsigned char> raster(bits.get(), bits.get() + size);
    std::vector<unsigned char> white(static_cast<size_t>(rowBytes), 0);
    std::vector<unsigned char> coded(static_cast<size_t>(size) * 2 + 1024);
    for (auto _ : state) {
        PeerOutput out{coded.data()};
        for (int row = 0; row < img.height; row += 24) {
            const int n = img.height - row < 24 ? img.height - row : 24;
            out.at += 8;  // room for the command header
            jbg85_enc_state encoder;
            jbg85_enc_init(&encoder, static_cast<unsigned long>(rowBytes) * 8, n, PeerSink, &out);
            jbg85_enc_options(&encoder, 0, 128, 127);
            for (int i = 0; i < n; ++i) {
                unsigned char* line = &raster[static_cast<size_t>(row + i) * rowBytes];
                jbg85_enc_lineout(&encoder, line, i >= 1 ? line - rowBytes : white.data(),
                                  i >= 2 ? line - 2 * rowBytes : white.data());
            }
        }
        benchmark::DoNotOptimize(out.at);
        state.counters["stream_bytes"] = static_cast<double>(out.at - coded.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(img.width) * img.height);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_JbigEncoderPeer)->Arg(0)->Arg(1)->ArgName("image")->Unit(benchmark::kMillisecond);

// A port that takes every byte at once, so the print path costs only its own work.
class SinkIO : public WyIO {
public:
    bool IsOpened() override { return true; }
    bool IsWritable() override { return true; }
    int WriteOnce(const char*, int length, int) override { return length; }
};

// args: image, binarization, raster form: WyPosPrinter::PrintImage end to end.
void BM_PrintImage(benchmark::State& state) {
    const Image& img = Pick(static_cast<int>(state.range(0)));
    SinkIO port;
    WyPosPrinter printer;
    printer.SetIO(&port);
    for (auto _ : state) {
        bool ok = printer.PrintImage(img.pixels.data(), 0, img.width, img.height, img.stride,
                                     img.format, static_cast<int>(state.range(1)),
                                     static_cast<int>(state.range(2)));
        if (!ok) state.SkipWithError("print failed");
    }
    Count(state, img);
}
BENCHMARK(BM_PrintImage)->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2}})
    ->ArgNames({"image", "binarization", "kind"})->Unit(benchmark::kMillisecond);

// args: raster form. A gray picture 8 dots wider than the form carries, 200 rows: the
// refusal comes from its size, so it costs nothing like the conversion of its 100 MB.
void BM_PrintImageTooWide(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int width = WyRaster_MaxRowBytes(kind) * 8 + 8;
    const int height = 200;
    const std::vector<unsigned char> gray(static_cast<size_t>(width) * height, 0x80);
    SinkIO port;
    WyPosPrinter printer;
    printer.SetIO(&port);
    for (auto _ : state) {
        bool ok = printer.PrintImage(gray.data(), 0, width, height, width, WyPixelFormatGray8,
                                     WyBinarizationDithering, kind);
        if (ok) state.SkipWithError("a picture too wide for its form went out");
    }
}
BENCHMARK(BM_PrintImageTooWide)->DenseRange(0, 2)->ArgName("kind")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
