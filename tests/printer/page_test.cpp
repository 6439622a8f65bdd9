// Page mode: the layout that resolves alignment codes, and the bytes, results and caches
// of the WyPage_ functions.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "wyfileprinter.h"
#include "wyhandle.h"
#include "wylayout.h"
#include "wyprinter.h"
#include "wytest.h"

using wytest::Bytes;
using wytest::FilePrinter;
using wytest::Hex;
using wytest::ScriptedIO;

namespace {

// A single code point above 0xFFFF, null-terminated: GBK cannot encode it, UTF-8 can, and the
// layout counts it as two UTF-16 units.
const wchar_t kEmoji[] = {static_cast<wchar_t>(0x1F600), 0};

// Formats a point as "x,y" so that each case compares against one string.
std::string Pair(const WyLayoutPoint& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

}  // namespace

// ---- Layout

TEST(PageLayoutTest, PlaceResolvesAlignmentAgainstTheExtentsOfTheDirection) {
    // Negative x and y are alignment codes: -1 means start, -2 centre and -3 end, and other values
    // pass unchanged. Centre is (extent - size) / 2 and end is extent - size, so 120 dots in 384
    // centre at 132 and end at 264. With an extent of 385 the half dot is dropped and the result
    // is still 132.
    struct Case {
        const char* name;
        int areaW, areaH, direction, x, y, w, h;
        const char* placed;
    } cases[] = {
        {"centre", 384, 800, 0, -2, 0, 120, 24, "132,0"},
        {"end", 384, 800, 0, -3, 0, 120, 24, "264,0"},
        {"start", 384, 800, 0, -1, -1, 120, 24, "0,0"},
        {"position passes", 384, 800, 0, 50, 60, 120, 24, "50,60"},
        {"other negatives pass", 384, 800, 0, -4, -100, 120, 24, "-4,-100"},
        {"vertical centre and end", 384, 800, 2, 7, -2, 120, 24, "7,388"},
        {"vertical end", 384, 800, 2, 7, -3, 120, 24, "7,776"},
        {"odd remainder truncates", 385, 800, 0, -2, 0, 120, 24, "132,0"},
        // Directions 1 and 3 run the horizontal axis along the area's height.
        {"direction 3 centres along 1400", 576, 1400, 3, -2, -2, 700, 24, "350,276"},
        {"direction 3 end", 576, 1400, 3, -3, -3, 700, 24, "700,552"},
        {"direction 1 swaps too", 576, 1400, 1, -2, -3, 100, 76, "650,500"},
        // An element larger than the extent is aligned as if it just fitted.
        {"too wide", 384, 800, 0, -2, -3, 1000, 1000, "0,0"},
        // Outside 0..3 only the start code is resolved.
        {"direction 48", 384, 800, 48, -2, -3, 120, 24, "-2,-3"},
        {"direction 48 start", 384, 800, 48, -1, -1, 120, 24, "0,0"},
        {"direction -1", 384, 800, -1, -2, -1, 120, 24, "-2,0"},
        {"no area", 0, 0, 0, -2, -3, 100, 2, "0,0"},
        {"extreme sizes do not overflow", INT_MAX, 800, 0, -2, 0, INT_MIN, 24, "2147483647,0"},
    };
    // For directions 1 and 3, x is aligned along the area's height and y along its width: 700 dots
    // in 1400 centre at 350, and 24 in 576 centre at 276. An element larger than its extent, or
    // any element in a zero area, is placed at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WyLayoutPoint out{};
        // In the last case INT_MAX - INT_MIN does not fit an int, yet the point must still come
        // out as INT_MAX.
        WyLayout_Place(&out, c.areaW, c.areaH, c.direction, c.x, c.y, c.w, c.h);
        EXPECT_EQ(Pair(out), c.placed);
    }
}

// Width is singleW for each UTF-16 unit below 0x100 and doubleW for the rest. Height is the larger
// of the two cell heights whatever the text, so a null text still gives 30. Counting stops at the
// first control character: "ab\r\ncd" measures 2 x 12 = 24.
TEST(PageLayoutTest, MeasureTextCountsUtf16UnitsUpToTheFirstControlCharacter) {
    const wchar_t surrogates[] = {L'A', static_cast<wchar_t>(0x1F600), L'B', 0};
    struct Case {
        const char* name;
        const wchar_t* text;
        int singleW, singleH, doubleW, doubleH;
        int width, height;
    } cases[] = {
        {"ten letters", L"ABCDEFGHIJ", 12, 24, 24, 24, 120, 24},
        {"three CJK", L"\u4E2D\u56FD\u798F", 12, 24, 24, 24, 72, 24},
        {"below 0x100 is single", L"\u00FF\u0100", 12, 24, 24, 24, 36, 24},
        {"cut at CR LF", L"ab\r\ncd", 12, 24, 24, 24, 24, 24},
        {"cut at a tab", L"ab\tcd", 12, 24, 24, 24, 24, 24},
        {"empty", L"", 12, 24, 24, 24, 0, 24},
        {"null", nullptr, 12, 30, 24, 20, 0, 30},
        {"height is the larger cell", L"A", 12, 20, 24, 30, 12, 30},
        // A character past the basic plane is a surrogate pair in UTF-16: two wide units.
        {"outside the basic plane", surrogates, 12, 24, 24, 24, 12 + 48 + 12, 24},
        {"emoji alone", kEmoji, 12, 24, 24, 24, 48, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WyLayoutSize out{};
        WyLayout_MeasureText(&out, c.text, c.singleW, c.singleH, c.doubleW, c.doubleH);
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
    }
}

// The point sent for text is its left edge and its baseline. The fourth argument, 3 here, is taken
// off the bottom of the scaled cell, so y 0 with height 24 gives 21 and y 60 gives 81. A scale
// multiplies by one more than its value: 7 makes 12-dot cells 96 wide, so six underscores fill
// 576.
TEST(PageLayoutTest, TextIsPlacedByItsScaledCellsAndSentAtItsBaseline) {
    struct Case {
        const char* name;
        int areaW, areaH, direction, x, y;
        const wchar_t* text;
        int widthScale, heightScale;
        const char* placed;
    } cases[] = {
        {"centred ten letters", 384, 800, 0, -2, 0, L"ABCDEFGHIJ", 0, 0, "132,21"},
        {"right-aligned", 384, 800, 0, -3, 0, L"ABCDEFGHIJ", 0, 0, "264,21"},
        {"start", 384, 800, 0, -1, -1, L"ABCDEFGHIJ", 0, 0, "0,21"},
        {"position", 384, 800, 0, 50, 60, L"ABCDEFGHIJ", 0, 0, "50,81"},
        // Size (1, 1) doubles the cells: 3 x 48 wide, 48 high.
        {"CJK at double size", 384, 800, 0, -2, 10, L"\u4E2D\u56FD\u798F", 1, 1, "120,55"},
        {"double height only", 384, 800, 0, 0, 160, L"AB", 0, 1, "0,205"},
        {"eight times wide", 576, 200, 0, -2, 48, L"______", 7, 1, "0,93"},
        {"vertically centred", 384, 800, 0, 0, -2, L"A", 0, 0, "0,409"},
        // A y that stays negative is not moved to the baseline.
        {"unresolved y stays", 384, 800, 48, -2, -2, L"A", 0, 0, "-2,-2"},
        {"negative y stays", 384, 800, 0, 0, -7, L"A", 0, 0, "0,-7"},
        {"rotated title", 576, 1400, 3, -2, 0, L"Print\u7269\u6D41", 1, 1, "592,45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WyLayoutPoint out{};
        // Worked case: "Print物流" at scale 1, 1 is 5 x 24 + 2 x 48 = 216 wide. In direction 3 the
        // extent is 1400, so x = (1400 - 216) / 2 = 592 and y = 0 + 48 - 3 = 45. A y that is left
        // negative keeps its value.
        WyLayout_PlaceTextW(&out, c.areaW, c.areaH, c.direction, 3, c.x, c.y, c.text, 12, 24, 24,
                            24, c.widthScale, c.heightScale);
        EXPECT_EQ(Pair(out), c.placed);
    }
}

// "Print Store" is 11 narrow characters, 11 x 12 x 2 = 264 dots at scale 1. It centres at (576 -
// 264) / 2 = 156, with its baseline at 0 + 48 - 3 = 45, and a null text resolves neither code.
TEST(PageLayoutTest, NarrowTextIsWidenedFirstAndANullTextStaysUnresolved) {
    WyLayoutPoint out{};
    WyLayout_PlaceTextA(&out, 576, 200, 0, 3, -2, 0, "Print Store", 12, 24, 24, 24, 1, 1);
    EXPECT_EQ(Pair(out), "156,45");
    WyLayout_PlaceTextA(&out, 576, 200, 0, 3, -2, -3, nullptr, 12, 24, 24, 24, 0, 0);
    EXPECT_EQ(Pair(out), "-2,-3");
}

TEST(PageLayoutTest, BarcodeIsPlacedByItsModulesAndSentAtTheBottomOfItsBars) {
    // Codabar "A123456A" is 100 modules wide: 200 dots at module width 2.
    struct Case {
        // The y sent for a barcode is the bottom row of its bars: with HRI below it is y + 60 - 1
        // = 59. Each HRI line above the bars pushes them down by its height, giving 83 for 24
        // dots.
        const char* name;
        int x, y;
        const char* data;
        int system, hriHeight, hriPosition;
        const char* placed;
    } cases[] = {
        {"HRI below", 0, 0, "A123456A", WyBarcodeCodabar, 24, WyHriBelow, "0,59"},
        {"HRI above moves the bars down", 0, 0, "A123456A", WyBarcodeCodabar, 24, WyHriAbove, "0,83"},
        {"HRI both", 0, 0, "A123456A", WyBarcodeCodabar, 24, WyHriBoth, "0,83"},
        {"centred", -2, 100, "A123456A", WyBarcodeCodabar, 24, WyHriBelow, "92,159"},
        // Height 84 with one HRI line, 108 with two, 60 with none.
        {"bottom, one line", -3, -3, "A123456A", WyBarcodeCodabar, 24, WyHriBelow, "184,775"},
        {"bottom, two lines", -3, -3, "A123456A", WyBarcodeCodabar, 24, WyHriBoth, "184,775"},
        {"bottom, no HRI", -3, -3, "A123456A", WyBarcodeCodabar, 24, WyHriNone, "184,799"},
        {"font B lines", 0, -3, "A123456A", WyBarcodeCodabar, 18, WyHriBoth, "0,781"},
        {"only the low two bits of HRI", 0, 0, "A123456A", WyBarcodeCodabar, 24, 5, "0,83"},
        // A text the system cannot encode is 0 wide, and still placed.
        {"unencodable", -2, 0, "ABC", WyBarcodeUpcA, 24, WyHriBelow, "192,59"},
        {"null data", -3, 0, nullptr, WyBarcodeCode128, 24, WyHriBelow, "384,59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WyLayoutPoint out{};
        // Aligned to the end, the whole height counts: 800 - 84 = 716 and 716 + 59 = 775; with two
        // lines, 692 + 24 + 59 = 775; with none, 740 + 59 = 799. Font B lines of 18 give 704 + 18
        // + 59 = 781. HRI 5 is read as its low two bits, 1, and is placed like above. 200 dots
        // centre at 92.
        WyLayout_PlaceBarcode(&out, 384, 800, 0, c.x, c.y, c.data, c.system, 2, 60, c.hriHeight,
                              c.hriPosition);
        EXPECT_EQ(Pair(out), c.placed);
    }
}

TEST(PageLayoutTest, QRCodeIsPlacedByItsSideWithoutQuietZone) {
    const std::string hundred(100, 'x');
    const char* const kHundredBytes = hundred.c_str();
    // The side is the module count times moduleSize, with no quiet zone. Version 1 at size 4 is 84
    // dots, so it ends at 384 - 84 = 300 and centres at 150, 358. Version 0 lets the data choose,
    // and 100 bytes at size 2 end at 310, a 74-dot side of 37 modules. Data, a level or a version
    // that cannot be encoded gives a side of 0, centred at 192, 400.
    struct Case {
        const char* name;
        int x, y;
        const char* data;
        int version, ecLevel, moduleSize;
        const char* placed;
    } cases[] = {
        // Version 1 is 21 modules: 84 dots at module size 4.
        {"version 1 at the end", -3, 10, "1234567890", 1, WyQrLevelL, 4, "300,10"},
        {"smallest version", -3, -3, "1234567890", 0, WyQrLevelL, 4, "300,716"},
        {"centred", -2, -2, "1234567890", 1, WyQrLevelH, 4, "150,358"},
        // Version 2 is 25 modules.
        {"larger version asked for", -3, 0, "1234567890", 2, WyQrLevelL, 4, "284,0"},
        {"data needing a larger version", -3, 0, kHundredBytes, 0, WyQrLevelL, 2, "310,0"},
        {"null data is 0 wide", -2, -2, nullptr, 0, WyQrLevelL, 4, "192,400"},
        {"level 0 cannot be encoded", -2, -2, "1", 0, 0, 4, "192,400"},
        {"level 5 cannot be encoded", -2, -2, "1", 0, 5, 4, "192,400"},
        {"version 41 cannot be encoded", -2, -2, "1", 41, WyQrLevelL, 4, "192,400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WyLayoutPoint out{};
        WyLayout_PlaceQRCode(&out, 384, 800, 0, c.x, c.y, c.data, c.version, c.ecLevel,
                             c.moduleSize);
        EXPECT_EQ(Pair(out), c.placed);
    }
}

// ---- Bytes on the file port

namespace {

using Call = std::function<int(void*)>;

// A call's result and the bytes its file port received, as hex.
struct Sent {
    int result;
    std::string hex;
};

// A fresh printer for each call; the output is read only after the call returns.
Sent OnFilePort(const Call& call) {
    FilePrinter printer;
    const int result = call(printer.Handle());
    return {result, Hex(printer.Output())};
}

// What WyPage_EnterPageMode(h, 200, 200, 0, 0, 384, 800) sends: twelve commands. The area's 16-bit
// fields go out low byte first (80 01 = 384, 20 03 = 800), and the other values one byte each.
const char* const kEnter384x800 =
    "1D 50 C8 C8 "                     // motion units 200, 200
    "1B 4C "                           // page mode
    "1B 57 00 00 00 00 80 01 20 03 "   // area 0, 0, 384, 800
    "1B 54 00 "                        // direction 0
    "1B 33 20 "                        // line spacing 32
    "1B 20 00 "                        // character right spacing 0
    "1C 53 00 00 "                     // CJK spacings 0, 0
    "1D 21 00 "                        // character size 0, 0
    "1D 77 02 "                        // barcode module width 2
    "1D 68 3C "                        // barcode height 60
    "1D 48 02 "                        // HRI below
    "1D 66 00";                        // HRI font A

// The QR sequence of module size 4, level L and the data "1234567890".
const std::string kQr4L = "1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 1D 28 6B 0D 00 31 50 30 " +
                          Hex("1234567890") + " 1D 28 6B 03 00 31 51 30";

// Returns the cached settings of a registered handle. The lookup's result is used without a null
// check, so h must be registered.
WyPrinterSettings& SettingsOf(void* h) { return WyHandleRegistry::Instance().Lookup(h)->settings; }

// Opens a handle whose I/O is the given scripted port. The lambda captures port by reference, so
// port must outlive the handle, and each test closes the handle while port is still in scope.
void* OpenScripted(ScriptedIO& port) {
    return WyOpenHandle([&](WyPrinterHandle&) -> WyIO* { return &port; });
}

}  // namespace

TEST(PageCommandsTest, EnterPageModeSendsItsTwelveStepsAndCachesTheirSettings) {
    FilePrinter printer;
    void* h = printer.Handle();
    // Settings that the start-up must bring back to the defaults.
    ASSERT_EQ(WyPos_SetCharSize(h, 3, 2) && WyPos_SetBarcodeHeight(h, 80) &&
                  WyPos_SetBarcodeHriFont(h, WyHriFontB) && WyPage_SetDirection(h, 3),
              1);
    const WyPrinterSettings defaults;
    ASSERT_EQ(WyPage_EnterPageMode(h, 200, 200, 0, 0, 384, 800), 1);
    // s refers into the handle's cache and is read after the call.
    const WyPrinterSettings& s = SettingsOf(h);
    EXPECT_EQ(s.pageAreaWidth, 384);
    EXPECT_EQ(s.pageAreaHeight, 800);
    EXPECT_EQ(s.pageDirection, 0);
    EXPECT_EQ(s.charWidthScale, defaults.charWidthScale);
    EXPECT_EQ(s.charHeightScale, defaults.charHeightScale);
    EXPECT_EQ(s.barcodeHeight, defaults.barcodeHeight);
    EXPECT_EQ(s.barcodeModuleWidth, defaults.barcodeModuleWidth);
    EXPECT_EQ(s.hriPosition, defaults.hriPosition);
    EXPECT_EQ(s.hriFont, defaults.hriFont);
    EXPECT_EQ(s.lineSpacing, defaults.lineSpacing);
    // The file keeps all output, so the four set-up commands come first: 1D 21 32, 1D 68 50, 1D 66
    // 01 and 1B 54 03.
    EXPECT_EQ(Hex(printer.Output()), std::string("1D 21 32 1D 68 50 1D 66 01 1B 54 03 ") + kEnter384x800);
}

TEST(PageCommandsTest, EveryCallSendsItsBytesThroughTheFilePort) {
    const std::string area384x800 = "1B 57 00 00 00 00 80 01 20 03 ";
    const std::string area576x1400 = "1B 57 00 00 00 00 40 02 78 05 ";
    // Each case runs on a fresh port from the default settings, so alignment resolves only where
    // the case sets an area first. ESC $ (1B 24) carries x and GS $ (1D 24) carries y, each low
    // byte first. Drawn elements send x, then y, then the element itself.
    struct Case {
        const char* name;
        Call call;
        int result;
        std::string hex;
    } cases[] = {
        {"set area", [](void* h) { return WyPage_SetArea(h, 0, 200, 576, 1400); }, 1,
         "1B 57 00 00 C8 00 40 02 78 05"},
        {"set area, negative and large values",
         [](void* h) { return WyPage_SetArea(h, -2, 0x12345, 0, 1); }, 1,
         "1B 57 FE FF 45 23 00 00 01 00"},
        {"direction", [](void* h) { return WyPage_SetDirection(h, WyPageDirTopToBottom); }, 1,
         "1B 54 03"},
        {"direction, low byte", [](void* h) { return WyPage_SetDirection(h, 0x130); }, 1, "1B 54 30"},
        {"vertical position", [](void* h) { return WyPage_SetAbsoluteVerticalPosition(h, 300); }, 1,
         "1D 24 2C 01"},
        {"vertical position, negative",
         [](void* h) { return WyPage_SetAbsoluteVerticalPosition(h, -2); }, 1, "1D 24 FE FF"},
        {"print page", [](void* h) { return WyPage_PrintPage(h); }, 1, "1B 0C"},
        {"narrow text centred",
         [](void* h) {
             // Ten narrow characters are 120 dots: x = (384 - 120) / 2 = 132 = 0x84 and y = 0 + 24
             // - 3 = 21 = 0x15. At the end, x = 264 = 0x108.
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPage_DrawTextA(h, -2, 0, "ABCDEFGHIJ");
         },
         1, area384x800 + "1B 24 84 00 1D 24 15 00 " + Hex("ABCDEFGHIJ")},
        {"narrow text at the end",
         [](void* h) {
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPage_DrawTextA(h, -3, 0, "ABCDEFGHIJ");
         },
         1, area384x800 + "1B 24 08 01 1D 24 15 00 " + Hex("ABCDEFGHIJ")},
        {"GBK text",
         [](void* h) {
             // Two CJK characters are 48 dots: x = (384 - 48) / 2 = 168 = 0xA8, and the baseline
             // is 10 + 24 - 3 = 31 = 0x1F, followed by the GBK bytes.
             return WyPage_SetArea(h, 0, 0, 384, 800) &&
                    WyPage_DrawTextGbkW(h, -2, 10, L"\u4E2D\u56FD");
         },
         1, area384x800 + "1B 24 A8 00 1D 24 1F 00 D6 D0 B9 FA"},
        {"UTF-8 text at double size",
         [](void* h) {
             // Size 1, 1 goes out as 11 and doubles the cell. One CJK character is 48 wide: x =
             // 384 - 48 = 336 = 0x150 and the baseline is 60 + 48 - 3 = 105 = 0x69, followed by
             // three UTF-8 bytes.
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPos_SetCharSize(h, 1, 1) &&
                    WyPage_DrawTextUtf8W(h, -3, 60, L"\u4E2D");
         },
         1, area384x800 + "1D 21 11 1B 24 50 01 1D 24 69 00 E4 B8 AD"},
        // The positions go out before the text turns out not to convert.
        {"text GBK cannot hold",
         [](void* h) {
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPage_DrawTextGbkW(h, -2, 0, kEmoji);
         },
         0, area384x800 + "1B 24 A8 00 1D 24 15 00"},
        // A null text sends nothing, not even its position.
        {"null narrow text", [](void* h) { return WyPage_DrawTextA(h, -3, -3, nullptr); }, 0, ""},
        {"null GBK text", [](void* h) { return WyPage_DrawTextGbkW(h, -3, -3, nullptr); }, 0, ""},
        {"null UTF-8 text", [](void* h) { return WyPage_DrawTextUtf8W(h, -3, -3, nullptr); }, 0, ""},
        {"barcode",
         [](void* h) {
             // 200 dots of Codabar centre at 92 = 0x5C, and the bars' bottom is 100 + 60 - 1 = 159
             // = 0x9F. 1D 6B 47 08 carries the system and the data's 8 bytes.
             return WyPage_SetArea(h, 0, 0, 384, 800) &&
                    WyPage_DrawBarcode(h, -2, 100, WyBarcodeCodabar, "A123456A");
         },
         1, area384x800 + "1B 24 5C 00 1D 24 9F 00 1D 6B 47 08 " + Hex("A123456A")},
        {"barcode with the HRI font B above",
         [](void* h) {
             // Module width 3 makes 300 dots, so x = 384 - 300 = 84 = 0x54. An 18-dot font B line
             // above pushes the bars' bottom to 18 + 60 - 1 = 77 = 0x4D.
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPos_SetBarcodeHriPosition(h, WyHriAbove) &&
                    WyPos_SetBarcodeHriFont(h, WyHriFontB) && WyPos_SetBarcodeModuleWidth(h, 3) &&
                    WyPage_DrawBarcode(h, -3, 0, WyBarcodeCodabar, "A123456A");
         },
         1, area384x800 + "1D 48 01 1D 66 01 1D 77 03 1B 24 54 00 1D 24 4D 00 1D 6B 47 08 " +
                Hex("A123456A")},
        {"QR code",
         [](void* h) {
             // The symbol is 84 dots, so x = 384 - 84 = 300 = 0x12C. A QR code goes out at its
             // given y, 10, with no baseline shift.
             return WyPage_SetArea(h, 0, 0, 384, 800) &&
                    WyPage_DrawQRCode(h, -3, 10, 4, WyQrLevelL, "1234567890");
         },
         1, area384x800 + "1B 24 2C 01 1D 24 0A 00 " + kQr4L},
        // Layout uses what the printer received: values beyond their byte (or beyond 16
        // bits for the area) are placed as their low bits, as they print.
        {"barcode height 65535 goes out as 255, and its bottom is placed for 255",
         [](void* h) {
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPos_SetBarcodeHeight(h, 65535) &&
                    WyPage_DrawBarcode(h, -3, -3, WyBarcodeCodabar, "A123456A");
         },
         // 800 - (255 + 24) = 521, and the bars' bottom row 521 + 254 = 775.
         1, area384x800 + "1D 68 FF 1B 24 B8 00 1D 24 07 03 1D 6B 47 08 " + Hex("A123456A")},
        {"module width 258 goes out as 2",
         [](void* h) {
             // 258 keeps its low byte, 2, so the code is 200 dots again: x is 184 = 0xB8 and the
             // bottom is 59 = 0x3B.
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPos_SetBarcodeModuleWidth(h, 258) &&
                    WyPage_DrawBarcode(h, -3, 0, WyBarcodeCodabar, "A123456A");
         },
         1, area384x800 + "1D 77 02 1B 24 B8 00 1D 24 3B 00 1D 6B 47 08 " + Hex("A123456A")},
        {"HRI font 256 goes out as font A, 24 dots",
         [](void* h) {
             // 256 goes out as 00, font A, so the line is 24 dots: 800 - 84 = 716, and the bottom
             // is 716 + 59 = 775 = 0x307.
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPos_SetBarcodeHriFont(h, 256) &&
                    WyPage_DrawBarcode(h, 0, -3, WyBarcodeCodabar, "A123456A");
         },
         1, area384x800 + "1D 66 00 1B 24 00 00 1D 24 07 03 1D 6B 47 08 " + Hex("A123456A")},
        {"barcode system 256 + Codabar goes out as Codabar and is measured so",
         [](void* h) {
             // The system goes out as its low byte, 47, and the layout measures Codabar, so the
             // bytes match the plain barcode case.
             return WyPage_SetArea(h, 0, 0, 384, 800) &&
                    WyPage_DrawBarcode(h, -2, 100, 256 + WyBarcodeCodabar, "A123456A");
         },
         1, area384x800 + "1B 24 5C 00 1D 24 9F 00 1D 6B 47 08 " + Hex("A123456A")},
        {"area of 65536 + 384 by 65536 + 800 goes out as 384 x 800",
         [](void* h) {
             // The area keeps its low 16 bits, so ten letters centre at 132, and end-aligned their
             // baseline is 776 + 21 = 797 = 0x31D.
             return WyPage_SetArea(h, 0, 0, 65536 + 384, 65536 + 800) &&
                    WyPage_DrawTextA(h, -2, -3, "ABCDEFGHIJ");
         },
         1, area384x800 + "1B 24 84 00 1D 24 1D 03 " + Hex("ABCDEFGHIJ")},
        {"QR module size 260 goes out as 4",
         [](void* h) {
             // 260 goes out as 4, and the side is measured for 4.
             return WyPage_SetArea(h, 0, 0, 384, 800) &&
                    WyPage_DrawQRCode(h, -3, 10, 256 + 4, WyQrLevelL, "1234567890");
         },
         1, area384x800 + "1B 24 2C 01 1D 24 0A 00 " + kQr4L},
        {"QR level 257 goes out as level L",
         [](void* h) {
             // 257 and WyQrLevelL - 256 share L's low byte, so both send the same bytes as the
             // plain case.
             return WyPage_SetArea(h, 0, 0, 384, 800) &&
                    WyPage_DrawQRCode(h, -3, 10, 4, 256 + WyQrLevelL, "1234567890");
         },
         1, area384x800 + "1B 24 2C 01 1D 24 0A 00 " + kQr4L},
        {"QR level -255 goes out as level L",
         [](void* h) {
             return WyPage_SetArea(h, 0, 0, 384, 800) &&
                    WyPage_DrawQRCode(h, -3, 10, 4, WyQrLevelL - 256, "1234567890");
         },
         1, area384x800 + "1B 24 2C 01 1D 24 0A 00 " + kQr4L},
        // 0x34 is no level: the symbol is placed 0 wide, at the area's end.
        {"QR level 5 is no level the printer knows",
         [](void* h) {
             // The data "1" is still stored, in a command of length 4 (31 50 30 and the one data
             // byte), and x is 384 = 0x180.
             return WyPage_SetArea(h, 0, 0, 384, 800) &&
                    WyPage_DrawQRCode(h, -3, 10, 4, 5, "1");
         },
         1, area384x800 + "1B 24 80 01 1D 24 0A 00 " +
                "1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 34 1D 28 6B 04 00 31 50 30 31 " +
                "1D 28 6B 03 00 31 51 30"},
        {"fill", [](void* h) { return WyPage_FillRect(h, 10, 20, 100, 2, 1); }, 1,
         "1F 28 52 0A 00 00 0A 00 14 00 6D 00 15 01 01"},
        {"fill aligned",
         [](void* h) {
             // The fill command 1F 28 52 with length 0A 00 carries its corners big-endian and
             // inclusive, then the colour byte and 01. Here x0 = (384 - 100) / 2 = 142 = 008E, y0
             // = 800 - 2 = 798 = 031E, x1 = 241, y1 = 799, and the colour is 0.
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPage_FillRect(h, -2, -3, 100, 2, 0);
         },
         1, area384x800 + "1F 28 52 0A 00 00 8E 03 1E 00 F1 03 1F 00 01"},
        {"fill, corners wrap to 16 bits",
         [](void* h) { return WyPage_FillRect(h, 0xFFFF, INT_MAX, 2, 1, 1); }, 1,
         "1F 28 52 0A 00 FF FF FF FF 00 00 FF FF 01 01"},
        {"frame",
         [](void* h) {
             // A frame is an outer fill in its colour and an inner fill in the other colour:
             // 0..575 by 0..1399 in 1, then 1..574 by 1..1398 in 0.
             return WyPage_SetArea(h, 0, 0, 576, 1400) && WyPage_DrawRect(h, 0, 0, 576, 1400, 1, 1);
         },
         1, area576x1400 + "1F 28 52 0A 00 00 00 00 00 02 3F 05 77 01 01 " +
                "1F 28 52 0A 00 00 01 00 01 02 3E 05 76 00 01"},
        {"white frame, black inside",
         [](void* h) { return WyPage_DrawRect(h, 10, 10, 20, 20, 3, WyColorWhite); }, 1,
         "1F 28 52 0A 00 00 0A 00 0A 00 1D 00 1D 00 01 "
         "1F 28 52 0A 00 00 0D 00 0D 00 1A 00 1A 01 01"},
        {"frame of width 0", [](void* h) { return WyPage_DrawRect(h, 0, 0, 8, 8, 0, 0x101); }, 1,
         "1F 28 52 0A 00 00 00 00 00 00 07 00 07 01 01 "
         "1F 28 52 0A 00 00 00 00 00 00 07 00 07 00 01"},
        {"frame of width 255", [](void* h) { return WyPage_DrawRect(h, 0, 0, 576, 576, 255, 1); }, 1,
         "1F 28 52 0A 00 00 00 00 00 02 3F 02 3F 01 01 "
         "1F 28 52 0A 00 00 FF 00 FF 01 40 01 40 00 01"},
        // A frame that leaves nothing inside is a solid rectangle: no inner fill, whose
        // corners would cross and wrap (265,265 to 65390,65340 for the first).
        {"frame thicker than half the rectangle is solid",
         [](void* h) { return WyPage_DrawRect(h, 10, 10, 100, 50, 255, 1); }, 1,
         "1F 28 52 0A 00 00 0A 00 0A 00 6D 00 3B 01 01"},
        {"frame of exactly half the height is solid",
         [](void* h) { return WyPage_DrawRect(h, 0, 0, 100, 50, 25, 1); }, 1,
         "1F 28 52 0A 00 00 00 00 00 00 63 00 31 01 01"},
        {"frame of exactly half the width is solid",
         [](void* h) { return WyPage_DrawRect(h, 0, 0, 50, 100, 25, 0); }, 1,
         "1F 28 52 0A 00 00 00 00 00 00 31 00 63 00 01"},
        {"frame leaving two rows inside",
         [](void* h) { return WyPage_DrawRect(h, 0, 0, 100, 50, 24, 1); }, 1,
         "1F 28 52 0A 00 00 00 00 00 00 63 00 31 01 01 "
         "1F 28 52 0A 00 00 18 00 18 00 4B 00 19 00 01"},
        // The printer gets the width's low 16 bits: 65556 is a 20-dot rectangle, which a
        // 20-dot frame fills. An inner fill would run from (20, 20) to (65535, 79).
        {"frame as wide as a width past 16 bits is solid",
         [](void* h) { return WyPage_DrawRect(h, 0, 0, 65556, 100, 20, 1); }, 1,
         "1F 28 52 0A 00 00 00 00 00 00 13 00 63 01 01"},
        {"frame as high as a height past 16 bits is solid",
         [](void* h) { return WyPage_DrawRect(h, 0, 0, 100, 65556, 10, 0); }, 1,
         "1F 28 52 0A 00 00 00 00 00 00 63 00 13 00 01"},
        {"frame inside a height past 16 bits",
         [](void* h) { return WyPage_DrawRect(h, 0, 0, 100, 65556, 9, 1); }, 1,
         "1F 28 52 0A 00 00 00 00 00 00 63 00 13 01 01 "
         "1F 28 52 0A 00 00 09 00 09 00 5A 00 0A 00 01"},
        {"rectangle of no width", [](void* h) { return WyPage_DrawRect(h, 5, 5, 0, 10, 0, 1); }, 1,
         "1F 28 52 0A 00 00 05 00 05 00 04 00 0E 01 01"},
        // A width the command cannot carry sends nothing.
        {"frame of width 300", [](void* h) { return WyPage_DrawRect(h, 0, 0, 576, 1400, 300, 1); },
         0, ""},
        {"frame of width 256", [](void* h) { return WyPage_DrawRect(h, 0, 0, 576, 1400, 256, 1); },
         0, ""},
        {"frame of width -1", [](void* h) { return WyPage_DrawRect(h, 0, 0, 576, 1400, -1, 1); }, 0,
         ""},
        // Alignment codes are left alone in a direction the layout does not know.
        {"direction 48 leaves the centre code",
         [](void* h) {
             // In direction 48 the centre code is sent as it is, FE FF, while y 0 still gets its
             // baseline, 21.
             return WyPage_SetArea(h, 0, 0, 384, 800) && WyPage_SetDirection(h, 48) &&
                    WyPage_DrawTextA(h, -2, 0, "AB");
         },
         1, area384x800 + "1B 54 30 1B 24 FE FF 1D 24 15 00 41 42"},
        {"direction 3 centres along the height",
         [](void* h) {
             // Direction 3 aligns x along the height: x0 = (1400 - 700) / 2 = 350 = 015E, y0 =
             // (576 - 2) / 2 = 287 = 011F, and the corners are 1049 and 288.
             return WyPage_SetArea(h, 0, 0, 576, 1400) && WyPage_SetDirection(h, 3) &&
                    WyPage_FillRect(h, -2, -2, 700, 2, 1);
         },
         1, area576x1400 + "1B 54 03 1F 28 52 0A 00 01 5E 01 1F 04 19 01 20 01 01"},
    };
    // As the cases show, a frame whose doubled width reaches the rectangle's width or height,
    // taken as 16 bits, is one solid fill. For example, 25 in 50 is solid, while 24 leaves rows 24
    // and 25. Frame widths outside 0 to 255 send nothing and return 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sent s = OnFilePort(c.call);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(s.hex, c.hex);
    }
    // Entered from fresh settings, page mode sends exactly its twelve commands.
    const Sent enter = OnFilePort([](void* h) { return WyPage_EnterPageMode(h, 200, 200, 0, 0, 384, 800); });
    EXPECT_EQ(enter.result, 1);
    EXPECT_EQ(enter.hex, kEnter384x800);
}

TEST(PageCommandsTest, SettersCacheOnlyWhatWasWritten) {
    ScriptedIO port;
    void* h = OpenScripted(port);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WyPage_SetArea(h, 1, 2, 3, 4), 1);
    EXPECT_EQ(WyPage_SetDirection(h, 0x103), 1);
    const WyPrinterSettings& s = SettingsOf(h);
    EXPECT_EQ(std::vector<int>({s.pageAreaX, s.pageAreaY, s.pageAreaWidth, s.pageAreaHeight}),
              std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(s.pageDirection, 3);  // the byte the printer got
    // The area write reports 9 of its 10 bytes and the direction write 2 of its 3. Both are short
    // and return 0, and the cache must keep the earlier values.
    port.writeResults = {9, 2};
    EXPECT_EQ(WyPage_SetArea(h, 5, 6, 7, 8), 0);
    EXPECT_EQ(WyPage_SetDirection(h, 1), 0);
    EXPECT_EQ(std::vector<int>({s.pageAreaX, s.pageAreaY, s.pageAreaWidth, s.pageAreaHeight}),
              std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(s.pageDirection, 3);
    // The area as the printer reads it: four unsigned 16-bit values.
    port.writeResults.clear();
    // -2 caches 65534, 0x12345 caches 0x2345, 65536 + 384 caches 384 and -1 caches 65535; with the
    // script empty every write completes, as the expected 1 shows.
    EXPECT_EQ(WyPage_SetArea(h, -2, 0x12345, 65536 + 384, -1), 1);
    EXPECT_EQ(std::vector<int>({s.pageAreaX, s.pageAreaY, s.pageAreaWidth, s.pageAreaHeight}),
              std::vector<int>({65534, 0x2345, 384, 65535}));
    WyPort_Close(h);
}

TEST(PageCommandsTest, EnterPageModeStopsAtTheFirstStepThatFails) {
    // The lengths of the twelve commands, in order.
    const int lengths[] = {4, 2, 10, 3, 3, 3, 4, 3, 3, 3, 3, 3};
    // For each step k, the steps before k report their full length and step k reports -1.
    // EnterPageMode must then return 0 after exactly k writes.
    for (int failing = 1; failing <= 12; ++failing) {
        SCOPED_TRACE("step " + std::to_string(failing) + " fails");
        ScriptedIO port;
        void* h = OpenScripted(port);
        ASSERT_NE(h, nullptr);
        // Width scale is 1 beforehand, so its reset to 0 by the eighth command, 1D 21 00, can be
        // seen.
        ASSERT_EQ(WyPos_SetCharSize(h, 1, 1), 1);
        // Only EnterPageMode's writes are counted.
        port.writes.clear();
        for (int i = 0; i + 1 < failing; ++i) port.writeResults.push_back(lengths[i]);
        port.writeResults.push_back(-1);
        EXPECT_EQ(WyPage_EnterPageMode(h, 200, 200, 0, 0, 384, 800), 0);
        EXPECT_EQ(port.writes.size(), static_cast<std::size_t>(failing));
        // What went out before the failure stays cached; nothing after it is touched.
        const WyPrinterSettings& s = SettingsOf(h);
        // The area is the third command and the size the eighth; each is cached only when its own
        // step and all earlier ones went out.
        EXPECT_EQ(s.pageAreaWidth, failing > 3 ? 384 : 0);
        EXPECT_EQ(s.charWidthScale, failing > 8 ? 0 : 1);
        WyPort_Close(h);
    }
}

TEST(PageCommandsTest, DrawFunctionsStopAtTheFirstCommandNotWritten) {
    struct Draw {
        const char* name;
        Call call;
    } draws[] = {
        {"narrow text", [](void* h) { return WyPage_DrawTextA(h, -2, 0, "AB"); }},
        {"GBK text", [](void* h) { return WyPage_DrawTextGbkW(h, -2, 0, L"\u4E2D"); }},
        {"UTF-8 text", [](void* h) { return WyPage_DrawTextUtf8W(h, -2, 0, L"\u4E2D"); }},
        {"barcode", [](void* h) { return WyPage_DrawBarcode(h, -2, 0, WyBarcodeCode128, "12"); }},
        {"QR code", [](void* h) { return WyPage_DrawQRCode(h, -2, 0, 4, WyQrLevelL, "12"); }},
    };
    for (const Draw& d : draws) {
        // 1: ESC $ fails; 2: GS $ fails; 3: the element is short.
        for (int failing = 1; failing <= 3; ++failing) {
            SCOPED_TRACE(std::string(d.name) + ", command " + std::to_string(failing) + " fails");
            ScriptedIO port;
            void* h = OpenScripted(port);
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(WyPage_SetArea(h, 0, 0, 384, 800), 1);
            port.writes.clear();
            // Earlier commands report 4 bytes, which is complete for both position commands; the
            // failing one reports 1 byte, which is short for every command.
            for (int i = 1; i < failing; ++i) port.writeResults.push_back(4);
            port.writeResults.push_back(1);
            EXPECT_EQ(d.call(h), 0);
            // Nothing is written after a short write.
            EXPECT_EQ(port.writes.size(), static_cast<std::size_t>(failing));
            WyPort_Close(h);
        }
    }
}

TEST(PageCommandsTest, FrameSendsItsInsideEvenWhenTheOutsideFailed) {
    // The outer fill fails with -1, comes 1 byte short at 14, or succeeds at 15 (the 5 header
    // bytes and 10 parameters). The inner write then reports 15, or 3 after a good outer fill.
    for (int outer : {-1, 14, 15}) {
        SCOPED_TRACE("outer fill wrote " + std::to_string(outer));
        ScriptedIO port;
        void* h = OpenScripted(port);
        ASSERT_NE(h, nullptr);
        port.writeResults = {outer, outer == 15 ? 3 : 15};
        // The result is 0 in all three cases, yet the inner fill is still written after a failed
        // outer fill.
        EXPECT_EQ(WyPage_DrawRect(h, 0, 0, 576, 1400, 1, 1), 0);
        ASSERT_EQ(port.writes.size(), 2u);
        EXPECT_EQ(Hex(port.writes[1]), "1F 28 52 0A 00 00 01 00 01 02 3E 05 76 00 01");
        WyPort_Close(h);
    }
}

TEST(PageCommandsTest, SolidFrameTakesItsResultFromItsOneFill) {
    // A frame of 255 in 100 by 50 is one fill, and its result is 1 only when all 15 bytes went
    // out.
    for (int outer : {15, 14, -1}) {
        SCOPED_TRACE("the fill wrote " + std::to_string(outer));
        ScriptedIO port;
        void* h = OpenScripted(port);
        ASSERT_NE(h, nullptr);
        port.writeResults = {outer};
        EXPECT_EQ(WyPage_DrawRect(h, 10, 10, 100, 50, 255, 1), outer == 15 ? 1 : 0);
        EXPECT_EQ(port.writes.size(), 1u);
        WyPort_Close(h);
    }
}

TEST(PageCommandsTest, EveryAliasSendsAndReturnsWhatItsTargetDoes) {
    struct AliasPair {
        const char* name;
        Call alias;
        Call target;
        int result;
    };
// Builds a pair from one argument list: the name is the function and its arguments as text,
// fn##_Alias names the alias, and both lambdas call with the same arguments.
#define PAGE_ALIAS(fn, args, result) \
    AliasPair{#fn #args, [](void* h) { return fn##_Alias args; }, [](void* h) { return fn args; }, result}
    // UTF-8 can carry the emoji, so the UTF-8 pair returns 1 where the GBK pair returns 0; a frame
    // of width 300 returns 0.
    const AliasPair pairs[] = {
        PAGE_ALIAS(WyPage_EnterPageMode, (h, 200, 200, 0, 0, 576, 200), 1),
        PAGE_ALIAS(WyPage_SetArea, (h, 0, 200, 576, 1400), 1),
        PAGE_ALIAS(WyPage_SetDirection, (h, 3), 1),
        PAGE_ALIAS(WyPage_PrintPage, (h), 1),
        PAGE_ALIAS(WyPage_DrawTextA, (h, -2, 0, "Print Store"), 1),
        PAGE_ALIAS(WyPage_DrawTextA, (h, -2, 0, nullptr), 0),
        PAGE_ALIAS(WyPage_DrawTextGbkW, (h, -3, 60, L"\u4E2D"), 1),
        PAGE_ALIAS(WyPage_DrawTextGbkW, (h, -3, 60, kEmoji), 0),
        PAGE_ALIAS(WyPage_DrawTextUtf8W, (h, -3, 60, kEmoji), 1),
        PAGE_ALIAS(WyPage_DrawBarcode, (h, -2, 100, WyBarcodeCodabar, "A123456A"), 1),
        PAGE_ALIAS(WyPage_DrawQRCode, (h, -3, 10, 4, WyQrLevelL, "1234567890"), 1),
        PAGE_ALIAS(WyPage_FillRect, (h, 10, 20, 100, 2, 1), 1),
        PAGE_ALIAS(WyPage_DrawRect, (h, 0, 0, 576, 1400, 1, 1), 1),
        PAGE_ALIAS(WyPage_DrawRect, (h, 0, 0, 576, 1400, 300, 1), 0),
    };
#undef PAGE_ALIAS
    for (const AliasPair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        // In an area, so that the alignment codes resolve.
        const auto inArea = [](const Call& call) {
            // Sets the 384 by 800 area first so that alignment codes resolve; -1 reports a failed
            // SetArea, a value no case expects.
            return OnFilePort([&](void* h) { return WyPage_SetArea(h, 0, 0, 384, 800) ? call(h) : -1; });
        };
        const Sent viaAlias = inArea(pair.alias);
        const Sent viaTarget = inArea(pair.target);
        EXPECT_EQ(viaTarget.result, pair.result);
        EXPECT_EQ(viaAlias.result, viaTarget.result);
        EXPECT_EQ(viaAlias.hex, viaTarget.hex);
        // The alias also returns 0 for a null handle.
        EXPECT_EQ(pair.alias(nullptr), 0);
    }
}

TEST(PageCommandsTest, NullAndUnregisteredHandlesGiveZero) {
    // The address of a local int was never registered, so the lookup finds no handle for it.
    int notAHandle = 0;
    // Each WyPage_ call must return 0 both for null and for this unregistered pointer.
    for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(&notAHandle)}) {
        EXPECT_EQ(WyPage_EnterPageMode(h, 200, 200, 0, 0, 384, 800), 0);
        EXPECT_EQ(WyPage_SetArea(h, 0, 0, 384, 800), 0);
        EXPECT_EQ(WyPage_SetDirection(h, 0), 0);
        EXPECT_EQ(WyPage_SetAbsoluteVerticalPosition(h, 0), 0);
        EXPECT_EQ(WyPage_PrintPage(h), 0);
        EXPECT_EQ(WyPage_DrawTextA(h, 0, 0, "A"), 0);
        EXPECT_EQ(WyPage_DrawTextGbkW(h, 0, 0, L"A"), 0);
        EXPECT_EQ(WyPage_DrawTextUtf8W(h, 0, 0, L"A"), 0);
        EXPECT_EQ(WyPage_DrawBarcode(h, 0, 0, WyBarcodeCode128, "1"), 0);
        EXPECT_EQ(WyPage_DrawQRCode(h, 0, 0, 4, WyQrLevelL, "1"), 0);
        EXPECT_EQ(WyPage_FillRect(h, 0, 0, 1, 1, 1), 0);
        EXPECT_EQ(WyPage_DrawRect(h, 0, 0, 1, 1, 1, 1), 0);
    }
}
