// What the printer sends back: the receive box in hex and text, a connection the printer
// closes, the close that re-enters itself, and closing the window with a port open or a
// search running.
#include <QtTest>
#include <QtWidgets>

#include <QTemporaryDir>

#include <random>
#include <string>
#include <thread>

#include "apptest.h"
#include "receivedbytes.h"
#include "ui_widget.h"
#include "widget.h"
#include "wyprinter.h"

namespace {

QString hexDump(const QByteArray& bytes) {
    QByteArray out(3 * bytes.size() + 1, '\x7F');
    const int n = formatHexDump(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), out.data());
    if (n != 3 * bytes.size() + 1 || out.at(n - 1) != '\0') return "<bad result>";
    return QString::fromLatin1(out.constData());
}

// Delivers bytes as the SDK's reader thread does: from another thread, through the read
// callback.
void deliverFromReaderThread(Widget& w, const QByteArray& bytes) {
    std::thread reader([&] { portReadCallback(bytes.constData(), bytes.size(), &w); });
    reader.join();
}

// A printer on a loopback TCP port and the one connection the window makes to it.
struct LoopbackPrinter {
    wytest::TcpListener listener;
    wytest::TcpPeer connection;
};

}  // namespace

class ReceiveTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;

    // Opens the window on a loopback TCP printer and takes its connection.
    bool openTcp(Widget& w, LoopbackPrinter& printer) {
        Ui::Widget& ui = WidgetProbe::ui(w);
        ui.rbTcp->setChecked(true);
        ui.cbxNetPrinterIP->setEditText("127.0.0.1");
        ui.lineEditTcpPort->setText(QString::number(printer.listener.Port()));
        if (!printer.listener.Ok() || !openThroughWindow(w) || !WidgetProbe::printer(w)) return false;
        printer.connection = printer.listener.Accept(2000);
        return printer.connection.Ok();
    }

    bool openFile(Widget& w, const QString& name) { return openFilePortThroughWindow(w, temp.filePath(name)); }

private slots:
    void initTestCase() {
        initAppResources();
        QVERIFY(temp.isValid());
    }

    void hexDumpFormat_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QByteArray() << "";
        QTest::newRow("12 AB") << QByteArray("\x12\xAB") << "12 AB\n";
        QTest::newRow("upper-case digits, high nibble first") << QByteArray("\x0F\xF0\x00", 3) << "0F F0 00\n";
        QByteArray sixteen, seventeen;
        QString sixteenText;
        for (int i = 0; i < 16; ++i) {
            sixteen.append(char(i));
            sixteenText += QString::asprintf(i == 15 ? "%02X\n" : "%02X ", i);
        }
        seventeen = sixteen + QByteArray("\xFF");
        QTest::newRow("sixteen bytes make one line") << sixteen << sixteenText;
        QTest::newRow("seventeen bytes make a line of 16 and a line of 1") << seventeen << sixteenText + "FF\n";
    }

    void hexDumpFormat() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(hexDump(bytes), text);
    }

    void bytesFromTheReaderThreadAppearInTheReceiveBox() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        QPlainTextEdit* box = WidgetProbe::ui(w).plainTextEditRecvCmd;

        // One chunk, one line; two chunks, a line each.
        deliverFromReaderThread(w, QByteArray("\x1B\x40"));
        QTRY_COMPARE(box->toPlainText(), QString("1B 40\n"));
        deliverFromReaderThread(w, QByteArray("\x1B"));
        deliverFromReaderThread(w, QByteArray("\x40"));
        QTRY_COMPARE(box->toPlainText(), QString("1B 40\n1B\n40\n"));

        box->clear();
        deliverFromReaderThread(w, QByteArray(20, '\x11'));
        QTRY_COMPARE(box->toPlainText(), QString("11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11\n11 11 11 11\n"));

        // Text mode applies to the chunks after the switch; a zero byte ends its chunk.
        WidgetProbe::ui(w).radioButtonAsciiRecv->setChecked(true);
        deliverFromReaderThread(w, QByteArray("A\0B", 3));
        QTRY_COMPARE(box->toPlainText().right(2), QString("\nA"));
        deliverFromReaderThread(w, QByteArray("\0B", 2));
        deliverFromReaderThread(w, QByteArray("xy"));
        QTRY_COMPARE(box->toPlainText(), QString("11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11\n11 11 11 11\nAxy"));
        // Each chunk is decoded on its own: a character split across two chunks does not
        // come back whole.
        deliverFromReaderThread(w, QByteArray("\xC3\xA9"));
        QTRY_VERIFY(box->toPlainText().endsWith(QString::fromUtf8("\xC3\xA9")));
        deliverFromReaderThread(w, QByteArray("\xC3"));
        deliverFromReaderThread(w, QByteArray("\xA9"));
        deliverFromReaderThread(w, QByteArray("!"));
        QTRY_VERIFY(box->toPlainText().endsWith("!"));
        QVERIFY(!box->toPlainText().endsWith(QString::fromUtf8("\xC3\xA9!")));

        // No window, nothing emitted.
        portReadCallback("x", 1, nullptr);
        portClosedCallback(nullptr);
        w.close();
    }

    // Chunk after chunk the box holds exactly the formatting of every chunk, one after
    // the other, in hex and in text; none of it can be undone, and the view stays on the
    // newest bytes.
    void manyChunksKeepTheirFormattingAndTheViewFollows() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Ui::Widget& ui = WidgetProbe::ui(w);
        QPlainTextEdit* box = ui.plainTextEditRecvCmd;
        std::mt19937 gen(3);
        const char textBytes[] = "abc \t\r\n\xC3\xA9\0xyz";
        // Each chunk's text as the box shows it on its own (a line end written as CR LF
        // becomes one, a CR at the end of a chunk one of its own), one after the other.
        QPlainTextEdit shown;
        QString expected;
        auto add = [&](const QString& text) {
            shown.setPlainText(text);
            expected += shown.toPlainText();
        };
        for (bool hex : {true, false, true}) {
            (hex ? ui.radioButtonHexRecv : ui.radioButtonAsciiRecv)->setChecked(true);
            for (int i = 0; i < 1500; ++i) {
                QByteArray chunk(1 + int(gen() % 130), '\0');
                for (char& c : chunk) c = hex ? char(gen()) : textBytes[gen() % (sizeof textBytes - 1)];
                emit w.signalForBytesReadedEvent(chunk);
                const int end = chunk.indexOf('\0');
                add(hex ? hexDump(chunk) : QString::fromLocal8Bit(chunk.constData(), end < 0 ? chunk.size() : end));
            }
        }
        QCOMPARE(box->toPlainText(), expected);
        QVERIFY(!box->document()->isUndoAvailable());
        QVERIFY(!box->document()->isRedoAvailable());
        QScrollBar* bar = box->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        w.close();
    }

    void bytesFromALoopbackPrinter() {
        APP_REQUIRE_PRIVATE_NETWORK();
        LoopbackPrinter printer;
        Widget w;
        QVERIFY(openTcp(w, printer));
        QPlainTextEdit* box = WidgetProbe::ui(w).plainTextEditRecvCmd;
        box->setPlainText("before\n");

        QVERIFY(printer.connection.Send(std::string("\x1B\x40")));
        QTRY_COMPARE(box->toPlainText(), QString("before\n1B 40\n"));
        QVERIFY(printer.connection.Send(std::string("\x10")));
        QTRY_COMPARE(box->toPlainText(), QString("before\n1B 40\n10\n"));
        QVERIFY(printer.connection.Send(std::string("\x04")));
        QTRY_COMPARE(box->toPlainText(), QString("before\n1B 40\n10\n04\n"));

        WidgetProbe::ui(w).radioButtonAsciiRecv->setChecked(true);
        QVERIFY(printer.connection.Send(std::string("OK\0junk", 7)));
        QTRY_COMPARE(box->toPlainText(), QString("before\n1B 40\n10\n04\nOK"));
        w.close();
    }

    void thePrinterClosingTheConnectionClosesTheWindowsPort() {
        APP_REQUIRE_PRIVATE_NETWORK();
        RecordingDialogHook dialogs;
        MessageRecorder debug;
        LoopbackPrinter printer;
        Widget w;
        QVERIFY(openTcp(w, printer));
        printer.connection.Close();
        QTRY_COMPARE(WidgetProbe::printer(w), nullptr);
        QVERIFY(isClosedState(WidgetProbe::ui(w)));
        QVERIFY(w.isEnabled());
        QCOMPARE(debug.count("onPortClosed"), 1);
        QVERIFY(dialogs.messages.isEmpty());
        // The window can open again at once.
        LoopbackPrinter second;
        QVERIFY(openTcp(w, second));
        w.close();
        QVERIFY(second.connection.WaitClosed(5000));
    }

    // ClosePort closes the port, whose closed callback runs the close slot again inside
    // the first close: the port closes once, the callback runs once, the handle is freed.
    void theNestedCloseClosesOnce_data() {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("file port") << false;
        QTest::newRow("tcp port, reader thread running") << true;
    }

    void theNestedCloseClosesOnce() {
        QFETCH(bool, tcp);
        APP_REQUIRE_PRIVATE_NETWORK();
        MessageRecorder debug;
        LoopbackPrinter printer;
        Widget w;
        QVERIFY(tcp ? openTcp(w, printer) : openFile(w, "nested.bin"));
        void* handle = WidgetProbe::printer(w);
        QSignalSpy closedSignals(&w, &Widget::onPortClosedSignal);

        WidgetProbe::ui(w).btnClosePort->click();
        QCOMPARE(closedSignals.count(), 1);
        QCOMPARE(debug.count("onPortClosed"), 1);
        QCOMPARE(WidgetProbe::printer(w), nullptr);
        QVERIFY(isClosedState(WidgetProbe::ui(w)));
        // The handle is no longer registered: the SDK refuses it.
        QCOMPARE(WyPort_Write(handle, "x", 1, 100), -1);
        if (tcp) QVERIFY(printer.connection.WaitClosed(5000));
        // Nothing else was queued that closes again.
        QTest::qWait(50);
        QCOMPARE(debug.count("onPortClosed"), 1);
        w.close();
    }

    void closingTheWindowWithAPortOpen_data() { theNestedCloseClosesOnce_data(); }

    void closingTheWindowWithAPortOpen() {
        QFETCH(bool, tcp);
        APP_REQUIRE_PRIVATE_NETWORK();
        MessageRecorder debug;
        LoopbackPrinter printer;
        Widget w;
        w.show();
        QVERIFY(tcp ? openTcp(w, printer) : openFile(w, "close-window.bin"));
        void* handle = WidgetProbe::printer(w);
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(WidgetProbe::printer(w), nullptr);
        QCOMPARE(debug.count("onPortClosed"), 1);
        QCOMPARE(WyPort_Write(handle, "x", 1, 100), -1);
        if (tcp) QVERIFY(printer.connection.WaitClosed(5000));
    }

    // The start-up listing starts the three searches; closing the window stops them
    // through their flags and waits for their threads, well before the network search's
    // own 3 seconds are up.
    void closingTheWindowWhileASearchRuns() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        w.show();
        QVERIFY(WidgetProbe::netThread(w).isRunning());
        QVERIFY(!WidgetProbe::ui(w).btnSearchNetPrinter->isEnabled());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(w.close());
        QVERIFY(timer.elapsed() < 2500);
        QCOMPARE(WidgetProbe::netThread(w).stopFlag, 1);
        QCOMPARE(WidgetProbe::bleThread(w).stopFlag, 1);
        QCOMPARE(WidgetProbe::btThread(w).stopFlag, 1);
        QVERIFY(WidgetProbe::netThread(w).isFinished());
        QVERIFY(WidgetProbe::bleThread(w).isFinished());
        QVERIFY(WidgetProbe::btThread(w).isFinished());
    }
};

APP_TEST_MAIN(ReceiveTest)
#include "receive_test.moc"
