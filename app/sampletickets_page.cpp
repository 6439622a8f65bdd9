// The sample tickets laid out on a page: a lottery-style ticket (58 mm) and a consignment
// note (80 mm) in page mode, and two labels in label mode. This file is UTF-8; the texts go
// to the printer as UTF-8 or GBK, each ticket after selecting that encoding.
#include <string>

#include "printjob.h"
#include "sampletickets.h"
#include "sampletickets_steps.h"
#include "wyprinter.h"

namespace {

// -- 58 mm ticket

std::wstring numberBlock() {
    std::wstring block;
    for (int i = 0; i < 5; ++i) block += L" A: 02  07  10  17  20  21  25\r\n";
    return block;
}

// -- 80 mm consignment note

// A rule across the rotated body: 1400 dots along the area, 2 thick.
void rule(void* printer, int y) { WyPage_FillRect(printer, 0, y, 1400, 2, WyColorBlack); }

struct NoteText {
    int x;
    const wchar_t* text;
};

// One row of the body: its texts at y, then its rule (none after the last row).
void noteRow(void* printer, int y, std::initializer_list<NoteText> texts, int ruleY) {
    for (const NoteText& t : texts) WyPage_DrawTextGbkW(printer, t.x, y, t.text);
    if (ruleY >= 0) rule(printer, ruleY);
}

std::wstring declaration() {
    const std::wstring group =
        L"1、不得虚假报货名 2、不得虚假报货名 3、不得虚假报货名 4、不得虚假报货名 "
        L"5、不得虚假报货名 6、不得虚假报货名 7、不得虚假报货名 8、不得虚假报货名";
    std::wstring text = L"声明：";
    for (int i = 0; i < 4; ++i) text += (i ? L" " : L"") + group;
    return text;
}

// -- Labels

// The two label tickets differ only in the page and the model.
void printSampleLabel(void* printer, int width, int height, const wchar_t* model) {
    selectCjkEncoding(printer, WyCjkEncodingGbk);
    WyLabel_PageBegin(printer, 0, 0, width, height, 0);
    WyLabel_DrawRect(printer, 0, 0, width, height, 1, 1);
    WyLabel_DrawText(printer, 10, 10, 24, 0, model);
    WyLabel_DrawText(printer, 10, 40, 24, 0, L"MFG ：0000");
    // Type 8, height 60, module width 2, rotation 0.
    WyLabel_DrawBarcode(printer, 10, 70, 8, 60, 2, 0, "No.123456");
    WyLabel_PageEnd(printer);
    WyLabel_PagePrint(printer, 1);
    beepAndEndTicket(printer);
}

// Page tickets end back in standard mode, cut and open both drawers.
void leavePageModeAndFinish(void* printer) {
    WyPos_SelectStandardMode(printer);
    cutOpenDrawersAndEndTicket(printer);
}

}  // namespace

void testPageMode58mmSampleTicket1(void* printer) {
    WyPage_EnterPageMode(printer, 200, 200, 0, 0, 384, 800);
    selectCjkEncoding(printer, WyCjkEncodingUtf8);

    WyPos_SetCharSize(printer, 1, 1);
    WyPage_DrawTextUtf8W(printer, WyPageAlignCenter, 10, L"中国福利彩票");
    WyPos_SetCharSize(printer, 0, 0);

    WyPage_DrawTextUtf8W(printer, 0, 60, L"销售期2015033");
    WyPage_DrawTextUtf8W(printer, WyPageAlignEnd, 60, L"兑奖期2015033");
    WyPage_DrawTextUtf8W(printer, 0, 90, L"站号230902001");
    WyPage_DrawTextUtf8W(printer, WyPageAlignEnd, 90, L"7639-A");
    WyPage_DrawTextUtf8W(printer, 0, 120, L"注数5");
    WyPage_DrawTextUtf8W(printer, WyPageAlignEnd, 120, L"金额10.00");

    WyPos_SetLineSpacing(printer, 60);
    WyPos_SetCharSize(printer, 0, 1);
    WyPos_SetUnderline(printer, 2);
    WyPage_DrawTextUtf8W(printer, 0, 160, numberBlock().c_str());
    WyPos_SetCharSize(printer, 0, 0);
    WyPos_SetUnderline(printer, 0);
    WyPos_SetLineSpacing(printer, 30);

    // The layout sizes the barcode from these settings.
    setTicketBarcodeStyle(printer);
    WyPage_DrawBarcode(printer, 0, 460, WyBarcodeCode128, "1234567890");
    WyPage_DrawQRCode(printer, 284, 460, 4, WyQrLevelL, "1234567890");

    WyPage_PrintPage(printer);
    leavePageModeAndFinish(printer);
}

void testPageMode80mmSampleTicket1(void* printer) {
    // The heading, on an area of its own.
    WyPage_EnterPageMode(printer, 200, 200, 0, 0, 576, 200);
    selectCjkEncoding(printer, WyCjkEncodingGbk);
    WyPos_SetCharSize(printer, 1, 1);
    WyPage_DrawTextA(printer, WyPageAlignCenter, 0, "Print Store");
    // Six underscores eight times wide span the 576 dots.
    WyPos_SetCharSize(printer, 7, 1);
    WyPage_DrawTextA(printer, WyPageAlignCenter, 48, "______");
    WyPage_DrawBarcode(printer, WyPageAlignCenter, 100, WyBarcodeCode128, "No.201804190001");

    // The body below it, framed and printed along the paper.
    WyPage_SetArea(printer, 0, 200, 576, 1400);
    WyPage_DrawRect(printer, 0, 0, 576, 1400, 1, 1);
    WyPage_SetDirection(printer, WyPageDirTopToBottom);
    WyPos_SetCharSize(printer, 1, 1);
    WyPage_DrawTextGbkW(printer, WyPageAlignCenter, 0, L"Print物流（测试）托运单");
    WyPos_SetCharSize(printer, 0, 0);

    noteRow(printer, 64,
            {{0, L"发站：东站"},
             {300, L"到站：南城 0100-6640721"},
             {600, L"托运日期：2016-05-24"},
             {900, L"运单号：601052400032"}},
            91);
    noteRow(printer, 96, {{0, L"收货人"}, {300, L"电话：13912345670"}, {600, L"运费：提付10"}}, 123);
    noteRow(printer, 128,
            {{0, L"发货人"}, {300, L"电话：13912345670"}, {600, L"会员号"}, {900, L"代收款：1000"}},
            155);
    noteRow(printer, 160,
            {{0, L"货物名称"},
             {150, L"件数"},
             {300, L"重量"},
             {450, L"体积"},
             {600, L"保价额"},
             {750, L"保价费"},
             {900, L"交货方式"},
             {1050, L"自提"}},
            187);
    noteRow(printer, 192, {{0, L"配件"}, {900, L"送货费"}}, 219);
    noteRow(printer, 224, {{0, L"托运地址"}, {150, L"东风路12号"}, {900, L"预付运费"}}, 251);
    noteRow(printer, 256, {{0, L"到站地址"}, {150, L"南湖路8号"}, {900, L"提付合计"}}, 283);
    noteRow(printer, 288, {{0, L"备注"}, {900, L"返款"}}, 315);
    const std::wstring declared = declaration();
    noteRow(printer, 320, {{0, declared.c_str()}}, 525);
    noteRow(printer, 530,
            {{0, L"服务查询：5146620"}, {300, L"发货人签名"}, {600, L"第一联"}, {900, L"制单"}},
            -1);

    WyPage_PrintPage(printer);
    leavePageModeAndFinish(printer);
}

void testLabelMode55mmx30mmSampleTicket1(void* printer) {
    printSampleLabel(printer, 384, 200, L"型号：R3X+");
}

void testLabelMode76mmx50mmSampleTicket1(void* printer) {
    printSampleLabel(printer, 576, 360, L"型号：R4X+");
}
