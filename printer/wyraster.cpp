#include "wyraster.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

unsigned char* WyRaster_BuildStandardCmd(int rowBytes, int rows, const unsigned char* bits,
                                         int bandRows, int* size) {
    if (!bits || rowBytes < 0 || rowBytes > kMax16 || rows < 0 || bandRows < 1 ||
        bandRows > kMax16)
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
    // The payload length field holds the raw form, rowBytes + 1.
    if (!bits || rowBytes < 0 || rowBytes > kMax16 - 1 || rows < 0) return nullptr;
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

bool WyRaster_EncodeJbigBand(int rowBytes, int widthDots, int rows, const unsigned char* bits,
                             unsigned char* out, unsigned capacity, unsigned* total) {
    if (total) *total = 0;
    if (!bits || rowBytes < 1 || widthDots < 1 ||
        widthDots > static_cast<std::int64_t>(rowBytes) * 8 || rows < 1)
        return false;
    // The coder looks at the two rows above each row; above the first rows of the image
    // it must see white, never the rows of a band before this one.
    unsigned char* white = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(rowBytes), 1));
    if (!white) return false;
    WyRaster_JbigSinkContext context{out, out ? capacity : 0u, 0u, 0u};
    jbg85_enc_state state;
    jbg85_enc_init(&state, static_cast<unsigned long>(widthDots), static_cast<unsigned long>(rows),
                   SinkThunk, &context);
    // No option flags (no typical prediction, no variable length, three-line template),
    // one stripe of 128 lines, adaptive template window 127.
    jbg85_enc_options(&state, 0, 128, 127);
    for (int row = 0; row < rows; ++row) {
        unsigned char* line = const_cast<unsigned char*>(Row(bits, rowBytes, row));
        unsigned char* prev = row >= 1 ? line - rowBytes : white;
        unsigned char* prevprev = row >= 2 ? line - 2 * rowBytes : white;
        jbg85_enc_lineout(&state, line, prev, prevprev);
    }
    std::free(white);
    if (total) *total = context.total;
    return context.total != UINT_MAX && context.used == context.total;
}

unsigned char* WyRaster_BuildCompressCmd2(int rowBytes, int rows, const unsigned char* bits,
                                          int bandRows, int* size) {
    // The width field holds rowBytes x 8 dots, the band height field one byte.
    if (!bits || rowBytes < 1 || rowBytes > kMax16 / 8 || rows < 1 || bandRows < 1 ||
        bandRows > 255)
        return nullptr;
    const int widthDots = rowBytes * 8;
    std::int64_t sum = 0;
    for (int row = 0, n = 0; row < rows; row += n) {
        n = rows - row < bandRows ? rows - row : bandRows;
        unsigned f = 0;
        WyRaster_EncodeJbigBand(rowBytes, widthDots, n, Row(bits, rowBytes, row), nullptr, 0, &f);
        if (f == 0 || f > static_cast<unsigned>(kMax16 - 3)) return nullptr;
        sum += static_cast<std::int64_t>(f) + 8;
        if (sum > INT_MAX) return nullptr;
    }
    unsigned char* out = Allocate(sum);
    if (!out) return nullptr;
    unsigned char* p = out;
    for (int row = 0, n = 0; row < rows; row += n) {
        n = rows - row < bandRows ? rows - row : bandRows;
        const unsigned room = static_cast<unsigned>(sum - (p - out) - 8);
        unsigned f = 0;
        if (!WyRaster_EncodeJbigBand(rowBytes, widthDots, n, Row(bits, rowBytes, row), p + 8, room,
                                     &f) ||
            f > static_cast<unsigned>(kMax16 - 3)) {
            std::free(out);
            return nullptr;
        }
        p[0] = 0x1F;
        p[1] = 0x28;
        p[2] = 0x4A;
        Put16(p + 3, f + 3);
        Put16(p + 5, static_cast<unsigned>(widthDots));
        p[7] = static_cast<unsigned char>(n);
        p += 8 + f;
    }
    if (p - out != sum) {
        std::free(out);
        return nullptr;
    }
    if (size) *size = static_cast<int>(sum);
    return out;
}
