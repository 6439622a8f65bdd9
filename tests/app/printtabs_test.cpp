// The Text, Barcode, QRCode and Cmd tabs, the hex parser, the file port's "Select" button
// and the hidden port soak loop.
#include <QtTest>
#include <QtWidgets>

#include <QTemporaryDir>

#include "apptest.h"
#include "hextext.h"
#include "jobtrace.h"
#include "ui_widget.h"
#include "widget.h"
#include "wyprinter.h"

namespace {

QByteArray hexBytes(const char* hex) { return QByteArray::fromHex(hex); }

const QByteArray kTextPrefix = hexBytes("1C26 1B3901");
const QByteArray kFeed = hexBytes("1B6403");
const QByteArray kBarcodeSettings = hexBytes("1D7703 1D683C 1D6600 1D4802");

QByteArray barcode(int system, const QByteArray& data) {
    return kBarcodeSettings + hexBytes("1D6B") + char(system) + char(data.size()) + data + kFeed;
}

QByteArray qrCode(const QByteArray& data) {
    const int p = data.size() + 3;
    return hexBytes("1D286B 0300 3143 08 1D286B 0300 3145 30 1D286B") + char(p & 0xFF) + char(p >> 8) +
           hexBytes("315030") + data + hexBytes("1D286B 0300 3151 30") + kFeed;
}

}  // namespace

class PrintTabsTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;
    int files = 0;

    // What one click sends through a fresh file port opened through the window, and what
    // the job showed and ended.
    QByteArray sendOnce(Widget& w, QAbstractButton* button, QStringList* events = nullptr) {
        QByteArray unexpected;
        const QByteArray sent = jobOnFilePort(w, temp.filePath(QString("out%1.bin").arg(++files)), [&] {
            JobTrace trace;
            button->click();
            if (events) *events = trace.events;
            else if (trace.events != QStringList({"EndJob"})) unexpected = "<" + trace.events.join(", ").toUtf8() + ">";
        });
        return unexpected.isEmpty() ? sent : unexpected;
    }

private slots:
    void initTestCase() {
        initAppResources();
        QVERIFY(temp.isValid());
    }

    void hexParser_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1B 40") << QByteArray("1B 40") << hexBytes("1B40");
        QTest::newRow("1b40") << QByteArray("1b40") << hexBytes("1B40");
        QTest::newRow("1B4") << QByteArray("1B4") << hexBytes("1B04");
        QTest::newRow("ABC") << QByteArray("ABC") << hexBytes("AB0C");
        QTest::newRow("1 B") << QByteArray("1 B") << hexBytes("010B");
        QTest::newRow("0x1B") << QByteArray("0x1B") << hexBytes("001B");
        QTest::newRow("G") << QByteArray("G") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("bytes from 80 up are no digits") << QByteArray("\xC3\xA9" "7f\xFF") << hexBytes("7F");
        QTest::newRow("line breaks and tabs") << QByteArray("1B\r\n\t40\n") << hexBytes("1B40");
    }

    void hexParser() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        QByteArray out(text.size() + 1, '\x5A');
        const int n = parseHexText(text.constData(), text.size(), reinterpret_cast<unsigned char*>(out.data()));
        QCOMPARE(hexOf(out.left(n)), hexOf(bytes));
        QVERIFY(n <= text.size());
        QCOMPARE(out.at(text.size()), '\x5A');
    }

    void textTab() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        // The sample of the form, line 4 with its mathematical signs among the Greek.
        const QString sample = ui.plainTextEditText->toPlainText();
        QCOMPARE(sample.size(), 286);
        QVERIFY(sample.toUtf8().contains("\xCE\x9A\xE2\x88\xA7\xCE\x9C"));  // K, logical and, M
        QCOMPARE(hexOf(sendOnce(w, ui.btnPrintText)), hexOf(kTextPrefix + sample.toUtf8() + kFeed));

        const struct {
            const char* text;
            const char* bytes;
        } edited[] = {
            {"AB\nC", "41420A43"},         // a line break is the single byte 0A
            {"", ""},                      // an empty box still selects and feeds
            {"\xF0\x9F\x98\x80", "F09F9880"},  // beyond 16 bits: one character, four bytes
        };
        for (const auto& e : edited) {
            ui.plainTextEditText->setPlainText(QString::fromUtf8(e.text));
            QCOMPARE(hexOf(sendOnce(w, ui.btnPrintText)), hexOf(kTextPrefix + hexBytes(e.bytes) + kFeed));
        }
    }

    void barcodeTab() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QCOMPARE(ui.lineEditBarcode->text(), QString("12345678901"));
        QCOMPARE(hexOf(sendOnce(w, ui.btnPrintBarcode)), hexOf(barcode(65, "12345678901")));

        // Choosing a type always replaces what was typed with its sample.
        const QStringList samples = {"12345678901", "123456", "123456789012", "1234567", "39", "25",
                                     "A123456A",    "93",     "NO.123456"};
        for (int i = 0; i < samples.size(); ++i) {
            ui.lineEditBarcode->setText("typed");
            ui.cbxBarcodeType->setCurrentIndex(i == 0 ? 1 : 0);
            ui.lineEditBarcode->setText("typed");
            ui.cbxBarcodeType->setCurrentIndex(i);
            QCOMPARE(ui.lineEditBarcode->text(), samples[i]);
        }
        QCOMPARE(ui.cbxBarcodeType->currentText(), QString("CODE128"));
        QCOMPARE(hexOf(sendOnce(w, ui.btnPrintBarcode)), hexOf(barcode(73, "NO.123456")));

        // Sent as typed, whatever the symbology makes of it.
        ui.cbxBarcodeType->setCurrentIndex(4);
        ui.lineEditBarcode->setText(QString::fromUtf8("AB\xC3\xA9"));
        QCOMPARE(hexOf(sendOnce(w, ui.btnPrintBarcode)), hexOf(barcode(69, "AB\xC3\xA9")));

        // An emptied type list leaves no content.
        ui.cbxBarcodeType->clear();
        QCOMPARE(ui.lineEditBarcode->text(), QString());
    }

    void qrCodeTab() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        const QByteArray sample = "0123456789\nabcdefghijklmnopqrstuvwxyz\nABCDEFGHIJKLMNOPQRSTUVWXYZ";
        QCOMPARE(ui.plainTextEditQRCode->toPlainText().toUtf8(), sample);
        QCOMPARE(hexOf(sendOnce(w, ui.btnPrintQRCode)), hexOf(qrCode(sample)));
        ui.plainTextEditQRCode->setPlainText(QString::fromUtf8("caf\xC3\xA9 \xE4\xB8\x80"));
        QCOMPARE(hexOf(sendOnce(w, ui.btnPrintQRCode)), hexOf(qrCode("caf\xC3\xA9 \xE4\xB8\x80")));
    }

    // The SDK refuses a barcode of more than 255 bytes and a QR text of more than 65,532
    // (the length fields' limits): that fails the job, and no feed follows to pass for the
    // symbol. The limits count UTF-8 bytes, not characters.
    void symbolTextLimits_data() {
        QTest::addColumn<bool>("qr");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        const QString e = QString::fromUtf8("\xC3\xA9");   // two bytes
        const QString one = QString::fromUtf8("\xE4\xB8\x80");  // three bytes
        QTest::newRow("barcode of 255 bytes") << false << QString(255, 'A') << false;
        QTest::newRow("barcode of 256 bytes") << false << QString(256, 'A') << true;
        QTest::newRow("barcode of 255 bytes in 128 characters") << false << e.repeated(127) + "A" << false;
        QTest::newRow("barcode of 256 bytes in 128 characters") << false << e.repeated(128) << true;
        QTest::newRow("QR text of 65,532 bytes") << true << QString(65532, 'a') << false;
        QTest::newRow("QR text of 65,533 bytes") << true << QString(65533, 'a') << true;
        QTest::newRow("QR text of 65,532 bytes in 21,844 characters") << true << one.repeated(21844) << false;
        QTest::newRow("QR text of 65,533 bytes in 21,845 characters") << true << one.repeated(21844) + "a" << true;
    }

    void symbolTextLimits() {
        APP_REQUIRE_PRIVATE_NETWORK();
        QFETCH(bool, qr);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QAbstractButton* button = qr ? ui.btnPrintQRCode : ui.btnPrintBarcode;
        if (qr) ui.plainTextEditQRCode->setPlainText(text);
        else ui.lineEditBarcode->setText(text);
        const QByteArray data = text.toUtf8();
        QStringList events;
        const QByteArray sent = sendOnce(w, button, &events);
        if (refused) {
            // The barcode's settings went out before it, as always; nothing after them.
            QCOMPARE(hexOf(sent), qr ? QString() : hexOf(kBarcodeSettings));
            QCOMPARE(events, failedJob());
        } else {
            // The symbol's own commands take 32 bytes besides the QR text, 4 besides the
            // barcode's after its 12 bytes of settings.
            QCOMPARE(sent.size(), data.size() + (qr ? 32 : 12 + 4) + kFeed.size());
            QVERIFY(sent == (qr ? qrCode(data) : barcode(65, data)));
            QCOMPARE(events, QStringList({"EndJob"}));
        }
    }

    void cmdTab() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QVERIFY(ui.radioButtonHexSend->isChecked());
        ui.plainTextEditSendCmd->setPlainText("1B 40\n1d 56 00");
        QCOMPARE(hexOf(sendOnce(w, ui.btnSendCmd)), QString("1B 40 1D 56 00"));
        // Nothing to send is a zero-byte write, which the file port reports as done.
        ui.plainTextEditSendCmd->setPlainText("G");
        QCOMPARE(hexOf(sendOnce(w, ui.btnSendCmd)), QString());

        ui.radioButtonAsciiSend->setChecked(true);
        ui.plainTextEditSendCmd->setPlainText("AB\nC");
        QCOMPARE(hexOf(sendOnce(w, ui.btnSendCmd)), QString("41 42 0A 43"));
        ui.plainTextEditSendCmd->setPlainText(QString::fromUtf8("\xC3\xA9"));  // the local code page: UTF-8 here
        QCOMPARE(hexOf(sendOnce(w, ui.btnSendCmd)), QString("C3 A9"));

        // With neither mode checked nothing is sent and no job ends.
        WidgetProbe::sendModeGroup(w).setExclusive(false);
        ui.radioButtonAsciiSend->setChecked(false);
        QStringList events;
        QCOMPARE(sendOnce(w, ui.btnSendCmd, &events), QByteArray());
        QCOMPARE(events, QStringList());
    }

    // With no printer every job of the tabs shows one box, then ends.
    void oneBoxPerFailedJob() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        ui.plainTextEditSendCmd->setPlainText("1B 40");
        for (QAbstractButton* button : {ui.btnPrintText, ui.btnPrintBarcode, ui.btnPrintQRCode, ui.btnSendCmd}) {
            JobTrace trace;
            button->click();
            QCOMPARE(trace.events, failedJob());
            QCOMPARE(trace.messages.first().icon, QMessageBox::Warning);
        }
        ui.radioButtonAsciiSend->setChecked(true);
        JobTrace trace;
        ui.btnSendCmd->click();
        QCOMPARE(trace.events, failedJob());
    }

    void selectFile() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        const QString before = ui.lineEditFileName->text();
        QVERIFY(ui.rbUsb->isChecked());
        {
            JobTrace trace;  // cancelled
            ui.btnSelectFile->click();
            QCOMPARE(trace.fileRequests.size(), 1);
            const RecordingDialogHook::FileRequest& asked = trace.fileRequests.first();
            QCOMPARE(asked.kind, FileDialogKind::Save);
            QVERIFY(asked.parent == &w);
            QCOMPARE(asked.caption, QString("Select File"));
            QCOMPARE(asked.directory, QString());
            QCOMPARE(asked.filter, QString("Bin File(*.bin)"));
        }
        QCOMPARE(ui.lineEditFileName->text(), before);
        QVERIFY(ui.rbUsb->isChecked());

        JobTrace trace;
        trace.fileAnswer = temp.filePath("chosen.bin");
        ui.btnSelectFile->click();
        QCOMPARE(ui.lineEditFileName->text(), trace.fileAnswer);
        QVERIFY(ui.rbFile->isChecked());
        QVERIFY(!QFile::exists(trace.fileAnswer));  // the port creates it when it opens
    }

    // Against a port that cannot be opened all 520 passes run, quietly.
    void soakLoopRunsAllPasses() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        chooseFilePort(w, temp.filePath("no-such-folder/out.bin"));
        MessageRecorder messages;
        JobTrace trace;
        ui.btnTestPort->click();
        QStringList passes;
        for (const QString& line : messages.lines())
            if (line.startsWith("TestPort")) passes << line;
        QCOMPARE(passes.size(), 520);
        QCOMPARE(passes.first(), QString("TestPort 0\r\n"));
        QCOMPARE(passes.last(), QString("TestPort 519\r\n"));
        QCOMPARE(trace.events, QStringList());
        QVERIFY(!WidgetProbe::printer(w));
        QVERIFY(isClosedState(ui));
        QVERIFY(w.isEnabled());
    }

    // Each pass reopens the file port, which starts the file afresh: the last pass's line
    // stays, with the status a port that cannot read gives.
    void soakLoopWritesItsStatusLine() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        const QString path = temp.filePath("soak.bin");
        chooseFilePort(w, path);
        ui.btnTestPort->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("CheckIndex: 519 Status: FFFFFFFF\r\n"));
        QVERIFY(!WidgetProbe::printer(w));
        QVERIFY(isClosedState(ui));
    }

    // A close that comes while the loop waits for a port ends the loop: the port that
    // opened meanwhile is closed unused and no further pass starts.
    void soakLoopStopsWhenTheWindowCloses() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        const QString path = temp.filePath("closing.bin");
        chooseFilePort(w, path);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        MessageRecorder messages;
        // Delivered by the loop's first wait, before the worker's answer can be.
        QMetaObject::invokeMethod(&w, [&w] { w.close(); }, Qt::QueuedConnection);
        ui.btnTestPort->click();
        QCOMPARE(messages.count("TestPort 0\r\n"), 1);
        QCOMPARE(messages.count("TestPort 1\r\n"), 0);
        QVERIFY(w.isHidden());
        QVERIFY(!WidgetProbe::printer(w));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray());
    }

    // The window destroyed while the loop waits: the loop returns without touching it.
    void soakLoopOutlivedByNothing() {
        APP_REQUIRE_PRIVATE_NETWORK();
        auto* w = new Widget;
        chooseFilePort(*w, temp.filePath("no-such-folder/out.bin"));
        MessageRecorder messages;
        QPointer<Widget> watch(w);
        QMetaObject::invokeMethod(qApp, [&w] { delete w; w = nullptr; }, Qt::QueuedConnection);
        QVERIFY(QMetaObject::invokeMethod(w, "on_btnTestPort_clicked", Qt::DirectConnection));
        QVERIFY(watch.isNull());
        QCOMPARE(messages.count("TestPort 0\r\n"), 1);
        QCOMPARE(messages.count("TestPort 1\r\n"), 0);
    }
};

APP_TEST_MAIN(PrintTabsTest)
#include "printtabs_test.moc"
