// Barcode widths in modules, as page layout needs them.
#include <gtest/gtest.h>

#include <string>

#include "wybarcode.h"

namespace {

struct WidthCase {
    int system;  // 65 to 73; the same system numbered 0 to 8 must give the same count
    std::string data;
    int modules;
};

const std::vector<WidthCase>& Cases() {
    static const std::vector<WidthCase> cases = {
        // UPC-A and UPC-E through zint; text zint rejects counts 0.
        {WyBarcodeUpcA, "12345678901", 95},
        {WyBarcodeUpcA, "123456789012", 95},
        {WyBarcodeUpcA, "ABC", 0},
        {WyBarcodeUpcA, "", 0},
        {WyBarcodeUpcE, "0123456", 51},
        {WyBarcodeUpcE, "ABC", 0},
        // EAN-13 and EAN-8 are fixed, whatever the text.
        {WyBarcodeEan13, "4006381333931", 97},
        {WyBarcodeEan13, "", 97},
        {WyBarcodeEan13, "not digits", 97},
        {WyBarcodeEan8, "96385074", 67},
        {WyBarcodeEan8, "", 67},
        // Code 39 with wide elements of 3 modules: 16 per character and 31 for start/stop.
        {WyBarcodeCode39, "39", 63},
        {WyBarcodeCode39, "AB", 63},
        {WyBarcodeCode39, "ab", 63},
        {WyBarcodeCode39, "-. $/+%", 16 * 7 + 31},
        {WyBarcodeCode39, std::string(74, 'Z'), 16 * 74 + 31},
        {WyBarcodeCode39, std::string(75, 'Z'), 0},
        {WyBarcodeCode39, "A*B", 0},
        {WyBarcodeCode39, "A_B", 0},
        {WyBarcodeCode39, "\xC4", 0},
        {WyBarcodeCode39, "", 0},
        // Interleaved 2 of 5: every byte counts, rounded up to pairs, 8n + 9.
        {WyBarcodeItf, "25", 25},
        {WyBarcodeItf, "123", 41},
        {WyBarcodeItf, "1234", 41},
        {WyBarcodeItf, "", 9},
        // Codabar with wide elements of 3 modules: 12 for digits, "-" and "$", 14 otherwise.
        {WyBarcodeCodabar, "A123456A", 100},
        {WyBarcodeCodabar, "a-$b", 14 + 12 + 12 + 14},
        {WyBarcodeCodabar, "C:/.+D", 6 * 14},
        {WyBarcodeCodabar, "A" + std::string(58, '0') + "A", 28 + 58 * 12},
        {WyBarcodeCodabar, "A" + std::string(59, '0') + "A", 0},
        {WyBarcodeCodabar, "123456", 0},
        {WyBarcodeCodabar, "A123456", 0},
        {WyBarcodeCodabar, "A12E4A", 0},
        {WyBarcodeCodabar, "", 0},
        // Code 93 and Code 128 through zint.
        {WyBarcodeCode93, "ABC", 64},
        {WyBarcodeCode93, "abc", 91},
        {WyBarcodeCode93, "", 0},
        {WyBarcodeCode128, "ABC", 68},
        {WyBarcodeCode128, "12345678", 79},  // digit pairs in code set C
        {WyBarcodeCode128, "", 0},
    };
    return cases;
}

}  // namespace

TEST(BarcodeWidthTest, EverySystemUnderBothNumberings) {
    for (const WidthCase& c : Cases()) {
        SCOPED_TRACE("system " + std::to_string(c.system) + " data \"" + c.data + "\"");
        EXPECT_EQ(WyBarcode_Width(c.data.c_str(), c.system), c.modules);
        EXPECT_EQ(WyBarcode_Width(c.data.c_str(), c.system - WyBarcodeUpcA), c.modules);
    }
}

TEST(BarcodeWidthTest, PerSystemFunctionsAgreeWithTheDispatcher) {
    const struct {
        int system;
        int (*width)(const char*);
    } functions[] = {
        {WyBarcodeUpcE, &WyBarcode_UpcEWidth},       {WyBarcodeCode39, &WyBarcode_Code39Width},
        {WyBarcodeItf, &WyBarcode_ItfWidth},         {WyBarcodeCodabar, &WyBarcode_CodabarWidth},
        {WyBarcodeCode93, &WyBarcode_Code93Width},   {WyBarcodeCode128, &WyBarcode_Code128Width},
    };
    for (const auto& f : functions) {
        for (const WidthCase& c : Cases()) {
            if (c.system != f.system) continue;
            SCOPED_TRACE(c.data);
            EXPECT_EQ(f.width(c.data.c_str()), c.modules);
        }
    }
}

TEST(BarcodeWidthTest, OtherSystemCodesCountZero) {
    for (int system : {-1, 9, 10, 64, 74, 255, -65, 65 + 256}) {
        SCOPED_TRACE(system);
        EXPECT_EQ(WyBarcode_Width("12345678", system), 0);
        EXPECT_EQ(WyBarcode_Width("", system), 0);
    }
}

TEST(BarcodeWidthTest, NullDataCountsZeroWhereTheTextMatters) {
    for (int system : {0, 1, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(system);
        EXPECT_EQ(WyBarcode_Width(nullptr, system), 0);
    }
}
