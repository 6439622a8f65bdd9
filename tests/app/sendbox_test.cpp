// The Cmd tab's send box with what a technician pastes into it: a long hex string copied
// from elsewhere, one line without blanks.
#include <QtTest>
#include <QtWidgets>

#include <QTemporaryDir>

#include <random>

#include "apptest.h"
#include "jobtrace.h"
#include "ui_widget.h"
#include "widget.h"

namespace {

QByteArray randomBytes(int size, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes) b = char(gen());
    return bytes;
}

}  // namespace

class SendBoxTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;

private slots:
    void initTestCase() {
        initAppResources();
        QVERIFY(temp.isValid());
    }

    // 1 MB of hex digits pasted as one line shows at once (the box laid out and painted),
    // broken into display lines only, and goes out exactly as pasted: its bytes in hex
    // mode, its characters in text mode. The bound only catches a freeze; the time itself
    // is measured by wybench_sendbox.
    void aLongUnbrokenLinePastedShowsAtOnceAndGoesOutAsPasted_data() {
        QTest::addColumn<bool>("hex");
        QTest::newRow("hex") << true;
        QTest::newRow("text") << false;
    }

    void aLongUnbrokenLinePastedShowsAtOnceAndGoesOutAsPasted() {
        QFETCH(bool, hex);
        APP_REQUIRE_PRIVATE_NETWORK();
        const QByteArray bytes = randomBytes(500 * 1000, 5);
        const QByteArray line = bytes.toHex().toUpper();
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Ui::Widget& ui = WidgetProbe::ui(w);
        QPlainTextEdit* box = ui.plainTextEditSendCmd;
        (hex ? ui.radioButtonHexSend : ui.radioButtonAsciiSend)->setChecked(true);
        qint64 shownMs = -1;
        int displayLines = 0;
        QString pasted;
        QStringList events;
        const QByteArray sent = jobOnFilePort(w, temp.filePath(hex ? "hex.bin" : "text.bin"), [&] {
            ui.tabWidgetContent->setCurrentWidget(ui.tabContentCmd);
            QApplication::clipboard()->setText(QString::fromLatin1(line));
            if (QApplication::clipboard()->text() != QString::fromLatin1(line)) return;
            box->setFocus();
            QElapsedTimer clock;
            clock.start();
            box->paste();
            QApplication::processEvents();
            box->grab();
            shownMs = clock.elapsed();
            displayLines = box->document()->firstBlock().layout()->lineCount();
            pasted = box->toPlainText();
            JobTrace trace;
            ui.btnSendCmd->click();
            events = trace.events;
        });
        QVERIFY2(shownMs >= 0, "the clipboard did not take the line");
        QVERIFY2(shownMs < 10000, qPrintable(QString("the pasted line took %1 ms to show").arg(shownMs)));
        QVERIFY(pasted == QString::fromLatin1(line));
        QCOMPARE(box->document()->blockCount(), 1);
        QVERIFY2(displayLines > 1, "the line runs out of the box instead of across its width");
        QCOMPARE(events, QStringList({"EndJob"}));
        const QByteArray expected = hex ? bytes : line;
        QCOMPARE(sent.size(), expected.size());
        QVERIFY(sent == expected);
    }
};

APP_TEST_MAIN(SendBoxTest)
#include "sendbox_test.moc"
