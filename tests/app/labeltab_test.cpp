// The BarcodeLabel tab: its Code 128 symbols and widths, and the text job it sends, read
// back from a file port opened through the window.
#include <QtTest>
#include <QtWidgets>

#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <vector>

#include "apptest.h"
#include "code128.h"
#include "jobtrace.h"
#include "labeltab.h"
#include "ui_widget.h"
#include "widget.h"
#include "wychild.h"


namespace {

const QByteArray kCaptionGbk("\xD1\xDD\xCA\xBE\xC7\xA9");  // 演示签

struct Fields {
    QString width, height, perRow, interval, content, copies;
};

// A job as the tab lays it out: one BARCODE and one TEXT line at each x.
QByteArray expectedJob(const QByteArray& size, const QByteArray& content, const std::vector<int>& xs,
                       int barcodeHeight, int textY, const QByteArray& copies) {
    QByteArray job = "SIZE " + size + "\r\nSET COUNTER @1 1\r\nCLS\r\n@1=\"" + content + "\"\r\n";
    for (int x : xs) {
        job += "BARCODE " + QByteArray::number(x) + ",16,\"128\"," + QByteArray::number(barcodeHeight) +
               ",1,0,2,4,@1\r\n";
        job += "TEXT " + QByteArray::number(x) + "," + QByteArray::number(textY) + ",\"TSS24.BF2\",0,1,1,\"" +
               kCaptionGbk + "\"\r\n";
    }
    return job + "PRINT " + copies + ",1\r\n";
}

std::vector<int> steps(int first, int step, int count) {
    std::vector<int> xs;
    for (int i = 0; i < count; ++i) xs.push_back(first + i * step);
    return xs;
}

// The initial texts with count per row n: past 110 per row every barcode starts at x -105.
QByteArray initialJobWith(int n) {
    return expectedJob("108 mm, 15 mm", "111111000001", steps(-105, 0, n), 32, 78, "2");
}

// The most barcodes per row whose job, with the other initial texts, still fits the limit.
int largestCountPerRow() {
    const int fixed = initialJobWith(0).size();
    const int perLabel = initialJobWith(1).size() - fixed;
    return static_cast<int>((kMaxLabelJobBytes - fixed) / perLabel);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Once the address space is limited: takes every block of 64 KiB the heap still has and
// gives 1 MiB of them back, so that small allocations still succeed and nothing of several
// MiB can be had. The blocks are chained through their first word and never freed.
void takeTheLargeBlocksOfTheHeap() {
    const std::size_t blockSize = 64 * 1024;
    void* chain = nullptr;
    while (void* block = std::malloc(blockSize)) {
        *static_cast<void**>(block) = chain;
        chain = block;
    }
    for (int i = 0; i < 16 && chain; ++i) {
        void* next = *static_cast<void**>(chain);
        std::free(chain);
        chain = next;
    }
}
#endif

}  // namespace

Q_DECLARE_METATYPE(Fields)

class LabelTabTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;
    int files = 0;

    // Fills the tab, runs print (by default a click on the print button) on a fresh file
    // port opened through the window and returns what the file holds once the port is
    // closed.
    QByteArray printThroughFilePort(Widget& w, const Fields& f, const std::function<void()>& print = {}) {
        Ui::Widget& ui = WidgetProbe::ui(w);
        return jobOnFilePort(w, temp.filePath(QString("label%1.bin").arg(++files)), [&] {
            ui.lineEditBarcodeLabelTabPaperWidth->setText(f.width);
            ui.lineEditBarcodeLabelTabPaperHeight->setText(f.height);
            ui.lineEditBarcodeLabelTabBarcodeCountPerRow->setText(f.perRow);
            ui.lineEditBarcodeLabelTabBarcodeInterval->setText(f.interval);
            ui.lineEditBarcodeLabelTabBarcodeContent->setText(f.content);
            ui.lineEditBarcodeLabelTabBarcodeCount->setText(f.copies);
            if (print)
                print();
            else
                ui.btnBarcodeLabelTabPrintBarcode->click();
        });
    }

private slots:
    void initTestCase() {
        initAppResources();
        APP_REQUIRE_PRIVATE_NETWORK();
        QVERIFY(temp.isValid());
    }

    void symbols_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVector<int>>("symbols");  // empty: the text cannot be encoded
        QTest::addColumn<int>("modules");
        QTest::newRow("the initial content: all in C") << QByteArray("111111000001")
                                                       << QVector<int>{105, 11, 11, 11, 0, 0, 1, 74, 106} << 101;
        QTest::newRow("B, then C for the digits") << QByteArray("NO.123456")
                                                  << QVector<int>{104, 46, 47, 14, 99, 12, 34, 56, 102, 106} << 112;
        QTest::newRow("two digits") << QByteArray("39") << QVector<int>{105, 39, 41, 106} << 46;
        QTest::newRow("an odd digit left over goes to B") << QByteArray("123")
                                                          << QVector<int>{105, 12, 100, 19, 65, 106} << 68;
        QTest::newRow("one digit") << QByteArray("1") << QVector<int>{105, 100, 17, 33, 106} << 57;
        QTest::newRow("empty: start A, check 0") << QByteArray("") << QVector<int>{103, 0, 106} << 35;
        QTest::newRow("an accented letter") << QString("é").toUtf8() << QVector<int>{} << 0;
        QTest::newRow("odd run of digits in B: the first one in B")
            << QByteArray("A12345") << QVector<int>{104, 33, 17, 99, 23, 45, 64, 106} << 90;
        QTest::newRow("control byte in B before a lower-case letter: shift")
            << QByteArray("A\x01" "b") << QVector<int>{104, 33, 98, 65, 66, 71, 106} << 79;
        QTest::newRow("lower-case letter in A before a control byte: shift")
            << QByteArray("\x01" "a\x02") << QVector<int>{103, 65, 98, 65, 66, 102, 106} << 79;
    }

    void symbols() {
        QFETCH(QByteArray, text);
        QFETCH(QVector<int>, symbols);
        QFETCH(int, modules);
        QCOMPARE(code128ModuleWidth(text.constData()), modules);

        QByteArray copy = text + QByteArray(text.size() + 10, 'x');
        std::vector<unsigned char> out(static_cast<std::size_t>(2 * text.size() + 10), 0);
        const int result = encodeCode128Symbols(copy.data(), out.data(), static_cast<unsigned>(text.size()));
        if (symbols.isEmpty()) {
            QCOMPARE(result, -1);
            return;
        }
        QCOMPARE(result, 0);
        QVector<int> got;
        for (std::size_t i = 0; i < out.size() && out[i] != kCode128End; ++i) got << out[i];
        QCOMPARE(got, symbols);
    }

    void symbolValues() {
        const struct {
            int byte, value;
        } cases[] = {{0, 64}, {31, 95}, {32, 0}, {'A', 33}, {127, 95}, {128, 96}, {134, 102}};
        for (const auto& c : cases)
            QCOMPARE(code128SymbolValue(static_cast<unsigned char>(c.byte)), c.value);
    }

    void job_data() {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QByteArray>("job");
        QTest::addColumn<QString>("debugLine");  // empty: none

        const QByteArray initialJob =
            "SIZE 108 mm, 15 mm\r\n"
            "SET COUNTER @1 1\r\n"
            "CLS\r\n"
            "@1=\"111111000001\"\r\n"
            "BARCODE -1,16,\"128\",32,1,0,2,4,@1\r\n"
            "TEXT -1,78,\"TSS24.BF2\",0,1,1,\"\xD1\xDD\xCA\xBE\xC7\xA9\"\r\n"
            "BARCODE 215,16,\"128\",32,1,0,2,4,@1\r\n"
            "TEXT 215,78,\"TSS24.BF2\",0,1,1,\"\xD1\xDD\xCA\xBE\xC7\xA9\"\r\n"
            "BARCODE 431,16,\"128\",32,1,0,2,4,@1\r\n"
            "TEXT 431,78,\"TSS24.BF2\",0,1,1,\"\xD1\xDD\xCA\xBE\xC7\xA9\"\r\n"
            "BARCODE 647,16,\"128\",32,1,0,2,4,@1\r\n"
            "TEXT 647,78,\"TSS24.BF2\",0,1,1,\"\xD1\xDD\xCA\xBE\xC7\xA9\"\r\n"
            "PRINT 2,1\r\n";
        QTest::newRow("the initial texts") << Fields{"108", "15", "4", "2", "111111000001", "2"} << initialJob
                                           << "nSubPaperWidthDots:200 BarcodeWidthDots:202";
        QTest::newRow("no barcodes per row")
            << Fields{"108", "15", "0", "2", "111111000001", "2"}
            << QByteArray("SIZE 108 mm, 15 mm\r\nSET COUNTER @1 1\r\nCLS\r\n@1=\"111111000001\"\r\nPRINT 2,1\r\n")
            << QString();
        QTest::newRow("an accented letter: width 0, centred at half the label")
            << Fields{"108", "15", "2", "2", "é", "1"}
            << expectedJob("108 mm, 15 mm", QString("é").toUtf8(), {212, 652}, 32, 78, "1")
            << "nSubPaperWidthDots:424 BarcodeWidthDots:0";
        QTest::newRow("non-numbers count as 0; divisions truncate toward zero")
            << Fields{"wide", "20", "4", "2", "39", "two"}
            << expectedJob("0 mm, 20 mm", "39", {-50, -50, -50, -50}, 72, 118, "0")
            << "nSubPaperWidthDots:-8 BarcodeWidthDots:92";
        QTest::newRow("a content longer than 2000 bytes")
            << Fields{"108", "15", "4", "2", QString(3000, 'A'), "2"}
            << expectedJob("108 mm, 15 mm", QByteArray(3000, 'A'), steps(-32935, 216, 4), 32, 78, "2")
            << "nSubPaperWidthDots:200 BarcodeWidthDots:66070";
        QTest::newRow("forty barcodes per row")
            << Fields{"108", "15", "40", "2", "111111000001", "3"}
            << expectedJob("108 mm, 15 mm", "111111000001", steps(-101, 16, 40), 32, 78, "3")
            << "nSubPaperWidthDots:0 BarcodeWidthDots:202";
    }

    void job() {
        QFETCH(Fields, fields);
        QFETCH(QByteArray, job);
        QFETCH(QString, debugLine);
        RecordingDialogHook dialogs;
        MessageRecorder messages;
        Widget w;
        QCOMPARE(printThroughFilePort(w, fields), job);
        QCOMPARE(dialogs.messages.size(), 0);
        QStringList widthLines = messages.lines().filter("nSubPaperWidthDots");
        QCOMPARE(widthLines, debugLine.isEmpty() ? QStringList() : QStringList({debugLine}));
        w.close();
    }

    // A quote or a line break would end the content's string in the job and run the rest
    // as printer commands: such a content is refused and nothing goes out.
    void contentThatWouldBreakOutOfItsStringIsRefused_data() {
        QTest::addColumn<QString>("content");
        QTest::newRow("quote") << "12\"34";
        QTest::newRow("carriage return") << "12\r34";
        QTest::newRow("line feed") << "12\n34";
        QTest::newRow("a second print line") << "1\"\r\nPRINT 99,1\r\n@1=\"2";
    }

    void contentThatWouldBreakOutOfItsStringIsRefused() {
        QFETCH(QString, content);
        RecordingDialogHook dialogs;
        Widget w;
        QCOMPARE(printThroughFilePort(w, {"108", "15", "4", "2", content, "2"}), QByteArray());
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(dialogs.messages[0].title, QString("Warning"));
        QCOMPARE(dialogs.messages[0].text, QString("Write failed"));
        w.close();
    }

    // Memory that runs out while a job within the limit is built refuses it as well: an
    // exception that left the slot would end the program. The job is built in a child
    // whose address space has room for little more than the window it already holds.
    void runningOutOfMemoryWhileBuildingRefusesTheJob() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizers need the address space this test takes away");
#else
        RecordingDialogHook dialogs;
        Widget w;
        int code = -1;
        const Fields fields{"108", "15", QString::number(largestCountPerRow()), "2", "111111000001", "2"};
        const QByteArray sent = printThroughFilePort(w, fields, [&] {
            code = wytest::RunInChild([&] {
                if (!wytest::LimitAddressSpace()) return wytest::kNotShown;
                takeTheLargeBlocksOfTheHeap();
                WidgetProbe::ui(w).btnBarcodeLabelTabPrintBarcode->click();
                if (dialogs.messages.isEmpty()) return wytest::kNotShown;  // it was built after all
                return dialogs.messages.size() == 1 && dialogs.messages[0].text == "Write failed" ? 0 : 1;
            });
        });
        if (code == wytest::kNotShown) QSKIP("could not make the job run out of memory");
        QVERIFY2(code == 0, qPrintable(QString("child gave %1 (99: it aborted or hung)").arg(code)));
        QCOMPARE(sent, QByteArray());
        w.close();
#endif
    }

    // A count per row that would make a job past the limit (or past memory) is refused
    // before anything is built: the warning box, nothing sent. Counts up to the limit go
    // out whole.
    void countPerRowIsBoundedByTheJobLength_data() {
        QTest::addColumn<QString>("perRow");
        QTest::addColumn<QByteArray>("job");  // empty: refused
        const int largest = largestCountPerRow();
        QVERIFY(initialJobWith(largest).size() <= kMaxLabelJobBytes);
        QVERIFY(initialJobWith(largest + 1).size() > kMaxLabelJobBytes);
        QTest::newRow("the largest int") << "2147483647" << QByteArray();
        QTest::newRow("ten million") << "10000000" << QByteArray();
        QTest::newRow("one label past the limit") << QString::number(largest + 1) << QByteArray();
        QTest::newRow("the last count within the limit") << QString::number(largest) << initialJobWith(largest);
        QTest::newRow("an ordinary count") << "12"
                                           << expectedJob("108 mm, 15 mm", "111111000001", steps(-73, 72, 12), 32, 78,
                                                          "2");
    }

    void countPerRowIsBoundedByTheJobLength() {
        QFETCH(QString, perRow);
        QFETCH(QByteArray, job);
        Widget w;
        QStringList events;
        QElapsedTimer clock;
        clock.start();
        const QByteArray sent = printThroughFilePort(w, {"108", "15", perRow, "2", "111111000001", "2"}, [&] {
            JobTrace trace;
            WidgetProbe::ui(w).btnBarcodeLabelTabPrintBarcode->click();
            events = trace.events;
        });
        // A refused job is decided before it is built, however large it would be.
        if (job.isEmpty()) QVERIFY2(clock.elapsed() < 8000, "the refusal did not come within 8 s");
        QCOMPARE(sent.size(), job.size());
        QVERIFY(sent == job);
        QCOMPARE(events, job.isEmpty() ? failedJob() : QStringList({"EndJob"}));
        w.close();
    }

    void withoutAnOpenPortTheWriteFails() {
        RecordingDialogHook dialogs;
        Widget w;
        WidgetProbe::ui(w).btnBarcodeLabelTabPrintBarcode->click();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text, QString("Write failed"));
        w.close();
    }
};

APP_TEST_MAIN(LabelTabTest)
#include "labeltab_test.moc"
