// The function-test catalogue: its categories and rows, grouping and lookup, the two list
// slots of the "Normal" tab, and the text and file helpers the tests use.
#include <QtTest>
#include <QtWidgets>

#include <QTemporaryDir>

#include <cstring>

#include "apptest.h"
#include "functiontestcatalogue.h"
#include "functiontests.h"
#include "jobtrace.h"
#include "sampletickets.h"
#include "texthelpers.h"
#include "ui_widget.h"
#include "widget.h"
#include "wyprinter.h"

namespace {

// Counted calls of the two callbacks the grouping cases give the catalogue functions; as distinct
// function pointers they also show which test a map entry holds. A case resets a counter before
// checking it.
int callsOfFirst = 0;
int callsOfSecond = 0;
void first(void*) { ++callsOfFirst; }
void second(void*) { ++callsOfSecond; }

QListWidgetItem* itemNamed(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// A real mouse click on an item of a shown list.
void clickItem(QListWidget* list, QListWidgetItem* item) {
    // QVERIFY returns from this helper only, not from the test case that called it.
    QVERIFY(item);
    // Scrolling first gives visualItemRect a rectangle inside the viewport, so the click lands on
    // the item.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Splits raw bytes into wchar_t units in memory order; memcpy avoids an unaligned read, and a tail
// shorter than one unit is dropped. With a 4-byte wchar_t, 16 bytes give 4 units.
QVector<uint> unitsOf(const QByteArray& wide) {
    QVector<uint> units;
    for (int i = 0; i + int(sizeof(wchar_t)) <= wide.size(); i += int(sizeof(wchar_t))) {
        wchar_t unit;
        std::memcpy(&unit, wide.constData() + i, sizeof unit);
        units << uint(unit);
    }
    return units;
}

}  // namespace

// Checks the catalogue's data and grouping without a window, then drives the Normal tab's two
// lists with real mouse and key events, and last the wide-text and file-reading helpers.
class CatalogueTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;

private slots:
    // Resources are registered before any case builds a window; temp holds every file the cases
    // write and goes away with the test object.
    void initTestCase() {
        initAppResources();
        QVERIFY(temp.isValid());
    }

    void categoriesInOrderWithTheirItems() {
        const QList<FunctionTestCategory> categories = groupFunctionTestEntries(buildFunctionTestEntries());
        QStringList names;
        QList<int> counts;
        for (const FunctionTestCategory& c : categories) {
            names << c.name;
            counts << c.items.size();
        }
        QCOMPARE(names, QStringList({"Basic", "Query", "Hardware", "BlackMark", "LabelMode", "PrintTicket", "PrintFile"}));
        // Counts follow the names position by position and sum to 36, the number of rows in
        // everyRowWithItsTest.
        QCOMPARE(counts, QList<int>({3, 3, 9, 9, 4, 6, 2}));
    }

    void everyRowWithItsTest() {
        const struct {
            const char* category;
            const char* item;
            FunctionTestCallback test;
        } rows[] = {
            {"Basic", "PrintSelfTestPage", testPrintSelfTestPage},
            {"Basic", "ResetPrinter", testResetPrinter},
            {"Basic", "FontCheck", testFontCheck},
            {"Query", "QueryPrinterBufferEmpty", testQueryPrinterBufferEmpty},
            {"Query", "QueryPrinterStatus", testQueryPrinterStatus},
            {"Query", "QueryPrintResult", testQueryPrintResult},
            {"Hardware", "KickOutDrawer1", testKickOutDrawer1},
            {"Hardware", "KickOutDrawer2", testKickOutDrawer2},
            {"Hardware", "Beep", testBeep},
            {"Hardware", "FeedAndHalfCutPaper", testFeedAndHalfCutPaper},
            {"Hardware", "FullCutPaper", testFullCutPaper},
            {"Hardware", "HalfCutPaper", testHalfCutPaper},
            {"Hardware", "SetPrintSpeed", testSetPrintSpeed},
            {"Hardware", "SetPrintDensity", testSetPrintDensity},
            {"Hardware", "SetPrintHeatPara", testSetPrintHeatPara},
            {"BlackMark", "EnableBlackMarkMode", testEnableBlackMarkMode},
            {"BlackMark", "DisableBlackMarkMode", testDisableBlackMarkMode},
            {"BlackMark", "SetBlackMarkFindLength", testSetBlackMarkFindLength},
            {"BlackMark", "FindBlackMark", testFindBlackMark},
            {"BlackMark", "SetBlackMarkPaperPrintPosition", testSetBlackMarkPaperPrintPosition},
            {"BlackMark", "SetBlackMarkPaperCutPosition", testSetBlackMarkPaperCutPosition},
            {"BlackMark", "PrintOnBlackMark", testPrintOnBlackMark},
            {"BlackMark", "FullCutBlackMarkPaper", testFullCutBlackMarkPaper},
            {"BlackMark", "HalfCutBlackMarkPaper", testHalfCutBlackMarkPaper},
            {"LabelMode", "EnableLabelMode", testEnableLabelMode},
            {"LabelMode", "DisableLabelMode", testDisableLabelMode},
            {"LabelMode", "CalibrateLabel", testCalibrateLabel},
            {"LabelMode", "FeedLabel", testFeedLabel},
            {"PrintTicket", "StandardMode_58mmSampleTicket1", testStandardMode58mmSampleTicket1},
            {"PrintTicket", "StandardMode_80mmSampleTicket1", testStandardMode80mmSampleTicket1},
            {"PrintTicket", "PageMode_58mmSampleTicket1", testPageMode58mmSampleTicket1},
            {"PrintTicket", "PageMode_80mmSampleTicket1", testPageMode80mmSampleTicket1},
            {"PrintTicket", "LabelMode_55mmx30mmSampleTicket1", testLabelMode55mmx30mmSampleTicket1},
            {"PrintTicket", "LabelMode_76mmx50mmSampleTicket1", testLabelMode76mmx50mmSampleTicket1},
            {"PrintFile", "Bin File", testPrintBinFile},
            {"PrintFile", "Txt File", testPrintTxtFile},
        };
        const QList<FunctionTestEntry> entries = buildFunctionTestEntries();
        // Comparing sizes first keeps the loop below from indexing past rows when the catalogue
        // gains an entry.
        QCOMPARE(entries.size(), int(sizeof rows / sizeof rows[0]));
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].category, QString(rows[i].category));
            QCOMPARE(entries[i].item, QString(rows[i].item));
            // Function pointers are compared by identity, so a row naming the right item but
            // calling another test fails here, with the item as message.
            QVERIFY2(entries[i].callback == rows[i].test, rows[i].item);
        }
        // Grouped, every item finds its own test in its category's map.
        const QList<FunctionTestCategory> categories = groupFunctionTestEntries(entries);
        for (const auto& row : rows) {
            const int c = findFunctionTestCategory(categories, row.category);
            QVERIFY(c >= 0);
            QVERIFY2(categories[c].callbacks->value(row.item) == row.test, row.item);
        }
    }

    void groupingAndLookup() {
        // Categories in the order of their first row, items in row order; a repeated item
        // is listed twice and its later test wins; copies share the map.
        const QList<FunctionTestCategory> categories =
            groupFunctionTestEntries({{"B", "x", first}, {"A", "y", first}, {"B", "z", second}, {"B", "x", second}});
        // B comes first because its row does, though A sorts earlier; x stays listed twice while
        // the map keeps the later test, second.
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories[0].name, QString("B"));
        QCOMPARE(categories[0].items, QStringList({"x", "z", "x"}));
        QCOMPARE(categories[1].items, QStringList({"y"}));
        QVERIFY(categories[0].callbacks->value("x") == second);
        const FunctionTestCategory copy = categories[0];
        // Copying a category copies the pointer to its map, so both hold the same map.
        QCOMPARE(copy.callbacks.data(), categories[0].callbacks.data());
        QVERIFY(groupFunctionTestEntries({}).isEmpty());

        const QList<FunctionTestCategory> catalogue = groupFunctionTestEntries(buildFunctionTestEntries());
        // Lookup is by exact name: "basic" differs in case and the empty name matches nothing,
        // both giving -1; PrintFile, the seventh category, gives 6.
        QCOMPARE(findFunctionTestCategory(catalogue, "basic"), -1);
        QCOMPARE(findFunctionTestCategory(catalogue, "Basic"), 0);
        QCOMPARE(findFunctionTestCategory(catalogue, "PrintFile"), 6);
        QCOMPARE(findFunctionTestCategory(catalogue, ""), -1);
    }

    // The lists of the "Normal" tab with a port open: a category click lists its items
    // once however often it is clicked, an item click runs its test with the open
    // handle, and a current row moved with the keyboard decides where an item is looked
    // up.
    void listsOfTheNormalTab() {
        // The window starts network searches when built, so this case is skipped outside the
        // private namespace, and the note turns a run with no failures into exit code 77.
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QCOMPARE(itemsOf(ui.listWidgetFunctionTest),
                 QStringList({"Basic", "Query", "Hardware", "BlackMark", "LabelMode", "PrintTicket", "PrintFile"}));
        // An item test runs with the window's open handle, so the port is opened before the lists
        // are used.
        QVERIFY(openFilePortThroughWindow(w, temp.filePath("normal.bin")));
        ui.tabWidgetContent->setCurrentWidget(ui.tabContentNormal);
        w.show();
        // mouseClick reaches the list's viewport only once the window is shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        const QStringList hardware = {"KickOutDrawer1", "KickOutDrawer2", "Beep", "FeedAndHalfCutPaper", "FullCutPaper",
                                      "HalfCutPaper", "SetPrintSpeed", "SetPrintDensity", "SetPrintHeatPara"};
        clickItem(ui.listWidgetFunctionTest, itemNamed(ui.listWidgetFunctionTest, "Hardware"));
        QCOMPARE(itemsOf(ui.listWidgetDetailTest), hardware);
        // A second click on the same category keeps nine items, not eighteen.
        clickItem(ui.listWidgetFunctionTest, itemNamed(ui.listWidgetFunctionTest, "Hardware"));
        QCOMPARE(itemsOf(ui.listWidgetDetailTest), hardware);

        JobTrace trace;
        clickItem(ui.listWidgetDetailTest, itemNamed(ui.listWidgetDetailTest, "Beep"));
        // Beep leaves exactly one EndJob, made with the very handle the window opened.
        QCOMPARE(trace.events, QStringList({"EndJob"}));
        QCOMPARE(trace.endJobHandles, QList<void*>({WidgetProbe::printer(w)}));
        // The lists keep their contents and selection.
        QCOMPARE(itemsOf(ui.listWidgetDetailTest), hardware);
        QCOMPARE(ui.listWidgetDetailTest->currentItem()->text(), QString("Beep"));

        // Up from "Hardware" makes "Query" current without a click; the listed "Beep" is
        // not one of its items, so nothing runs.
        ui.listWidgetFunctionTest->setFocus();
        // Key_Up moves the current row from Hardware, row 2, to Query, row 1, with no click, so
        // the detail list still shows Hardware's items.
        QTest::keyClick(ui.listWidgetFunctionTest, Qt::Key_Up);
        QCOMPARE(ui.listWidgetFunctionTest->currentRow(), 1);
        QCOMPARE(itemsOf(ui.listWidgetDetailTest), hardware);
        // The item is now looked up in Query's map, where Beep is absent, so the trace keeps its
        // single EndJob.
        clickItem(ui.listWidgetDetailTest, itemNamed(ui.listWidgetDetailTest, "Beep"));
        QCOMPARE(trace.events, QStringList({"EndJob"}));

        // The sample tickets are listed; the first, the shop receipt, prints after the beep.
        clickItem(ui.listWidgetFunctionTest, itemNamed(ui.listWidgetFunctionTest, "PrintTicket"));
        QCOMPARE(ui.listWidgetDetailTest->count(), 6);
        // Row 0 is StandardMode_58mmSampleTicket1, the catalogue's first ticket.
        clickItem(ui.listWidgetDetailTest, ui.listWidgetDetailTest->item(0));
        QCOMPARE(trace.events, QStringList({"EndJob", "EndJob"}));

        const QByteArray printed = closePortAndRead(w, temp.filePath("normal.bin"));
        // The file must hold the beep's job first and the ticket's after it; when the check fails,
        // the message shows every byte in hex.
        QVERIFY2(printed.startsWith(QByteArray::fromHex("1B4203031B40") + "123xxstreet"), qPrintable(hexOf(printed)));
        QVERIFY(printed.endsWith(QByteArray::fromHex("1B420105")));
    }

    // No category of the catalogue has one item; one that had would run its test on the
    // category click and list nothing.
    void aCategoryOfOneItemRunsAtOnce() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QList<FunctionTestCategory>& categories = WidgetProbe::functionTestCategories(w);
        // The window's categories and its category list are replaced by hand, so names and map
        // entries line up by row, and the group is shown without any port being opened.
        categories = groupFunctionTestEntries({{"One", "only", first}, {"Two", "a", second}, {"Two", "b", second}});
        ui.listWidgetFunctionTest->clear();
        ui.listWidgetFunctionTest->addItems({"One", "Two"});
        ui.tabWidgetContent->setCurrentWidget(ui.tabContentNormal);
        ui.groupBoxFunctionTest->show();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        callsOfFirst = 0;
        // Two is clicked first so the detail list has items that clicking One must then clear.
        clickItem(ui.listWidgetFunctionTest, ui.listWidgetFunctionTest->item(1));
        QCOMPARE(ui.listWidgetDetailTest->count(), 2);
        clickItem(ui.listWidgetFunctionTest, ui.listWidgetFunctionTest->item(0));
        // One call for one click: the single item runs straight from the category click.
        QCOMPARE(callsOfFirst, 1);
        QCOMPARE(ui.listWidgetDetailTest->count(), 0);
    }

    void wideTextHasOneUnitPerCharacterAndATerminator() {
        // One unit per character plus a zero unit, so "abc" gives 4 units, 16 bytes with a 4-byte
        // wchar_t.
        QCOMPARE(unitsOf(toUtf16WithTerminator("abc")), QVector<uint>({0x61, 0x62, 0x63, 0}));
        QCOMPARE(toUtf16WithTerminator("abc").size(), 4 * int(sizeof(wchar_t)));
        QCOMPARE(unitsOf(toUtf16WithTerminator("")), QVector<uint>({0}));
        // A character beyond the 16-bit range is one unit too, not a surrogate pair.
        QCOMPARE(unitsOf(toUtf16WithTerminator(QString::fromUtf8("a\xF0\x9F\x98\x80\xE4\xB8\x80"))),
                 QVector<uint>({0x61, 0x1F600, 0x4E00, 0}));
        // A zero inside the text is kept; the SDK stops there.
        QCOMPARE(unitsOf(toUtf16WithTerminator(QString::fromLatin1("a\0b", 3))), QVector<uint>({0x61, 0, 0x62, 0}));
        // An empty byte array gives a null pointer, not a pointer to an empty text.
        QVERIFY(wideTextOf(QByteArray()) == nullptr);
    }

    void filesThatCannotBeReadGiveEmptyResults() {
        // Every unreadable source gives an empty result with ok false, and an empty file gives the
        // same empty result with ok true, so only ok tells them apart. None of them may write a
        // debug line.
        MessageRecorder messages;
        bool ok = true;
        QCOMPARE(readFileBytes(temp.filePath("missing.bin"), &ok), QByteArray());
        QVERIFY(!ok);
        QCOMPARE(readTextFile(temp.filePath("missing.txt"), &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(readFileBytes(temp.path(), &ok), QByteArray());  // a folder
        QVERIFY(!ok);
        // Opens, but every read fails.
        QCOMPARE(readFileBytes("/proc/self/mem", &ok), QByteArray());
        QVERIFY(!ok);
        QCOMPARE(readTextFile("/proc/self/mem", &ok), QString());
        QVERIFY(!ok);

        QFile empty(temp.filePath("empty.bin"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QCOMPARE(readFileBytes(empty.fileName(), &ok), QByteArray());
        QVERIFY(ok);
        QCOMPARE(messages.lines(), QStringList());
    }

    void filesAreReadWhole() {
        QFile bin(temp.filePath("whole.bin"));
        QVERIFY(bin.open(QIODevice::WriteOnly));
        // 5000 copies of six bytes, 30000 in all, including a zero, 0xFF and CR LF, so a read that
        // stops early, stops at a zero or alters line ends fails the comparison.
        const QByteArray bytes = QByteArray("\x1B\x40\x00\xFF\r\n", 6).repeated(5000);
        bin.write(bytes);
        bin.close();
        QCOMPARE(readFileBytes(bin.fileName()), bytes);

        // Without a byte-order mark the local code page (UTF-8 here); with one, its encoding.
        QFile txt(temp.filePath("text.txt"));
        QVERIFY(txt.open(QIODevice::WriteOnly));
        txt.write("caf\xC3\xA9\r\nA");
        txt.close();
        // The UTF-8 é and the CR LF must come back unchanged, so no line-end conversion takes
        // place.
        QCOMPARE(readTextFile(txt.fileName()), QString::fromUtf8("caf\xC3\xA9\r\nA"));
        QVERIFY(txt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        txt.write(QByteArray("\xFF\xFE" "A\0\xE9\0", 6));
        txt.close();
        // With the FF FE mark the file is read as little-endian UTF-16, two bytes per character,
        // and the mark itself does not appear in the text.
        QCOMPARE(readTextFile(txt.fileName()), QString::fromUtf8("A\xC3\xA9"));
    }
};

// Returns 77 when a case was skipped for want of a private network and none failed.
APP_TEST_MAIN(CatalogueTest)
#include "catalogue_test.moc"
