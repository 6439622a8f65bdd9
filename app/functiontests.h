// The catalogue's tests of single commands, queries, parameter dialogs, black-mark paper,
// label mode and file printing. Each takes the printer handle (null when no port is
// open), runs on the GUI thread, reports a failed command in the write-failed box and
// ends every job it sent something for with WyPort_EndJob.
#ifndef BRINDLE_FUNCTIONTESTS_H
#define BRINDLE_FUNCTIONTESTS_H

#include <QString>

void testPrintSelfTestPage(void* printer);
void testResetPrinter(void* printer);
void testFontCheck(void* printer);

void testQueryPrinterBufferEmpty(void* printer);
void testQueryPrinterStatus(void* printer);
void testQueryPrintResult(void* printer);

void testKickOutDrawer1(void* printer);
void testKickOutDrawer2(void* printer);
void testBeep(void* printer);
void testFeedAndHalfCutPaper(void* printer);
void testFullCutPaper(void* printer);
void testHalfCutPaper(void* printer);
void testSetPrintSpeed(void* printer);
void testSetPrintDensity(void* printer);
void testSetPrintHeatPara(void* printer);

void testEnableBlackMarkMode(void* printer);
void testDisableBlackMarkMode(void* printer);
void testSetBlackMarkFindLength(void* printer);
void testFindBlackMark(void* printer);
void testSetBlackMarkPaperPrintPosition(void* printer);
void testSetBlackMarkPaperCutPosition(void* printer);
void testPrintOnBlackMark(void* printer);
void testFullCutBlackMarkPaper(void* printer);
void testHalfCutBlackMarkPaper(void* printer);

void testEnableLabelMode(void* printer);
void testDisableLabelMode(void* printer);
void testCalibrateLabel(void* printer);
void testFeedLabel(void* printer);

void testPrintBinFile(void* printer);
void testPrintTxtFile(void* printer);

// What the three query tests show for a query's result.
QString printerBufferEmptyText(int result);
QString printerStatusText(int status);
QString printResultText(int result);

#endif
