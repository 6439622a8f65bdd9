// The sample tickets in standard (line) mode: a shop receipt for 58 mm paper and a
// restaurant order for 80 mm paper. This file is UTF-8; the order's texts go to the
// printer as UTF-8.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstring>
#include <string>

#include "printjob.h"
#include "sampletickets.h"
#include "sampletickets_steps.h"
#include "wyprinter.h"

namespace {

// -- 58 mm shop receipt: ASCII texts sent as they are

// Prices end at dot 384: each is right-aligned by the position it starts at.
void printPriceRow(void* printer, const char* name, int x, const char* price) {
    // Name and price go out on one line: after the name, the price jumps to absolute dot x and the
    // feed ends the line. The x values passed assume 12 dots a character, so the 6-character
    // "$10.00" starts at 312 and the 7-character "$100.00" at 300.
    WyPos_PrintTextA(printer, name);
    WyPos_SetAbsoluteHorizontalPosition(printer, x);
    WyPos_PrintTextA(printer, price);
    WyPos_FeedLines(printer, 1);
}

// -- 80 mm restaurant order: wide texts sent as UTF-8

const wchar_t kRestaurant[] = L"川味小馆";
const wchar_t kRestaurantWithBranch[] = L"川味小馆（中山路店）";

// Rule A spans the paper in three segments; rule B is a short stroke at the left.
const int kRuleAStarts[] = {0, 201, 401};
// The three ranges, 0–200, 201–400 and 401–575, meet without a gap and cover all 576 dots of the
// 80 mm line.
const int kRuleAEnds[] = {200, 400, 575};
const int kRuleBStarts[] = {0};
const int kRuleBEnds[] = {120};

void printRuleA(void* printer, int times) {
    // The count passed must match the arrays' length, 3 here and 1 in rule B; times prints that
    // many rule lines one after another.
    for (int i = 0; i < times; ++i) WyPos_PrintLineSegments(printer, 3, kRuleAStarts, kRuleAEnds);
}

void printRuleB(void* printer, int times) {
    for (int i = 0; i < times; ++i) WyPos_PrintLineSegments(printer, 1, kRuleBStarts, kRuleBEnds);
}

// The text may end in "\r\n"; a row's last column carries it, so earlier columns stay on the same
// line.
void printColumn(void* printer, int x, const wchar_t* text) {
    WyPos_SetAbsoluteHorizontalPosition(printer, x);
    WyPos_PrintTextUtf8W(printer, text);
}

// Every dish row has quantity 1 and price ¥23.50. The columns at 80, 200 and 480 match the
// tableware row further down.
void printDishRow(void* printer, const wchar_t* dish) {
    printColumn(printer, 80, dish);
    printColumn(printer, 200, L"1");
    printColumn(printer, 480, L"¥23.50\r\n");
}

}  // namespace

void testStandardMode58mmSampleTicket1(void* printer) {
    WyPos_ResetPrinter(printer);
    WyPos_PrintTextA(printer, "123xxstreet,xxxcity,xxxxstate\r\n");
    WyPos_SetAlignment(printer, WyAlignRight);
    WyPos_PrintTextA(printer, "TEL 9999-99-9999  C#2\r\n");
    // The date holds only ASCII characters, so its UTF-8 bytes can go out through the plain-text
    // call.
    const QByteArray now =
        QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toUtf8();
    WyPos_SetAlignment(printer, WyAlignCenter);
    WyPos_PrintTextA(printer, now.constData());
    // The date text has no line end of its own: the first feed ends its line and the second leaves
    // a blank one.
    WyPos_FeedLines(printer, 1);
    WyPos_FeedLines(printer, 1);

    printPriceRow(printer, "apples", 312, "$10.00");
    printPriceRow(printer, "grapes", 312, "$20.00");
    printPriceRow(printer, "bananas", 312, "$30.00");
    printPriceRow(printer, "lemons", 312, "$40.00");
    // "$100.00" is one character longer, so it starts 12 dots earlier.
    printPriceRow(printer, "oranges", 300, "$100.00");
    WyPos_FeedLines(printer, 1);
    printPriceRow(printer, "Before adding tax", 300, "$200.00");
    printPriceRow(printer, "tax 5.0%", 312, "$10.00");

    // An underlined line of blanks rules off the items.
    char rule[100] = {};
    // The other 68 bytes stay zero and end the string; 32 blanks at 12 dots fill the 384-dot line.
    std::memset(rule, ' ', 32);
    WyPos_SetUnderline(printer, 2);
    WyPos_PrintTextA(printer, rule);
    WyPos_SetUnderline(printer, 0);
    WyPos_FeedLines(printer, 1);

    // Double width: "$190.00" is 7 characters at 24 dots, 168 dots, so it starts at 384 − 168 =
    // 216.
    WyPos_SetCharSize(printer, 1, 0);
    WyPos_PrintTextA(printer, "total");
    WyPos_SetAbsoluteHorizontalPosition(printer, 216);
    WyPos_PrintTextA(printer, "$190.00");
    WyPos_SetCharSize(printer, 0, 0);
    WyPos_FeedLines(printer, 1);

    printPriceRow(printer, "Customer's payment", 300, "$200.00");
    printPriceRow(printer, "Change", 312, "$10.00");

    // The barcode is printed with the style in force, so the style is set first.
    setTicketBarcodeStyle(printer);
    WyPos_PrintBarcode(printer, WyBarcodeUpcA, "12345678901");

    beepAndEndTicket(printer);
}

void testStandardMode80mmSampleTicket1(void* printer) {
    WyPos_ResetPrinter(printer);
    WyPos_FeedLines(printer, 2);
    // Selected after the reset and before any wide text goes out.
    selectCjkEncoding(printer, WyCjkEncodingUtf8);

    printRuleA(printer, 2);
    WyPos_FeedLines(printer, 2);

    WyPos_SetAlignment(printer, WyAlignRight);
    WyPos_PrintTextUtf8W(printer, L"服务台\r\n");
    WyPos_FeedLines(printer, 2);

    printRuleB(printer, 3);
    WyPos_FeedDots(printer, 10);

    WyPos_SetAlignment(printer, WyAlignLeft);
    WyPos_SetEmphasized(printer, 1);
    WyPos_SetCharSize(printer, 1, 1);
    printColumn(printer, 12, L"圆桌");
    WyPos_FeedDots(printer, 0);
    WyPos_SetCharSize(printer, 0, 0);
    WyPos_FeedDots(printer, 10);

    printRuleB(printer, 3);
    WyPos_FeedLines(printer, 1);
    WyPos_SetEmphasized(printer, 0);

    // Unlike the 58 mm receipt's current time, this date is fixed text.
    const std::wstring header =
        std::wstring(kRestaurantWithBranch) + L"\r\n2018年2月7日15:51:00\r\n\r\n";
    WyPos_PrintTextUtf8W(printer, header.c_str());

    printRuleA(printer, 6);

    WyPos_SetAlignment(printer, WyAlignCenter);
    WyPos_SetCharSize(printer, 1, 1);
    WyPos_PrintTextUtf8W(printer, L"\r\n15-D-一楼-大厅-散座\r\n");
    WyPos_SetAlignment(printer, WyAlignLeft);
    WyPos_SetCharSize(printer, 0, 0);

    WyPos_PrintTextUtf8W(printer, L"\r\n扫码点餐订单\r\n店内用餐\r\n7人\r\n");

    printRuleA(printer, 4);

    // The leading "\r\n" leaves a blank line between the rule and the category name.
    printColumn(printer, 0, L"\r\n热菜类\r\n");
    printDishRow(printer, L"鱼香肉丝");
    printDishRow(printer, L"麻辣鸡丝");

    printColumn(printer, 0, L"凉菜类\r\n");
    printDishRow(printer, L"凉拌腐竹");
    printDishRow(printer, L"糖醋花生");

    printRuleA(printer, 4);
    WyPos_FeedDots(printer, 30);

    printColumn(printer, 80, L"消毒餐具");
    printColumn(printer, 200, L"7");
    printColumn(printer, 480, L"¥14.00\r\n");

    WyPos_FeedLines(printer, 2);
    printRuleA(printer, 6);
    WyPos_FeedLines(printer, 1);

    printColumn(printer, 0, L"在线支付");
    printColumn(printer, 480, L"¥114.00\r\n");

    WyPos_PrintTextUtf8W(printer, L"备注\r\n");
    // The remark's wrapped lines start at the dish column. The margin goes back to 0 at once so
    // that later rows start at the left edge.
    WyPos_SetLeftMargin(printer, 80);
    WyPos_PrintTextUtf8W(
        printer, L"所有菜都不要放葱，口味要微辣。百事可乐不要加冰。上菜快点，太慢了！！\r\n\r\n");
    WyPos_SetLeftMargin(printer, 0);

    printRuleA(printer, 2);
    WyPos_FeedLines(printer, 1);

    WyPos_SetAlignment(printer, WyAlignCenter);
    // The centre alignment set just above places the QR code.
    WyPos_PrintQRCodeByVersion(printer, 0, WyQrLevelL, kRestaurant);

    WyPos_PrintTextUtf8W(printer, L"\r\n用心服务每一天\r\n60001240505\r\n\r\n");

    printRuleA(printer, 2);

    // The order ends cut, with both drawers kicked, and the job's result comes from the final
    // beep.
    cutOpenDrawersAndEndTicket(printer);
}
