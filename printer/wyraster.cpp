#include "wyraster.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "wyprinter.h"

extern "C" {
#include <jbig85.h>
}

namespace {

constexpr int kMax16 = 0xFFFF;

void Put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

unsigned char* Allocate(std::int64_t n) {
    return static_cast<unsigned char*>(std::malloc(n > 0 ? static_cast<std::size_t>(n) : 1));
}

const unsigned char* Row(const unsigned char* bits, int rowBytes, int row) {
    return bits + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes);
}

// The coder's callback type differs from the sink's typed signature; this bridges them.
void SinkThunk(unsigned char* start, std::size_t length, void* context) {
    WyRaster_JbigSink(start, length, static_cast<WyRaster_JbigSinkContext*>(context));
}

}  // namespace

int WyRaster_MaxRowBytes(int kind) {
    switch (kind) {
    case WyRasterKindStandard: return WyRasterMaxWidthStandard / 8;
    case WyRasterKindCompress1: return WyRasterMaxWidthCompress1 / 8;
    case WyRasterKindCompress2: return WyRasterMaxWidthCompress2 / 8;
    default: return -1;
    }
}

unsigned char* WyRaster_BuildStandardCmd(int rowBytes, int rows, const unsigned char* bits,
                                         int bandRows, int* size) {
    if (!bits || rowBytes < 0 || rowBytes > WyRaster_MaxRowBytes(WyRasterKindStandard) || rows < 0 ||
        bandRows < 1 || bandRows > kMax16)
        return nullptr;
    const std::int64_t bands = (static_cast<std::int64_t>(rows) + bandRows - 1) / bandRows;
    const std::int64_t total = static_cast<std::int64_t>(rowBytes) * rows + 8 * bands;
    if (total > INT_MAX) return nullptr;
    if (size) *size = static_cast<int>(total);
    unsigned char* out = Allocate(total);
    if (!out) return nullptr;
    unsigned char* p = out;
    // Stepping by the band's own height never passes rows, so the count cannot overflow.
    for (int row = 0, n = 0; row < rows; row += n) {
        n = rows - row < bandRows ? rows - row : bandRows;
        p[0] = 0x1D;
        p[1] = 0x76;
        p[2] = 0x30;
        p[3] = 0x00;
        Put16(p + 4, static_cast<unsigned>(rowBytes));
        Put16(p + 6, static_cast<unsigned>(n));
        p += 8;
        const std::size_t bytes = static_cast<std::size_t>(rowBytes) * n;
        if (bytes) std::memcpy(p, Row(bits, rowBytes, row), bytes);
        p += bytes;
    }
    return out;
}

void WyRaster_RleLine(const unsigned char* line, unsigned length, unsigned char* out,
                      int* outLength) {
    // The pairs are written as the runs are found; they stay shorter than the line, so
    // they fit in the room the raw form needs. A line that turns out not to be worth
    // coding, or whose counts would not fit their bytes, is then written raw over them.
    unsigned k = 0;
    bool coded = length > 0;
    for (unsigned i = 0; coded && i < length;) {
        unsigned j = i + 1;
        while (j < length && line[j] == line[i]) ++j;
        const unsigned count = j - i;
        k += 2;
        if (count > 255 || k >= length || k > 255) {
            coded = false;
            break;
        }
        if (out) {
            out[k - 1] = line[i];
            out[k] = static_cast<unsigned char>(count);
        }
        i = j;
    }
    if (coded) {
        if (out) out[0] = static_cast<unsigned char>(k);
        if (outLength) *outLength = static_cast<int>(k + 1);
        return;
    }
    if (out) {
        out[0] = 0x00;
        if (length) std::memcpy(out + 1, line, length);
    }
    if (outLength) *outLength = static_cast<int>(length + 1);
}

unsigned char* WyRaster_BuildCompressCmd1(int rowBytes, int rows, const unsigned char* bits,
                                          int* size) {
    if (!bits || rowBytes < 0 || rowBytes > WyRaster_MaxRowBytes(WyRasterKindCompress1) || rows < 0)
        return nullptr;
    std::int64_t total = 0;
    for (int row = 0; row < rows; ++row) {
        int n = 0;
        WyRaster_RleLine(Row(bits, rowBytes, row), static_cast<unsigned>(rowBytes), nullptr, &n);
        total += 5 + n;
        if (total > INT_MAX) return nullptr;
    }
    if (size) *size = static_cast<int>(total);
    unsigned char* out = Allocate(total);
    if (!out) return nullptr;
    unsigned char* p = out;
    for (int row = 0; row < rows; ++row) {
        int n = 0;
        WyRaster_RleLine(Row(bits, rowBytes, row), static_cast<unsigned>(rowBytes), p + 5, &n);
        p[0] = 0x1F;
        p[1] = 0x28;
        p[2] = 0x50;
        Put16(p + 3, static_cast<unsigned>(n));
        p += 5 + n;
    }
    return out;
}

void WyRaster_JbigSink(const unsigned char* data, std::size_t length,
                       WyRaster_JbigSinkContext* context) {
    if (length > static_cast<std::size_t>(UINT_MAX - context->total))
        context->total = UINT_MAX;
    else
        context->total += static_cast<unsigned>(length);
    if (context->buffer &&
        static_cast<std::size_t>(context->used) + length <= context->capacity) {
        std::memcpy(context->buffer + context->used, data, length);
        context->used += static_cast<unsigned>(length);
    }
}

namespace {

// Codes rows rows as one T.85 image, handing the coded bytes to sink. white is a row of
// rowBytes zero bytes: what the coder sees above the image's first rows, never the rows of
// a band before this one.
void EncodeBand(int rowBytes, int widthDots, int rows, const unsigned char* bits,
                const unsigned char* white, void (*sink)(unsigned char*, std::size_t, void*),
                void* context) {
    jbg85_enc_state state;
    jbg85_enc_init(&state, static_cast<unsigned long>(widthDots), static_cast<unsigned long>(rows),
                   sink, context);
    // No option flags (no typical prediction, no variable length, three-line template),
    // one stripe of 128 lines, adaptive template window 127.
    jbg85_enc_options(&state, 0, 128, 127);
    unsigned char* above = const_cast<unsigned char*>(white);
    for (int row = 0; row < rows; ++row) {
        unsigned char* line = const_cast<unsigned char*>(Row(bits, rowBytes, row));
        unsigned char* prev = row >= 1 ? line - rowBytes : above;
        unsigned char* prevprev = row >= 2 ? line - 2 * rowBytes : above;
        jbg85_enc_lineout(&state, line, prev, prevprev);
    }
}

// The JBIG stream as it is coded: it doubles when full, so every band is coded once.
struct GrowingStream {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    bool failed = false;

    ~GrowingStream() { std::free(data); }

    bool Reserve(std::size_t more) {
        if (failed) return false;
        if (more <= capacity - size) return true;
        // A stream the size field cannot report is as useless as one that got no memory.
        std::size_t grown = capacity ? capacity : 256;
        while (grown - size < more && grown <= static_cast<std::size_t>(INT_MAX)) grown *= 2;
        void* p = grown - size < more ? nullptr : std::realloc(data, grown);
        if (!p) {
            failed = true;
            return false;
        }
        data = static_cast<unsigned char*>(p);
        capacity = grown;
        return true;
    }

    void Append(const unsigned char* bytes, std::size_t length) {
        if (!Reserve(length)) return;
        std::memcpy(data + size, bytes, length);
        size += length;
    }

    unsigned char* Release() {
        unsigned char* p = data;
        data = nullptr;
        return p;
    }
};

void AppendToStream(unsigned char* start, std::size_t length, void* stream) {
    static_cast<GrowingStream*>(stream)->Append(start, length);
}

}  // namespace

bool WyRaster_EncodeJbigBand(int rowBytes, int widthDots, int rows, const unsigned char* bits,
                             unsigned char* out, unsigned capacity, unsigned* total) {
    if (total) *total = 0;
    if (!bits || rowBytes < 1 || widthDots < 1 ||
        widthDots > static_cast<std::int64_t>(rowBytes) * 8 || rows < 1)
        return false;
    unsigned char* white = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(rowBytes), 1));
    if (!white) return false;
    WyRaster_JbigSinkContext context{out, out ? capacity : 0u, 0u, 0u};
    EncodeBand(rowBytes, widthDots, rows, bits, white, SinkThunk, &context);
    std::free(white);
    if (total) *total = context.total;
    return context.total != UINT_MAX && context.used == context.total;
}

unsigned char* WyRaster_BuildCompressCmd2(int rowBytes, int rows, const unsigned char* bits,
                                          int bandRows, int* size) {
    // The band height field is one byte.
    if (!bits || rowBytes < 1 || rowBytes > WyRaster_MaxRowBytes(WyRasterKindCompress2) || rows < 1 ||
        bandRows < 1 || bandRows > 255)
        return nullptr;
    const int widthDots = rowBytes * 8;
    std::unique_ptr<unsigned char, void (*)(void*)> white(
        static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(rowBytes), 1)), std::free);
    if (!white) return nullptr;
    GrowingStream stream;
    // Coded dithered pictures take about a fifth of their raster; the stream doubles from
    // there when a picture needs more.
    if (!stream.Reserve(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rows) / 4 + 64))
        return nullptr;
    for (int row = 0, n = 0; row < rows; row += n) {
        n = rows - row < bandRows ? rows - row : bandRows;
        if (!stream.Reserve(8)) return nullptr;
        const std::size_t header = stream.size;
        stream.size += 8;
        EncodeBand(rowBytes, widthDots, n, Row(bits, rowBytes, row), white.get(), AppendToStream,
                   &stream);
        const std::size_t f = stream.size - header - 8;
        if (stream.failed || f == 0 || f > static_cast<std::size_t>(kMax16 - 3) ||
            stream.size > static_cast<std::size_t>(INT_MAX))
            return nullptr;
        unsigned char* p = stream.data + header;
        p[0] = 0x1F;
        p[1] = 0x28;
        p[2] = 0x4A;
        Put16(p + 3, static_cast<unsigned>(f + 3));
        Put16(p + 5, static_cast<unsigned>(widthDots));
        p[7] = static_cast<unsigned char>(n);
    }
    if (size) *size = static_cast<int>(stream.size);
    return stream.Release();
}
