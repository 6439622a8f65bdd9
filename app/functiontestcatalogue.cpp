/*
 * Builds the flat list of named function tests and groups it into categories for the Normal tab.
 * buildFunctionTestEntries gives one entry per row, with translated category and item names and
 * the test to run. groupFunctionTestEntries folds the entries in order. It uses
 * findFunctionTestCategory to reuse or append each category, and fills the item list and the
 * name-to-callback map together. Grouping compares the translated names, so it is the translated
 * category texts that decide which rows go together.
 */
#include "functiontestcatalogue.h"

#include <QObject>

#include "functiontests.h"
#include "sampletickets.h"

QList<FunctionTestEntry> buildFunctionTestEntries() {
    // Both drawer rows share one translated stem with a fixed digit appended, so untranslated they
    // read "KickOutDrawer1" and "KickOutDrawer2".
    const QString drawer = QObject::tr("KickOutDrawer");
    return {
        {QObject::tr("Basic"), QObject::tr("PrintSelfTestPage"), testPrintSelfTestPage},
        {QObject::tr("Basic"), QObject::tr("ResetPrinter"), testResetPrinter},
        {QObject::tr("Basic"), QObject::tr("FontCheck"), testFontCheck},
        {QObject::tr("Query"), QObject::tr("QueryPrinterBufferEmpty"), testQueryPrinterBufferEmpty},
        {QObject::tr("Query"), QObject::tr("QueryPrinterStatus"), testQueryPrinterStatus},
        {QObject::tr("Query"), QObject::tr("QueryPrintResult"), testQueryPrintResult},
        {QObject::tr("Hardware"), drawer + "1", testKickOutDrawer1},
        {QObject::tr("Hardware"), drawer + "2", testKickOutDrawer2},
        {QObject::tr("Hardware"), QObject::tr("Beep"), testBeep},
        {QObject::tr("Hardware"), QObject::tr("FeedAndHalfCutPaper"), testFeedAndHalfCutPaper},
        {QObject::tr("Hardware"), QObject::tr("FullCutPaper"), testFullCutPaper},
        {QObject::tr("Hardware"), QObject::tr("HalfCutPaper"), testHalfCutPaper},
        {QObject::tr("Hardware"), QObject::tr("SetPrintSpeed"), testSetPrintSpeed},
        {QObject::tr("Hardware"), QObject::tr("SetPrintDensity"), testSetPrintDensity},
        {QObject::tr("Hardware"), QObject::tr("SetPrintHeatPara"), testSetPrintHeatPara},
        {QObject::tr("BlackMark"), QObject::tr("EnableBlackMarkMode"), testEnableBlackMarkMode},
        {QObject::tr("BlackMark"), QObject::tr("DisableBlackMarkMode"), testDisableBlackMarkMode},
        {QObject::tr("BlackMark"), QObject::tr("SetBlackMarkFindLength"), testSetBlackMarkFindLength},
        {QObject::tr("BlackMark"), QObject::tr("FindBlackMark"), testFindBlackMark},
        {QObject::tr("BlackMark"), QObject::tr("SetBlackMarkPaperPrintPosition"), testSetBlackMarkPaperPrintPosition},
        {QObject::tr("BlackMark"), QObject::tr("SetBlackMarkPaperCutPosition"), testSetBlackMarkPaperCutPosition},
        {QObject::tr("BlackMark"), QObject::tr("PrintOnBlackMark"), testPrintOnBlackMark},
        {QObject::tr("BlackMark"), QObject::tr("FullCutBlackMarkPaper"), testFullCutBlackMarkPaper},
        {QObject::tr("BlackMark"), QObject::tr("HalfCutBlackMarkPaper"), testHalfCutBlackMarkPaper},
        {QObject::tr("LabelMode"), QObject::tr("EnableLabelMode"), testEnableLabelMode},
        {QObject::tr("LabelMode"), QObject::tr("DisableLabelMode"), testDisableLabelMode},
        {QObject::tr("LabelMode"), QObject::tr("CalibrateLabel"), testCalibrateLabel},
        {QObject::tr("LabelMode"), QObject::tr("FeedLabel"), testFeedLabel},
        {QObject::tr("PrintTicket"), QObject::tr("StandardMode_58mmSampleTicket1"), testStandardMode58mmSampleTicket1},
        {QObject::tr("PrintTicket"), QObject::tr("StandardMode_80mmSampleTicket1"), testStandardMode80mmSampleTicket1},
        {QObject::tr("PrintTicket"), QObject::tr("PageMode_58mmSampleTicket1"), testPageMode58mmSampleTicket1},
        {QObject::tr("PrintTicket"), QObject::tr("PageMode_80mmSampleTicket1"), testPageMode80mmSampleTicket1},
        {QObject::tr("PrintTicket"), QObject::tr("LabelMode_55mmx30mmSampleTicket1"), testLabelMode55mmx30mmSampleTicket1},
        {QObject::tr("PrintTicket"), QObject::tr("LabelMode_76mmx50mmSampleTicket1"), testLabelMode76mmx50mmSampleTicket1},
        {QObject::tr("PrintFile"), QObject::tr("Bin File"), testPrintBinFile},
        {QObject::tr("PrintFile"), QObject::tr("Txt File"), testPrintTxtFile},
    };
}

QList<FunctionTestCategory> groupFunctionTestEntries(const QList<FunctionTestEntry>& entries) {
    QList<FunctionTestCategory> categories;
    for (const FunctionTestEntry& entry : entries) {
        // A linear scan of the categories built so far, so the first occurrence of a category name
        // fixes its position.
        int i = findFunctionTestCategory(categories, entry.category);
        if (i == -1) {
            FunctionTestCategory category;
            category.name = entry.category;
            // Each new category gets a fresh map; the copy stored by append shares it, so inserts
            // made through categories[i] reach the stored category.
            category.callbacks.reset(new QMap<QString, FunctionTestCallback>);
            categories.append(category);
            i = categories.size() - 1;
        }
        categories[i].items.append(entry.item);
        // An item name that repeats within a category appears twice in items, while the map keeps
        // only the later callback.
        categories[i].callbacks->insert(entry.item, entry.callback);
    }
    return categories;
}

// Exact, case-sensitive comparison; with duplicate names the lowest index wins.
int findFunctionTestCategory(const QList<FunctionTestCategory>& categories, const QString& name) {
    for (int i = 0; i < categories.size(); ++i)
        if (categories.at(i).name == name) return i;
    return -1;
}
