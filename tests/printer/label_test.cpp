// The label command set, byte for byte through the file port.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wyfileprinter.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::Bytes;
using wytest::FilePrinter;
using wytest::Hex;

namespace {

using Call = std::function<int(void*)>;

// What one call produced: the int it returned and every byte the file port received while it ran.
struct Sent {
    int result;
    std::string bytes;
};

// Each call gets its own FilePrinter, so one case's bytes never leak into the next; the result is
// taken first and the output is read only after the call has returned.
Sent Capture(const Call& call) {
    FilePrinter printer;
    Sent s;
    s.result = call(printer.Handle());
    s.bytes = printer.Output();
    return s;
}

// A gray image 10 dots wide and 3 high, all black, its rows padded with white.
const std::vector<unsigned char> kBlackGray10x3 = [] {
    // Rows are 12 bytes apart: 10 black dots (0) and then 2 white padding bytes (255). Three rows
    // take 36 bytes, and the stride passed to the draw call must be 12, not 10.
    std::vector<unsigned char> px(12 * 3, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) px[y * 12 + x] = 0;
    return px;
}();

// One code point above 0xFFFF, null-terminated; GBK has no encoding for it, which makes the text
// calls fail.
const wchar_t kEmoji[] = {static_cast<wchar_t>(0x1F600), 0};

}  // namespace

// Each case runs on a fresh port and must return 1 and send exactly its hex string. Multi-byte
// fields go out low byte first and are cut to their width: 384 is 0x0180, sent as 80 01; 0x12345
// keeps 45 23; -1 becomes FF FF. The last page field and the print count keep one byte, so 0x101
// sends 01 and 258 sends 02. Text and barcode data end with a 00 byte, and the text is converted
// to GBK.
TEST(WyLabelTest, CommandsByteForByte) {
    struct Case {
        const char* name;
        Call call;
        std::string bytes;
    } cases[] = {
        {"label mode on", [](void* h) { return WyLabel_EnableLabelMode(h); }, "1F 28 4C 01 00 31"},
        {"label mode off", [](void* h) { return WyLabel_DisableLabelMode(h); }, "1F 28 4C 01 00 00"},
        {"calibrate", [](void* h) { return WyLabel_CalibrateLabel(h); }, "1F 63"},
        {"feed", [](void* h) { return WyLabel_FeedLabel(h); }, "1A 0C 00"},
        {"page begin", [](void* h) { return WyLabel_PageBegin(h, 0, 0, 384, 200, 0); },
         "1A 5B 01 00 00 00 00 80 01 C8 00 00"},
        {"page begin, low bits only",
         [](void* h) { return WyLabel_PageBegin(h, 0x12345, -1, 576, 400, 0x101); },
         "1A 5B 01 45 23 FF FF 40 02 90 01 01"},
        {"page end", [](void* h) { return WyLabel_PageEnd(h); }, "1A 5D 00"},
        {"print one", [](void* h) { return WyLabel_PagePrint(h, 1); }, "1A 4F 01 01"},
        {"print 258, low byte", [](void* h) { return WyLabel_PagePrint(h, 258); }, "1A 4F 01 02"},
        {"rectangle", [](void* h) { return WyLabel_DrawRect(h, 0, 0, 384, 200, 1, 1); },
         "1A 26 01 00 00 00 00 80 01 C8 00 01 00 01"},
        {"rectangle far corner is x + width, y + height",
         [](void* h) { return WyLabel_DrawRect(h, 10, 20, 30, 40, 2, 0); },
         "1A 26 01 0A 00 14 00 28 00 3C 00 02 00 00"},
        {"barcode", [](void* h) { return WyLabel_DrawBarcode(h, 10, 70, 8, 60, 2, 0, "No.123456"); },
         "1A 30 00 0A 00 46 00 08 3C 02 00 " + Hex("No.123456") + " 00"},
        {"text in GBK", [](void* h) { return WyLabel_DrawText(h, 10, 10, 24, 0, L"AB\u4E2D"); },
         "1A 54 01 0A 00 0A 00 18 00 00 00 41 42 D6 D0 00"},
        {"empty text", [](void* h) { return WyLabel_DrawText(h, 10, 10, 24, 0, L""); },
         "1A 54 01 0A 00 0A 00 18 00 00 00 00"},
        {"gray image 10 x 3",
         [](void* h) {
             // The width field counts whole row bytes as dots: 10 dots need 2 bytes, so 16 (10 00)
             // goes out. Each black row becomes FF C0, which is ten set bits and then six clear
             // padding bits. The stride of 12 skips the two white padding bytes of each source
             // row.
             return WyLabel_DrawImage(h, 5, 6, kBlackGray10x3.data(), 0, 10, 3, 12,
                                      WyPixelFormatGray8, WyBinarizationThresholding);
         },
         "1A 21 01 05 00 06 00 10 00 03 00 00 00 FF C0 FF C0 FF C0"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the gtest report, since all the cases share one test.
        SCOPED_TRACE(c.name);
        Sent s = Capture(c.call);
        EXPECT_EQ(s.result, 1);
        // Compared as hex so that a mismatch shows readable bytes.
        EXPECT_EQ(Hex(s.bytes), c.bytes);
    }
}

// The image tab's label form: a page the size of the picture holding its bitmap.
TEST(WyLabelTest, ImagePageClearsThePaddingOfOneBitInput) {
    // Two bytes per row with every bit set: dots 10 to 15 of each row are padding that must not
    // print.
    const std::vector<unsigned char> lsb(2 * 2, 0xFF);  // 10 dots wide, padding bits set
    // The && chain stops at the first call that returns 0, so later commands go out only after the
    // earlier ones succeed, and the result is 1 only if all four did.
    Sent s = Capture([&](void* h) {
        return WyLabel_PageBegin(h, 0, 0, 10, 2, 0) &&
               WyLabel_DrawImage(h, 0, 0, lsb.data(), 4, 10, 2, 2, WyPixelFormatMonoLsb, 0) &&
               WyLabel_PageEnd(h) && WyLabel_PagePrint(h, 1);
    });
    EXPECT_EQ(s.result, 1);
    // The page is 10 by 2 dots, the image header gives 16 dots per row, and each row goes out as
    // FF C0: the six padding bits were cleared even though the input had them set.
    EXPECT_EQ(Hex(s.bytes),
              "1A 5B 01 00 00 00 00 0A 00 02 00 00 "
              "1A 21 01 00 00 00 00 10 00 02 00 00 00 FF C0 FF C0 "
              "1A 5D 00 1A 4F 01 01");
}

TEST(WyLabelTest, FailuresSendNothing) {
    // 65536 zero bytes cover the largest buffer read below, which is 65536 rows of one byte.
    const std::vector<unsigned char> zeros(65536, 0);
    struct Case {
        const char* name;
        Call call;
    } cases[] = {
        {"text GBK cannot hold", [](void* h) { return WyLabel_DrawText(h, 0, 0, 24, 0, kEmoji); }},
        {"null text", [](void* h) { return WyLabel_DrawText(h, 0, 0, 24, 0, nullptr); }},
        {"null barcode data", [](void* h) { return WyLabel_DrawBarcode(h, 0, 0, 8, 60, 2, 0, nullptr); }},
        {"pixel format 0",
         [](void* h) { return WyLabel_DrawImage(h, 0, 0, kBlackGray10x3.data(), 0, 10, 3, 12, 0, 0); }},
        {"binarization 2",
         [](void* h) {
             return WyLabel_DrawImage(h, 0, 0, kBlackGray10x3.data(), 0, 10, 3, 12, WyPixelFormatGray8, 2);
         }},
        {"null pixels",
         [](void* h) { return WyLabel_DrawImage(h, 0, 0, nullptr, 0, 10, 3, 12, WyPixelFormatGray8, 0); }},
        {"width field over 16 bits",  // 8192 bytes are 65536 dots
         [&](void* h) { return WyLabel_DrawImage(h, 0, 0, zeros.data(), 0, 8, 1, 8192, WyPixelFormatMonoMsb, 0); }},
        {"height field over 16 bits",
         [&](void* h) { return WyLabel_DrawImage(h, 0, 0, zeros.data(), 0, 8, 65536, 1, WyPixelFormatMonoMsb, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sent s = Capture(c.call);
        // Every rejected call must return 0 and write nothing, so its checks come before any byte
        // is sent.
        EXPECT_EQ(s.result, 0);
        EXPECT_EQ(s.bytes, "");
    }
    // The largest bitmap the fields hold still goes out.
    Sent widest = Capture([&](void* h) {
        // 8191 bytes per row are 65528 dots (0xFFF8), the widest stride whose dot count still fits
        // a 16-bit field.
        return WyLabel_DrawImage(h, 0, 0, zeros.data(), 0, 65528, 1, 8191, WyPixelFormatMonoMsb, 0);
    });
    EXPECT_EQ(widest.result, 1);
    // The 13-byte header holds the command, x 0, y 0, width F8 FF (65528) and height 01 00.
    EXPECT_EQ(Hex(widest.bytes.substr(0, 13)), "1A 21 01 00 00 00 00 F8 FF 01 00 00 00");
    // The header followed by one row of 8191 bytes.
    EXPECT_EQ(widest.bytes.size(), 13u + 8191);
}

// Every label call returns 0 when it is given no handle.
TEST(WyLabelTest, NullHandleGivesZero) {
    EXPECT_EQ(WyLabel_EnableLabelMode(nullptr), 0);
    EXPECT_EQ(WyLabel_DisableLabelMode(nullptr), 0);
    EXPECT_EQ(WyLabel_CalibrateLabel(nullptr), 0);
    EXPECT_EQ(WyLabel_FeedLabel(nullptr), 0);
    EXPECT_EQ(WyLabel_PageBegin(nullptr, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(WyLabel_PageEnd(nullptr), 0);
    EXPECT_EQ(WyLabel_PagePrint(nullptr, 1), 0);
    EXPECT_EQ(WyLabel_DrawRect(nullptr, 0, 0, 1, 1, 1, 1), 0);
    EXPECT_EQ(WyLabel_DrawText(nullptr, 0, 0, 24, 0, L"A"), 0);
    EXPECT_EQ(WyLabel_DrawBarcode(nullptr, 0, 0, 8, 60, 2, 0, "1"), 0);
    EXPECT_EQ(WyLabel_DrawImage(nullptr, 0, 0, kBlackGray10x3.data(), 0, 10, 3, 12, 3, 0), 0);
}

// Each alias, run on its own port, must return and send what its target does, failing cases
// included, and must return 0 for a null handle.
TEST(WyLabelTest, EachAliasDoesWhatItsTargetDoes) {
    struct Pair {
        const char* name;
        Call target, alias;
    } pairs[] = {
        {"PageBegin", [](void* h) { return WyLabel_PageBegin(h, 1, 2, 300, 400, 1); },
         [](void* h) { return WyLabel_PageBegin_Alias(h, 1, 2, 300, 400, 1); }},
        {"PageEnd", [](void* h) { return WyLabel_PageEnd(h); },
         [](void* h) { return WyLabel_PageEnd_Alias(h); }},
        {"PagePrint", [](void* h) { return WyLabel_PagePrint(h, 3); },
         [](void* h) { return WyLabel_PagePrint_Alias(h, 3); }},
        {"DrawRect", [](void* h) { return WyLabel_DrawRect(h, 1, 2, 3, 4, 5, 1); },
         [](void* h) { return WyLabel_DrawRect_Alias(h, 1, 2, 3, 4, 5, 1); }},
        {"DrawText", [](void* h) { return WyLabel_DrawText(h, 1, 2, 24, 1, L"x\u4E2D"); },
         [](void* h) { return WyLabel_DrawText_Alias(h, 1, 2, 24, 1, L"x\u4E2D"); }},
        {"DrawText failing", [](void* h) { return WyLabel_DrawText(h, 1, 2, 24, 1, kEmoji); },
         [](void* h) { return WyLabel_DrawText_Alias(h, 1, 2, 24, 1, kEmoji); }},
        {"DrawBarcode", [](void* h) { return WyLabel_DrawBarcode(h, 1, 2, 8, 60, 2, 0, "42"); },
         [](void* h) { return WyLabel_DrawBarcode_Alias(h, 1, 2, 8, 60, 2, 0, "42"); }},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        // Two separate captures, so each side's bytes start from an empty port.
        Sent target = Capture(p.target), alias = Capture(p.alias);
        EXPECT_EQ(alias.result, target.result);
        EXPECT_EQ(Hex(alias.bytes), Hex(target.bytes));
        EXPECT_EQ(p.alias(nullptr), 0);
    }
}
