// The receipt command set: the bytes every flat WyPos_ function sends, its result, the
// settings it caches, and what happens when a write fails part-way.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "wyhandle.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::Bytes;
using wytest::Hex;
using wytest::Monitor;
using wytest::ReadFile;
using wytest::ScriptedIO;
using wytest::TempDir;

namespace {

using Call = std::function<int(void*)>;

// One call, its expected result and the exact bytes it must leave on the wire.
struct Row {
    const char* call;
    Call run;
    int result;
    std::string bytes;
};

// The lambda captures nothing and names its parameter h, so an expression may use only h, literals
// and namespace-scope constants such as kStarts. The text of the expression becomes the trace
// name.
#define ROW(expr, result, bytes) Row{#expr, [](void* h) { return expr; }, result, bytes}

// Paired with kEnds: segments (0, 100) and (300, 383), each value sent as 16-bit little-endian.
const int kStarts[] = {0, 300};
const int kEnds[] = {100, 383};
// A code point outside the 16-bit range: GBK has no mapping for it, and UTF-8 needs four bytes.
const wchar_t kEmoji[] = {static_cast<wchar_t>(0x1F600), 0};
// The last valid code point, which UTF-8 writes as F4 8F BF BF.
const wchar_t kLastCodePoint[] = {L'A', static_cast<wchar_t>(0x10FFFF), 0};
// One past the last code point, refused.
const wchar_t kBeyondUnicode[] = {L'A', static_cast<wchar_t>(0x110000), 0};
// A negative unit, not a code point.
const wchar_t kNegativeUnit[] = {L'A', static_cast<wchar_t>(-1), 0};
// A low surrogate without a high one, refused.
const wchar_t kLoneSurrogate[] = {L'A', static_cast<wchar_t>(0xDC00), 0};

std::string Repeat(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

// Every receipt function, with the bytes it must put on the wire.
std::vector<Row> Rows() {
    // Wider values keep only their low byte: FeedLines(259) sends 03 and the drawer times 300 and
    // 50 send 2C 32. Beep times count in hundreds: 300 gives 3, 99 gives 0, -250 gives -2 = FE.
    // SetCharSize masks each scale to three bits, width high: (9, 9) gives 0x11. LineSegments with
    // 256 keeps 00 and reads no arrays. Black-mark positions send a sign byte and a 16-bit
    // magnitude, so -400 is 01 90 01 and INT_MIN keeps 00 00.
    return {
        // Paper, cutter, drawer, beeper and mode
        ROW(WyPos_ResetPrinter(h), 1, Bytes({0x1B, 0x40})),
        ROW(WyPos_PrintSelfTestPage(h), 1, Bytes({0x12, 0x54})),
        ROW(WyPos_SelectStandardMode(h), 1, Bytes({0x1B, 0x53})),
        ROW(WyPos_FeedLines(h, 3), 1, Bytes({0x1B, 0x64, 0x03})),
        ROW(WyPos_FeedLines(h, 259), 1, Bytes({0x1B, 0x64, 0x03})),
        ROW(WyPos_FeedDots(h, 24), 1, Bytes({0x1B, 0x4A, 0x18})),
        ROW(WyPos_FullCutPaper(h), 1, Bytes({0x1B, 0x69})),
        ROW(WyPos_HalfCutPaper(h), 1, Bytes({0x1B, 0x6D})),
        ROW(WyPos_FeedAndHalfCutPaper(h), 1, Bytes({0x1D, 0x56, 0x42, 0x00})),
        ROW(WyPos_KickOutDrawer(h, 0, 100, 100), 1, Bytes({0x1B, 0x70, 0x00, 0x64, 0x64})),
        ROW(WyPos_KickOutDrawer(h, 1, 300, 50), 1, Bytes({0x1B, 0x70, 0x01, 0x2C, 0x32})),
        ROW(WyPos_Beep(h, 1, 300), 1, Bytes({0x1B, 0x42, 0x01, 0x03})),
        ROW(WyPos_Beep(h, 1, 99), 1, Bytes({0x1B, 0x42, 0x01, 0x00})),
        ROW(WyPos_Beep(h, 2, -250), 1, Bytes({0x1B, 0x42, 0x02, 0xFE})),
        // Character and line format
        ROW(WyPos_SetAlignment(h, WyAlignCenter), 1, Bytes({0x1B, 0x61, 0x01})),
        ROW(WyPos_SetLeftMargin(h, 0x1234), 1, Bytes({0x1D, 0x4C, 0x34, 0x12})),
        ROW(WyPos_SetAbsoluteHorizontalPosition(h, 300), 1, Bytes({0x1B, 0x24, 0x2C, 0x01})),
        ROW(WyPos_SetLineSpacing(h, 40), 1, Bytes({0x1B, 0x33, 0x28})),
        ROW(WyPos_SetCharRightSpacing(h, 2), 1, Bytes({0x1B, 0x20, 0x02})),
        ROW(WyPos_SetCharSize(h, 1, 1), 1, Bytes({0x1D, 0x21, 0x11})),
        ROW(WyPos_SetCharSize(h, 9, 9), 1, Bytes({0x1D, 0x21, 0x11})),
        ROW(WyPos_SetCharSize(h, 7, 0), 1, Bytes({0x1D, 0x21, 0x70})),
        ROW(WyPos_SetEmphasized(h, 1), 1, Bytes({0x1B, 0x45, 0x01})),
        ROW(WyPos_SetUnderline(h, 1), 1, Bytes({0x1B, 0x2D, 0x01, 0x1C, 0x2D, 0x01})),
        ROW(WyPos_EnableCjkMode(h), 1, Bytes({0x1C, 0x26})),
        ROW(WyPos_SelectCjkEncoding(h, WyCjkEncodingUtf8), 1, Bytes({0x1B, 0x39, 0x01})),
        ROW(WyPos_SetCjkCharSpacing(h, 1, 2), 1, Bytes({0x1C, 0x53, 0x01, 0x02})),
        // Barcodes and QR codes
        ROW(WyPos_SetBarcodeHeight(h, 80), 1, Bytes({0x1D, 0x68, 0x50})),
        ROW(WyPos_SetBarcodeModuleWidth(h, 3), 1, Bytes({0x1D, 0x77, 0x03})),
        ROW(WyPos_SetBarcodeHriPosition(h, WyHriBelow), 1, Bytes({0x1D, 0x48, 0x02})),
        ROW(WyPos_SetBarcodeHriFont(h, WyHriFontB), 1, Bytes({0x1D, 0x66, 0x01})),
        ROW(WyPos_PrintBarcode(h, WyBarcodeCode128, "12345678901"), 1,
            Bytes({0x1D, 0x6B, 0x49, 0x0B}) + "12345678901"),
        ROW(WyPos_PrintBarcode(h, WyBarcodeEan13, ""), 1, Bytes({0x1D, 0x6B, 0x43, 0x00})),
        ROW(WyPos_PrintBarcode(h, WyBarcodeCode39, Repeat(255, 'A').c_str()), 1,
            Bytes({0x1D, 0x6B, 0x45, 0xFF}) + Repeat(255, 'A')),
        ROW(WyPos_PrintBarcode(h, WyBarcodeCode39, Repeat(256, 'A').c_str()), 0, ""),
        ROW(WyPos_PrintBarcode(h, WyBarcodeCode128, nullptr), 0, ""),
        ROW(WyPos_PrintQRCode(h, 4, WyQrLevelL, "abc"), 1,
            Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x04,  //
                   0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x30,  //
                   0x1D, 0x28, 0x6B, 0x06, 0x00, 0x31, 0x50, 0x30, 0x61, 0x62, 0x63,
                   0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30})),
        ROW(WyPos_PrintQRCode(h, 8, WyQrLevelH, Repeat(300, 'x').c_str()), 1,
            Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x08,  //
                   0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x33,  //
                   0x1D, 0x28, 0x6B, 0x2F, 0x01, 0x31, 0x50, 0x30}) +
                Repeat(300, 'x') + Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30})),
        // Only the level's low byte counts; the largest level wraps rather than overflows.
        ROW(WyPos_PrintQRCode(h, 4, INT_MAX, "a"), 1,
            Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x04,  //
                   0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x2E,  //
                   0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x50, 0x30, 0x61,
                   0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30})),
        // The store command counts the data and three more bytes in 16 bits.
        ROW(WyPos_PrintQRCode(h, 4, WyQrLevelL, Repeat(65532, 'x').c_str()), 1,
            Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x04,  //
                   0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x30,  //
                   0x1D, 0x28, 0x6B, 0xFF, 0xFF, 0x31, 0x50, 0x30}) +
                Repeat(65532, 'x') + Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30})),
        ROW(WyPos_PrintQRCode(h, 4, WyQrLevelL, Repeat(0xFFFF - 2, 'x').c_str()), 0, ""),
        ROW(WyPos_PrintQRCode(h, 4, WyQrLevelL, nullptr), 0, ""),
        ROW(WyPos_PrintQRCodeByVersion(h, 0, WyQrLevelM, L"\u4E2DA"), 1,
            Bytes({0x1D, 0x6B, 0x61, 0x00, 0x02, 0x04, 0x00, 0xE4, 0xB8, 0xAD, 0x41})),
        ROW(WyPos_PrintQRCodeByVersion(h, 5, WyQrLevelQ, L""), 1,
            Bytes({0x1D, 0x6B, 0x61, 0x05, 0x03, 0x00, 0x00})),
        ROW(WyPos_PrintQRCodeByVersion(h, 5, WyQrLevelQ, kEmoji), 1,
            Bytes({0x1D, 0x6B, 0x61, 0x05, 0x03, 0x04, 0x00, 0xF0, 0x9F, 0x98, 0x80})),
        ROW(WyPos_PrintQRCodeByVersion(h, 5, WyQrLevelQ, nullptr), 0, ""),
        // The UTF-8 byte count goes out in 16 bits.
        ROW(WyPos_PrintQRCodeByVersion(h, 40, WyQrLevelL, std::wstring(65535, L'x').c_str()), 1,
            Bytes({0x1D, 0x6B, 0x61, 0x28, 0x01, 0xFF, 0xFF}) + Repeat(65535, 'x')),
        ROW(WyPos_PrintQRCodeByVersion(h, 40, WyQrLevelL, std::wstring(65534, L'x').append(L"\u4E2D").c_str()),
            0, ""),
        ROW(WyPos_PrintQRCodeByVersion(h, 5, WyQrLevelQ, kLastCodePoint), 1,
            Bytes({0x1D, 0x6B, 0x61, 0x05, 0x03, 0x05, 0x00, 0x41, 0xF4, 0x8F, 0xBF, 0xBF})),
        ROW(WyPos_PrintQRCodeByVersion(h, 5, WyQrLevelQ, kBeyondUnicode), 0, ""),
        ROW(WyPos_PrintQRCodeByVersion(h, 5, WyQrLevelQ, kLoneSurrogate), 0, ""),
        ROW(WyPos_PrintLineSegments(h, 2, kStarts, kEnds), 1,
            Bytes({0x1D, 0x27, 0x02, 0x00, 0x00, 0x64, 0x00, 0x2C, 0x01, 0x7F, 0x01})),
        ROW(WyPos_PrintLineSegments(h, 0, nullptr, nullptr), 1, Bytes({0x1D, 0x27, 0x00})),
        ROW(WyPos_PrintLineSegments(h, 256, nullptr, nullptr), 1, Bytes({0x1D, 0x27, 0x00})),
        ROW(WyPos_PrintLineSegments(h, -1, kStarts, kEnds), 0, ""),
        ROW(WyPos_PrintLineSegments(h, 2, nullptr, kEnds), 0, ""),
        ROW(WyPos_PrintLineSegments(h, 2, kStarts, nullptr), 0, ""),
        // Black-mark paper
        ROW(WyPos_EnableBlackMarkMode(h), 1,
            Bytes({0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x44})),
        ROW(WyPos_DisableBlackMarkMode(h), 1,
            Bytes({0x1F, 0x1B, 0x1F, 0x80, 0x04, 0x05, 0x06, 0x66})),
        ROW(WyPos_SetBlackMarkFindLength(h, 300), 1,
            Bytes({0x1F, 0x1B, 0x1F, 0x81, 0x04, 0x05, 0x06, 0x2C, 0x01})),
        ROW(WyPos_FindBlackMark(h), 1, Bytes({0x1D, 0x0C})),
        ROW(WyPos_SetBlackMarkPaperPrintPosition(h, 16), 1,
            Bytes({0x1D, 0x28, 0x46, 0x04, 0x00, 0x01, 0x00, 0x10, 0x00})),
        ROW(WyPos_SetBlackMarkPaperPrintPosition(h, -400), 1,
            Bytes({0x1D, 0x28, 0x46, 0x04, 0x00, 0x01, 0x01, 0x90, 0x01})),
        ROW(WyPos_SetBlackMarkPaperCutPosition(h, -80), 1,
            Bytes({0x1D, 0x28, 0x46, 0x04, 0x00, 0x02, 0x01, 0x50, 0x00})),
        ROW(WyPos_SetBlackMarkPaperCutPosition(h, 80), 1,
            Bytes({0x1D, 0x28, 0x46, 0x04, 0x00, 0x02, 0x00, 0x50, 0x00})),
        ROW(WyPos_SetBlackMarkPaperCutPosition(h, INT_MIN), 1,
            Bytes({0x1D, 0x28, 0x46, 0x04, 0x00, 0x02, 0x01, 0x00, 0x00})),
        ROW(WyPos_FullCutBlackMarkPaper(h), 1, Bytes({0x1D, 0x56, 0x00})),
        ROW(WyPos_HalfCutBlackMarkPaper(h), 1, Bytes({0x1D, 0x56, 0x01})),
        // Text blocks
        ROW(WyPos_PrintTextA(h, "Total \xD6\xD0\n"), 1, "Total \xD6\xD0\n"),
        ROW(WyPos_PrintTextA(h, ""), 1, ""),
        ROW(WyPos_PrintTextA(h, nullptr), 0, ""),
        ROW(WyPos_PrintTextGbkW(h, L"\u4E2DABC"), 1, Bytes({0xD6, 0xD0, 0x41, 0x42, 0x43})),
        ROW(WyPos_PrintTextGbkW(h, L""), 1, ""),
        ROW(WyPos_PrintTextGbkW(h, kEmoji), 0, ""),
        ROW(WyPos_PrintTextGbkW(h, nullptr), 0, ""),
        ROW(WyPos_PrintTextUtf8W(h, L"\u4E2D\n"), 1, Bytes({0xE4, 0xB8, 0xAD, 0x0A})),
        ROW(WyPos_PrintTextUtf8W(h, kEmoji), 1, Bytes({0xF0, 0x9F, 0x98, 0x80})),
        ROW(WyPos_PrintTextUtf8W(h, nullptr), 0, ""),
        ROW(WyPos_PrintTextUtf8W(h, kLastCodePoint), 1, Bytes({0x41, 0xF4, 0x8F, 0xBF, 0xBF})),
        ROW(WyPos_PrintTextUtf8W(h, kBeyondUnicode), 0, ""),
        ROW(WyPos_PrintTextUtf8W(h, kNegativeUnit), 0, ""),
        ROW(WyPos_PrintTextUtf8W(h, kLoneSurrogate), 0, ""),
        ROW(WyPos_PrintTextGbkW(h, kBeyondUnicode), 0, ""),
        // Print speed, density and heating
        ROW(WyPos_SetPrintSpeed(h, 150), 1, Bytes({0x1F, 0x28, 0x73, 0x02, 0x00, 0x96, 0x00})),
        ROW(WyPos_SetPrintSpeed(h, 0x1FF), 1, Bytes({0x1F, 0x28, 0x73, 0x02, 0x00, 0xFF, 0x01})),
        ROW(WyPos_SetPrintDensity(h, WyPrintDensityDark), 1,
            Bytes({0x1F, 0x28, 0x73, 0x01, 0x00, 0x02})),
        ROW(WyPos_SetPrintHeatPara(h, 64, 1000, 2000), 1, Bytes({0x1B, 0x37, 0x07, 0x64, 0xC8})),
        // The times are divided as unsigned: -10 is 4294967286, a tenth of it ends in 98.
        ROW(WyPos_SetPrintHeatPara(h, 8, -10, 0), 1, Bytes({0x1B, 0x37, 0x00, 0x98, 0x00})),
    };
}

// Runs one call on a fresh file port and returns its result and what reached the file.
std::pair<int, std::string> ThroughFilePort(const Call& call) {
    // Each call gets its own temporary file, so its bytes are not mixed with another call's.
    TempDir dir;
    const std::string path = dir.File("out.bin");
    void* h = WyPort_OpenFile(path.c_str());
    // -100 marks a port that could not be opened, distinct from every result a call gives.
    if (!h) return {-100, ""};
    int result = call(h);
    WyPort_Close(h);
    // The file is read only after the port is closed.
    return {result, ReadFile(path)};
}

void* OpenScripted(ScriptedIO& port) {
    // The lambda keeps a reference to port, so the port must outlive the handle until
    // WyPort_Close.
    return WyOpenHandle([&](WyPrinterHandle&) -> WyIO* { return &port; });
}

// Dereferences the lookup without a check, so h must be a registered handle.
WyPrinterSettings& SettingsOf(void* h) { return WyHandleRegistry::Instance().Lookup(h)->settings; }

}  // namespace

TEST(ReceiptCommandsTest, EveryCallSendsItsBytesThroughTheFilePort) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.call);
        // Each row runs on a fresh port, so no earlier call's bytes or settings carry over.
        auto [result, bytes] = ThroughFilePort(row.run);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(Hex(bytes), Hex(row.bytes));
    }
}

TEST(ReceiptCommandsTest, NullAndUnregisteredHandlesGiveZero) {
    // The address of a plain int is not a handle the registry knows, so it must be refused just
    // like null.
    int notAHandle = 0;
    for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(&notAHandle)}) {
        for (const Row& row : Rows()) {
            SCOPED_TRACE(row.call);
            EXPECT_EQ(row.run(h), 0);
        }
    }
}

TEST(ReceiptCommandsTest, ClosedPortGivesZeroAndSendsNothing) {
    ScriptedIO port;
    Monitor monitor;
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);
    void* h = OpenScripted(port);
    ASSERT_NE(h, nullptr);
    // With the port closed, every call must fail before writing anything.
    port.open = false;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(row.run(h), 0);
    }
    EXPECT_TRUE(port.writes.empty());
    EXPECT_EQ(monitor.written, "");
    // 32 is the cached default; the SetLineSpacing(40) row must not have changed it.
    EXPECT_EQ(SettingsOf(h).lineSpacing, 32);
    // Reopened so the close below runs on an open port.
    port.open = true;
    WyPort_Close(h);
}

// ---- Settings cache

namespace {

struct CacheRow {
    const char* call;
    Call run;
    // Pulls out the cached fields the call should set, in the order of expected.
    std::function<std::vector<int>(const WyPrinterSettings&)> fields;
    std::vector<int> expected;
};

// fields is passed in parentheses so that its braces and commas reach std::vector<int> as one
// argument; the expected values come through __VA_ARGS__ for the same reason.
#define CACHE_ROW(expr, fields, ...)                                                        \
    CacheRow{#expr, [](void* h) { return expr; },                                          \
             [](const WyPrinterSettings& s) { return std::vector<int> fields; }, {__VA_ARGS__}}

// The cache keeps what went out, not what was asked. SetCharSize(9, 10) keeps 9 & 7 = 1 and 10 & 7
// = 2. Heights 65535 and -1 keep 255, module width 258 keeps 2, HRI position 0x101 keeps 1 and
// font 256 keeps 0.
std::vector<CacheRow> CacheRows() {
    return {
        CACHE_ROW(WyPos_SetLineSpacing(h, 40), ({s.lineSpacing}), 40),
        CACHE_ROW(WyPos_SetCharRightSpacing(h, 300), ({s.charRightSpacing}), 300),
        // The scales that went out (masked to three bits), as page layout needs them.
        CACHE_ROW(WyPos_SetCharSize(h, 9, 10), ({s.charWidthScale, s.charHeightScale}), 1, 2),
        CACHE_ROW(WyPos_SetCjkCharSpacing(h, 3, 4), ({s.cjkLeftSpacing, s.cjkRightSpacing}), 3, 4),
        CACHE_ROW(WyPos_SetBarcodeHeight(h, 100), ({s.barcodeHeight}), 100),
        CACHE_ROW(WyPos_SetBarcodeModuleWidth(h, 4), ({s.barcodeModuleWidth}), 4),
        CACHE_ROW(WyPos_SetBarcodeHriPosition(h, WyHriBoth), ({s.hriPosition}), 3),
        CACHE_ROW(WyPos_SetBarcodeHriFont(h, WyHriFontB), ({s.hriFont}), 1),
        // Page layout reads these: each keeps the byte that went out.
        CACHE_ROW(WyPos_SetBarcodeHeight(h, 65535), ({s.barcodeHeight}), 255),
        CACHE_ROW(WyPos_SetBarcodeHeight(h, -1), ({s.barcodeHeight}), 255),
        CACHE_ROW(WyPos_SetBarcodeModuleWidth(h, 258), ({s.barcodeModuleWidth}), 2),
        CACHE_ROW(WyPos_SetBarcodeHriPosition(h, 0x101), ({s.hriPosition}), 1),
        CACHE_ROW(WyPos_SetBarcodeHriFont(h, 256), ({s.hriFont}), 0),
    };
}

// Every field of the cache as it is now, to compare with a later state.
std::string Snapshot(const WyPrinterSettings& s) {
    // Copies every byte of the settings object, padding included. Two snapshots of an untouched
    // object therefore compare equal.
    std::string bytes(sizeof s, '\0');
    std::memcpy(&bytes[0], static_cast<const void*>(&s), sizeof s);
    return bytes;
}

}  // namespace

TEST(ReceiptSettingsTest, SettersCacheWhatTheySentOnceEveryByteLeft) {
    for (const CacheRow& row : CacheRows()) {
        SCOPED_TRACE(row.call);
        ScriptedIO port;
        void* h = OpenScripted(port);
        ASSERT_NE(h, nullptr);
        // The scripted port takes the whole write here, so the call succeeds and the cache may
        // change.
        EXPECT_EQ(row.run(h), 1);
        EXPECT_EQ(row.fields(SettingsOf(h)), row.expected);
        WyPort_Close(h);
    }
}

TEST(ReceiptSettingsTest, ShortOrFailedWriteGivesZeroMonitorsWhatLeftAndCachesNothing) {
    // 1: one byte left; 0: nothing left; -1: the transport failed.
    for (int scripted : {1, 0, -1}) {
        for (const CacheRow& row : CacheRows()) {
            SCOPED_TRACE(std::string(row.call) + " with a write of " + std::to_string(scripted));
            ScriptedIO port;
            Monitor monitor;
            port.SetWriteCallback(&Monitor::OnWrite, &monitor);
            void* h = OpenScripted(port);
            ASSERT_NE(h, nullptr);
            // Taken before the failing call, to prove a failed write leaves every cached field as
            // it was.
            const std::string before = Snapshot(SettingsOf(h));
            port.writeResults = {scripted};
            EXPECT_EQ(row.run(h), 0);
            ASSERT_EQ(port.writes.size(), 1u) << "one write, not retried";
            EXPECT_EQ(monitor.written, port.written);
            // The monitor sees only bytes that actually left: the first byte when the write took
            // one, nothing otherwise.
            EXPECT_EQ(monitor.written, scripted > 0 ? port.writes[0].substr(0, 1) : "");
            EXPECT_EQ(Snapshot(SettingsOf(h)), before);
            WyPort_Close(h);
        }
    }
}

TEST(ReceiptSettingsTest, SetLineSpacingOnAClosedPortKeepsTheCache) {
    ScriptedIO port;
    void* h = OpenScripted(port);
    // Closed before the call, so nothing is written and the cached default must stay.
    port.open = false;
    EXPECT_EQ(WyPos_SetLineSpacing(h, 40), 0);
    EXPECT_EQ(SettingsOf(h).lineSpacing, 32);
    port.open = true;
    WyPort_Close(h);
}

// ---- Short writes of the commands with a data part

TEST(ReceiptCommandsTest, ShortWritesOfDataCommandsGiveZeroAndMonitorWhatLeft) {
    // Each of these commands carries a data part after its command bytes, so a 3-byte write stops
    // inside the command.
    const std::vector<Row> rows = {
        ROW(WyPos_PrintBarcode(h, WyBarcodeCode128, "12345678901"), 0, ""),
        ROW(WyPos_PrintQRCode(h, 4, WyQrLevelL, "abc"), 0, ""),
        ROW(WyPos_PrintQRCodeByVersion(h, 0, WyQrLevelM, L"abc"), 0, ""),
        ROW(WyPos_PrintLineSegments(h, 2, kStarts, kEnds), 0, ""),
        ROW(WyPos_PrintTextA(h, "hello"), 0, ""),
        ROW(WyPos_PrintTextUtf8W(h, L"hello"), 0, ""),
        ROW(WyPos_PrintTextGbkW(h, L"hello"), 0, ""),
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        ScriptedIO port;
        Monitor monitor;
        port.SetWriteCallback(&Monitor::OnWrite, &monitor);
        void* h = OpenScripted(port);
        // The first write reports 3 bytes taken, fewer than any of these commands.
        port.writeResults = {3};
        EXPECT_EQ(row.run(h), 0);
        ASSERT_EQ(port.writes.size(), 1u);
        EXPECT_EQ(monitor.written, port.writes[0].substr(0, 3));
        // The monitor reports one write of exactly the 3 bytes that left.
        EXPECT_EQ(monitor.writeLengths, std::vector<int>{3});
        WyPort_Close(h);
    }
}

TEST(ReceiptCommandsTest, UnderlineSendsTheCjkCommandEvenAfterTheFirstFailed) {
    ScriptedIO port;
    Monitor monitor;
    port.SetWriteCallback(&Monitor::OnWrite, &monitor);
    void* h = OpenScripted(port);
    // The first command's write fails, but the second, CJK underline command is still sent whole,
    // and the call still gives 0.
    port.writeResults = {-1, 3};
    EXPECT_EQ(WyPos_SetUnderline(h, 1), 0);
    ASSERT_EQ(port.writes.size(), 2u);
    EXPECT_EQ(Hex(port.writes[1]), "1C 2D 01");
    EXPECT_EQ(Hex(monitor.written), "1C 2D 01");
    // The first write completes (1B 2D 00) and the second stops after 2 bytes, so the monitor adds
    // all of the first command and 1C 2D.
    port.writeResults = {3, 2};
    EXPECT_EQ(WyPos_SetUnderline(h, 0), 0);
    EXPECT_EQ(Hex(monitor.written), "1C 2D 01 1B 2D 00 1C 2D");
    WyPort_Close(h);
}

TEST(ReceiptCommandsTest, EmptyTextIsAWriteOfZeroBytes) {
    ScriptedIO port;
    void* h = OpenScripted(port);
    // Empty text succeeds and still calls write, once with zero bytes.
    EXPECT_EQ(WyPos_PrintTextA(h, ""), 1);
    EXPECT_EQ(WyPos_PrintTextUtf8W(h, L""), 1);
    ASSERT_EQ(port.writes.size(), 2u);
    EXPECT_EQ(port.writes[0], "");
    EXPECT_EQ(port.writes[1], "");
    WyPort_Close(h);
}

TEST(ReceiptCommandsTest, UnconvertibleTextSendsNothingAndSaysWhy) {
    ScriptedIO port;
    void* h = OpenScripted(port);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(WyPos_PrintTextGbkW(h, kEmoji), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "iconv failed to convert str from WCHAR_T to GBK. errno 84\r\n");
    // A text that cannot be converted is refused before any write.
    EXPECT_TRUE(port.writes.empty());
    WyPort_Close(h);
}

// ---- Second entry points

namespace {

struct AliasPair {
    const char* call;
    // alias and target are the same call made through the _Alias entry point and through the plain
    // function.
    Call alias;
    Call target;
    int result;
};

// args is a parenthesized argument list, so it serves directly as the call list of both functions,
// and fn##_Alias forms the second entry point's name.
#define ALIAS(fn, args, result)                                                   \
    AliasPair{#fn #args, [](void* h) { return fn##_Alias args; },                \
              [](void* h) { return fn args; }, result}

}  // namespace

TEST(ReceiptCommandsTest, EveryAliasSendsAndReturnsWhatItsTargetDoes) {
    const std::vector<AliasPair> pairs = {
        ALIAS(WyPos_ResetPrinter, (h), 1),
        ALIAS(WyPos_SelectStandardMode, (h), 1),
        ALIAS(WyPos_FeedLines, (h, 259), 1),
        ALIAS(WyPos_FeedDots, (h, 24), 1),
        ALIAS(WyPos_FeedAndHalfCutPaper, (h), 1),
        ALIAS(WyPos_KickOutDrawer, (h, 1, 100, 100), 1),
        ALIAS(WyPos_Beep, (h, 1, 300), 1),
        ALIAS(WyPos_SetAlignment, (h, WyAlignRight), 1),
        ALIAS(WyPos_SetLeftMargin, (h, 0x1234), 1),
        ALIAS(WyPos_SetAbsoluteHorizontalPosition, (h, 300), 1),
        ALIAS(WyPos_SetLineSpacing, (h, 40), 1),
        ALIAS(WyPos_SetCharSize, (h, 9, 2), 1),
        ALIAS(WyPos_SetEmphasized, (h, 1), 1),
        ALIAS(WyPos_SetUnderline, (h, 2), 1),
        ALIAS(WyPos_EnableCjkMode, (h), 1),
        ALIAS(WyPos_SelectCjkEncoding, (h, WyCjkEncodingGbk), 1),
        ALIAS(WyPos_SetBarcodeHeight, (h, 80), 1),
        ALIAS(WyPos_SetBarcodeModuleWidth, (h, 3), 1),
        ALIAS(WyPos_SetBarcodeHriPosition, (h, WyHriAbove), 1),
        ALIAS(WyPos_PrintQRCodeByVersion, (h, 3, WyQrLevelH, L"\u4E2D"), 1),
        ALIAS(WyPos_PrintQRCodeByVersion, (h, 3, WyQrLevelH, nullptr), 0),
        ALIAS(WyPos_PrintLineSegments, (h, 2, kStarts, kEnds), 1),
        ALIAS(WyPos_PrintLineSegments, (h, -1, kStarts, kEnds), 0),
        ALIAS(WyPos_PrintTextUtf8W, (h, L"\u4E2D"), 1),
        ALIAS(WyPos_PrintTextUtf8W, (h, kEmoji), 1),
        ALIAS(WyPos_SetPrintHeatPara, (h, 64, 1000, 2000), 1),
    };
    for (const AliasPair& pair : pairs) {
        SCOPED_TRACE(pair.call);
        // Each side runs on its own fresh file port, so their byte outputs can be compared
        // directly.
        auto viaAlias = ThroughFilePort(pair.alias);
        auto viaTarget = ThroughFilePort(pair.target);
        EXPECT_EQ(viaTarget.first, pair.result);
        EXPECT_EQ(viaAlias.first, viaTarget.first);
        EXPECT_EQ(Hex(viaAlias.second), Hex(viaTarget.second));
        // A call that succeeds must send something, and one that fails must send nothing.
        EXPECT_NE(viaTarget.second.empty(), pair.result == 1);
        // The alias must refuse a null handle just as its target does.
        EXPECT_EQ(pair.alias(nullptr), 0);
    }
}
