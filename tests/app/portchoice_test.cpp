// Port choice and opening: the record each kind sends to the worker thread, opening and
// closing through the window, a failed open, TCP on loopback, and the port lists.
#include <QtTest>
#include <QtWidgets>

#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <vector>

#include "apptest.h"
#include "portconfiguration.h"
#include "portlists.h"
#include "ui_widget.h"
#include "widget.h"
#include "worker.h"
#include "wyprinter.h"

// Drives the main window through its port form and checks what reaches the worker and the port.
// Each case in the record test picks a kind and fills its fields, clicks Open, takes the record
// carried by the controller's doOpenPort signal and compares it byte for byte with a zeroed record
// that holds only the expected fields. It then waits for the window to come back enabled. Other
// tests open real files and a loopback TCP listener, hand the worker a record directly, and feed
// data rows to the wide-name-list parser and the unique-item helper; QVector<wchar_t> is
// registered here as a metatype so QFETCH can carry those rows. All tests keep their files in one
// temporary directory.
Q_DECLARE_METATYPE(QVector<wchar_t>)

namespace {

// Builds the expected record with every byte zero, padding included, because the comparison is a
// memcmp over the whole struct: a field-by-field zero init could leave padding bytes that differ
// from the sent record.
WyIOPortConfiguration zeroRecord() {
    WyIOPortConfiguration r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// A checked auto-exclusive radio button ignores setChecked(false), so exclusivity is turned off
// around the uncheck and restored afterwards. This leaves the group with no kind checked.
void uncheckAllKinds(Ui::Widget& ui) {
    for (QRadioButton* r : ui.groupBoxEnumSelectPort->findChildren<QRadioButton*>()) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
}

// The open layout: the kind group and the enum and open buttons hidden, the close button and
// function-test group shown, and the test-port button hidden. Every one of these must hold.
bool isOpenState(Ui::Widget& ui) {
    return ui.groupBoxEnumSelectPort->isHidden() && ui.btnEnumPort->isHidden() && ui.btnOpenPort->isHidden() &&
           !ui.btnClosePort->isHidden() && !ui.groupBoxFunctionTest->isHidden() && ui.btnTestPort->isHidden();
}

}  // namespace

class PortChoiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;

private slots:
    // Runs once before all tests. If the private-network requirement is not met, the run stops
    // before any test that needs it.
    void initTestCase() {
        initAppResources();
        APP_REQUIRE_PRIVATE_NETWORK();
        QVERIFY(temp.isValid());
    }

    // What OpenPort hands to the worker for each kind: the kind's fields from the form,
    // every other byte of the record zero. The window is disabled until the result is
    // back; a failed open brings it back enabled and closed, without a message.
    void recordSentForEachKind() {
        // One kind per case. choose sets the form; expect writes only the fields that should
        // differ from zero in the record that is sent.
        struct Case {
            const char* name;
            std::function<void(Ui::Widget&)> choose;
            std::function<void(WyIOPortConfiguration&)> expect;
        };
        const QString file = temp.filePath("kind.bin");
        // 500 characters, chosen to be longer than the USB path field.
        const QString longPath = QString(500, 'x');
        const std::vector<Case> cases = {
            {"COM",
             [](Ui::Widget& ui) {
                 ui.rbCom->setChecked(true);
                 ui.cbxComPort->setEditText("COM_TEST_NONE");
                 // Index 3 is expected to reach the record as 9600 baud. The data-bits index 3
                 // becomes 7, the parity index 2 stays 2 and the stop-bits index 1 stays 1.
                 ui.cbxComBaudrate->setCurrentIndex(3);
                 ui.cbxComDatabits->setCurrentIndex(3);
                 ui.cbxComParity->setCurrentIndex(2);
                 ui.cbxComStopbits->setCurrentIndex(1);
             },
             [](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindCom;
                 std::strcpy(r.comPortName, "COM_TEST_NONE");
                 r.comBaudrate = 9600;
                 r.comDataBits = 7;
                 r.comParity = 2;
                 r.comStopBits = 1;
                 // No form control is set for flow control, yet the record must carry 1.
                 r.comFlowControl = 1;
             }},
            {"TCP keeps the whole number as typed",
             [](Ui::Widget& ui) {
                 ui.rbTcp->setChecked(true);
                 ui.cbxNetPrinterIP->setEditText("127.0.0.1");
                 // 74636 is above 65535 and must reach tcpPort unchanged, not cut to 16 bits
                 // (which would give 9100). The range check happens at open time, not while the
                 // record is built.
                 ui.lineEditTcpPort->setText("74636");
             },
             [](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindTcp;
                 std::strcpy(r.tcpAddress, "127.0.0.1");
                 r.tcpPort = 74636;
             }},
            {"TCP port that is not a number",
             [](Ui::Widget& ui) {
                 ui.rbTcp->setChecked(true);
                 ui.cbxNetPrinterIP->setEditText("127.0.0.1");
                 // A port that does not parse leaves tcpPort at 0 while the address is still
                 // filled in.
                 ui.lineEditTcpPort->setText("abc");
             },
             [](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindTcp;
                 std::strcpy(r.tcpAddress, "127.0.0.1");
             }},
            {"USB with an empty device path",
             [](Ui::Widget& ui) {
                 ui.rbUsb->setChecked(true);
                 ui.cbxUsbPort->clear();
             },
             [](WyIOPortConfiguration& r) { r.portType = WyPortKindUsb; }},
            {"USB path longer than its field is refused: nothing to open",
             [&](Ui::Widget& ui) {
                 ui.rbUsb->setChecked(true);
                 // The refused path leaves the whole record zero, portType included. A signal is
                 // still sent, and the failed open brings the window back.
                 ui.cbxUsbPort->setEditText(longPath);
             },
             [](WyIOPortConfiguration&) {}},
            {"LPT",
             [](Ui::Widget& ui) {
                 ui.rbLpt->setChecked(true);
                 ui.cbxLptPort->setEditText("LPT_TEST_NONE");
             },
             [](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindLpt;
                 std::strcpy(r.lptPortName, "LPT_TEST_NONE");
             }},
            {"FILE",
             [&](Ui::Widget& ui) {
                 ui.rbFile->setChecked(true);
                 ui.lineEditFileName->setText(file);
             },
             [&](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindFile;
                 std::strcpy(r.fileName, file.toLocal8Bit().constData());
             }},
            {"PRN",
             [](Ui::Widget& ui) {
                 ui.rbDriver->setChecked(true);
                 ui.cbxDriverPort->setEditText("no such queue");
             },
             [](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindPrn;
                 std::strcpy(r.printerName, "no such queue");
             }},
            {"BT2",
             [](Ui::Widget& ui) {
                 ui.rbBt2->setChecked(true);
                 ui.cbxBt2Address->setEditText("00:11:22:33:44:55");
             },
             [](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindBt2;
                 std::strcpy(r.bt2Address, "00:11:22:33:44:55");
             }},
            {"ListenBT2 reads no field",
             [](Ui::Widget& ui) { ui.rbListenBt2->setChecked(true); },
             [](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindListenBt2;
                 // The 30000 timeout appears in the record although the form has no field for it.
                 r.bt2ListenTimeout = 30000;
             }},
            {"BT4 with high speed",
             [](Ui::Widget& ui) {
                 ui.rbBt4->setChecked(true);
                 ui.cbxBt4Address->setEditText("AA:BB:CC:DD:EE:FF");
                 ui.chkBt4HighSpeed->setChecked(true);
             },
             [](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindBt4;
                 std::strcpy(r.bt4Address, "AA:BB:CC:DD:EE:FF");
                 r.bt4HighSpeed = true;
             }},
            {"USB VID/PID, checked though its row is hidden in this build",
             [](Ui::Widget& ui) {
                 ui.rbUsbVidPid->setChecked(true);
                 ui.cbxUsbVidPid->setEditText("VID:0x0FE6,PID:0x811E");
             },
             [](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindUsbVidPid;
                 std::strcpy(r.usbVidPid, "VID:0x0FE6,PID:0x811E");
             }},
            {"no kind checked", [](Ui::Widget& ui) { uncheckAllKinds(ui); }, [](WyIOPortConfiguration&) {}},
            {"rbFile comes before rbTcp in the look-up",
             [&](Ui::Widget& ui) {
                 uncheckAllKinds(ui);
                 // Exclusivity is turned off on both buttons so both can be checked at once. The
                 // expected FILE record shows the look-up tests rbFile before rbTcp. The loop
                 // turns exclusivity back on after every case.
                 ui.rbTcp->setAutoExclusive(false);
                 ui.rbFile->setAutoExclusive(false);
                 ui.rbTcp->setChecked(true);
                 ui.rbFile->setChecked(true);
                 ui.lineEditFileName->setText(file);
             },
             [&](WyIOPortConfiguration& r) {
                 r.portType = WyPortKindFile;
                 std::strcpy(r.fileName, file.toLocal8Bit().constData());
             }},
        };

        RecordingDialogHook dialogs;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        // Records every doOpenPort emission. Each case takes its one entry, so the count starts
        // again at zero for the next case.
        QSignalSpy sent(&WidgetProbe::controller(w), &Controller::doOpenPort);
        for (const Case& c : cases) {
            c.choose(ui);
            ui.lineEditListenedBT2Address->setText("stale");
            ui.btnOpenPort->click();
            // The window must be disabled right after the click, before the result is back.
            QVERIFY2(!w.isEnabled(), c.name);
            QCOMPARE(sent.count(), 1);
            const auto record = sent.takeFirst().at(0).value<WyIOPortConfiguration>();
            WyIOPortConfiguration expected = zeroRecord();
            c.expect(expected);
            QVERIFY2(std::memcmp(&record, &expected, sizeof record) == 0, c.name);

            // Waits up to 10 s for the result to re-enable the window.
            QVERIFY2(QTest::qWaitFor([&] { return w.isEnabled(); }, 10000), c.name);
            QVERIFY2(ui.lineEditListenedBT2Address->text().isEmpty(), c.name);
            // Only the FILE cases name a target that can be opened. Every other kind fails, so a
            // non-null printer must come from a file record and is closed before the next case.
            if (WidgetProbe::printer(w)) {
                QVERIFY2(record.portType == WyPortKindFile, c.name);
                ui.btnClosePort->click();
            }
            QVERIFY2(isClosedState(ui), c.name);
            // Undoes the exclusivity change from the rbFile/rbTcp case, so earlier and later cases
            // keep normal radio behaviour.
            ui.rbTcp->setAutoExclusive(true);
            ui.rbFile->setAutoExclusive(true);
        }
        // None of the failed opens may show a dialog.
        QVERIFY(dialogs.messages.isEmpty());
        w.close();
    }

    void fileOpenAndClose() {
        const QString path = temp.filePath("open-close.bin");
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        w.show();
        ui.rbFile->setChecked(true);
        ui.lineEditFileName->setText(path);
        QVERIFY(openThroughWindow(w));
        void* handle = WidgetProbe::printer(w);
        QVERIFY(handle);
        QVERIFY(isOpenState(ui));
        // Writes the two bytes ESC @ with a 1000 ms timeout. The count written must be 2.
        QCOMPARE(WyPort_Write(handle, "\x1B\x40", 2, 1000), 2);

        ui.btnClosePort->click();
        QCOMPARE(WidgetProbe::printer(w), nullptr);
        QVERIFY(isClosedState(ui));
        QFile out(path);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // Only after closing must the file hold exactly the written bytes.
        QCOMPARE(out.readAll(), QByteArray("\x1B\x40"));
        w.close();
    }

    // A file name one byte too long for its field was once cut to the field and opened
    // the shorter name, truncating a file that happened to be there. It opens nothing now;
    // a name that just fits opens as typed.
    void fileNameLongerThanItsFieldOpensNothing() {
        // The byte size of fileName, including room for its terminating zero.
        const int field = int(sizeof WyIOPortConfiguration().fileName);
        QString dir = temp.filePath(QString(200, 'd'));
        QVERIFY(QDir().mkpath(dir));
        // The name is padded with 'f' so it takes exactly field - 1 bytes: the directory, the
        // slash, then field - 1 - dir.size() - 1 characters. This leaves one byte for the end. For
        // example, with a 300-byte field and a 220-byte directory, that is 78 f's.
        const QString fits = dir + "/" + QString(field - 1 - dir.size() - 1, 'f');
        // Guards the arithmetic: the local 8-bit encoding must have one byte per character here.
        QCOMPARE(fits.toLocal8Bit().size(), field - 1);
        QFile existing(fits);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();
        const QString tooLong = fits + "-and-twelve";

        RecordingDialogHook dialogs;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        ui.rbFile->setChecked(true);
        // fits + "-" is exactly field bytes with no room for an end, and tooLong is 11 bytes past
        // fits. Both must open nothing, create no file, and leave the existing fits file
        // untouched.
        for (const QString& name : {tooLong, fits + "-"}) {
            ui.lineEditFileName->setText(name);
            QVERIFY(openThroughWindow(w));
            QCOMPARE(WidgetProbe::printer(w), nullptr);
            QVERIFY(isClosedState(ui));
            QVERIFY(!QFile::exists(name));
            QFile kept(fits);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("keep me"));
        }
        QVERIFY(dialogs.messages.isEmpty());

        ui.lineEditFileName->setText(fits);
        QVERIFY(openThroughWindow(w));
        QVERIFY(WidgetProbe::printer(w));
        QCOMPARE(WyPort_Write(WidgetProbe::printer(w), "new", 3, 1000), 3);
        // A name that just fits opens and replaces the old content with "new".
        QCOMPARE(closePortAndRead(w, fits), QByteArray("new"));
        w.close();
    }

    // The worker reads each text only within its field: one that fills its field without
    // an end would run on into the fields after it, so nothing is opened for it.
    void workerOpensNoTextWithoutItsEnd() {
        WyIOPortConfiguration record = zeroRecord();
        record.portType = WyPortKindFile;
        const QByteArray dir = temp.filePath(QString(100, 'w')).toLocal8Bit();
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(dir)));
        QByteArray path = dir + "/";
        // Pads with 'u' so the path fills every byte of fileName. The memcpy below copies exactly
        // sizeof fileName, so no zero byte ends the text inside its field.
        path += QByteArray(int(sizeof record.fileName) - path.size(), 'u');
        std::memcpy(record.fileName, path.constData(), sizeof record.fileName);
        Worker worker;
        QSignalSpy finished(&worker, &Worker::doOpenPortFinished);
        // Called directly on this thread, so the finished signal has already been emitted when the
        // call returns.
        worker.doOpenPort(record);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<void*>(), nullptr);
        // No file of any name may appear in the directory: not the full name, and not one read
        // past the field.
        QCOMPARE(QDir(QString::fromLocal8Bit(dir)).entryList(QDir::Files), QStringList());
    }

    void failedOpenLeavesTheWindowEnabledWithoutAMessage() {
        RecordingDialogHook dialogs;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        w.show();
        ui.rbFile->setChecked(true);
        // The parent folder does not exist, so opening the file fails.
        ui.lineEditFileName->setText(temp.filePath("no-such-folder/data.bin"));
        QVERIFY(openThroughWindow(w));
        QCOMPARE(WidgetProbe::printer(w), nullptr);
        // After a failed open the window is enabled again and the form is not hidden.
        QVERIFY(w.isEnabled());
        QVERIFY(isClosedState(ui));
        QVERIFY(dialogs.messages.isEmpty());
        // The port selection is still there for the next try.
        ui.lineEditFileName->setText(temp.filePath("second-try.bin"));
        // The same form, with only the file name changed, opens on the second try.
        QVERIFY(openThroughWindow(w));
        QVERIFY(WidgetProbe::printer(w));
        w.close();
    }

    // A typed port outside 1..65535 fails like any failed open: no message, the window
    // enabled again with the port selection. Cut to 16 bits, each of these would reach
    // one of the listeners.
    void tcpPortOutsideItsRangeOpensNothing() {
        wytest::TcpListener printer;
        // 70000 cut to 16 bits is 4464, and -1 is 65535. printer.Port() + 65536 cut to 16 bits is
        // printer.Port() itself. So each rejected value would land on one of these three listeners
        // if it were truncated.
        wytest::TcpListener at4464(4464);
        wytest::TcpListener at65535(65535);
        QVERIFY(printer.Ok() && at4464.Ok() && at65535.Ok());
        RecordingDialogHook dialogs;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        ui.rbTcp->setChecked(true);
        ui.cbxNetPrinterIP->setEditText("127.0.0.1");
        for (const QString& typed : {QString("70000"), QString("-1"), QString::number(printer.Port() + 65536)}) {
            ui.lineEditTcpPort->setText(typed);
            QVERIFY2(openThroughWindow(w), qPrintable(typed));
            QVERIFY2(!WidgetProbe::printer(w), qPrintable(typed));
            QVERIFY2(w.isEnabled(), qPrintable(typed));
            QVERIFY2(isClosedState(ui), qPrintable(typed));
        }
        QVERIFY(dialogs.messages.isEmpty());
        // No connection may arrive at any listener within 200 ms, which shows that none of the
        // typed values was cut down and used.
        for (wytest::TcpListener* listener : {&printer, &at4464, &at65535})
            QVERIFY2(!listener->Accept(200).Ok(), qPrintable(QString::number(listener->Port())));

        // The printer's own port opens as typed.
        ui.lineEditTcpPort->setText(QString::number(printer.Port()));
        QVERIFY(openThroughWindow(w));
        QVERIFY(WidgetProbe::printer(w));
        wytest::TcpPeer connection = printer.Accept(2000);
        QVERIFY(connection.Ok());
        QVERIFY(isOpenState(ui));
        ui.btnClosePort->click();
        QVERIFY(isClosedState(ui));
        // Closing the port must close the TCP connection from the printer side within 5 s.
        QVERIFY(connection.WaitClosed(5000));
        w.close();
    }

    void nameListParser_data() {
        QTest::addColumn<QVector<wchar_t>>("buffer");
        QTest::addColumn<QStringList>("names");
        // Takes an explicit count because the literals contain embedded zeros. Any length worked
        // out from the text would stop at the first one.
        auto units = [](const wchar_t* text, int n) { return QVector<wchar_t>(text, text + n); };
        // A list is a run of zero-terminated names ended by an empty name. An all-zero buffer
        // gives no names.
        QTest::newRow("empty list") << units(L"\0\0\0\0", 4) << QStringList();
        QTest::newRow("no room at all") << QVector<wchar_t>() << QStringList();
        QTest::newRow("two names") << units(L"COM1\0COM2\0\0\0\0", 13) << QStringList({"COM1", "COM2"});
        // Reading stops at the first empty name, so B is never reached.
        QTest::newRow("nothing after the empty name is read") << units(L"A\0\0B\0\0", 6) << QStringList({"A"});
        QTest::newRow("buffer ends right after the last name")
            << units(L"COM1\0COM2\0", 10) << QStringList({"COM1", "COM2"});
        // "COM" has no terminator before the buffer ends, so only COM1 is returned.
        QTest::newRow("a name the buffer end cuts short is dropped")
            << units(L"COM1\0COM", 8) << QStringList({"COM1"});
        QTest::newRow("wide characters") << units(L"\u6253\u5370\u673A\0\0", 5)
                                         << QStringList({QString::fromUtf8("打印机")});
    }

    void nameListParser() {
        QFETCH(QVector<wchar_t>, buffer);
        QFETCH(QStringList, names);
        // Passes the buffer's unit count, not a byte count.
        QCOMPARE(parseWideNameList(buffer.constData(), static_cast<std::size_t>(buffer.size())), names);
    }

    void addUniqueComboItem_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new address") << QStringList({"192.168.1.5"}) << "192.168.1.6"
                                     << QStringList({"192.168.1.5", "192.168.1.6"});
        QTest::newRow("exact duplicate") << QStringList({"192.168.1.5"}) << "192.168.1.5"
                                         << QStringList({"192.168.1.5"});
        // Blank-only and empty texts add nothing. Other texts are compared exactly: no trimming
        // and case-sensitive.
        QTest::newRow("blanks only") << QStringList() << " \t " << QStringList();
        QTest::newRow("empty") << QStringList({"a"}) << "" << QStringList({"a"});
        QTest::newRow("leading blank is another text, kept as it is")
            << QStringList({"192.168.1.5"}) << " 192.168.1.5" << QStringList({"192.168.1.5", " 192.168.1.5"});
        QTest::newRow("case differs") << QStringList({"Printer"}) << "printer"
                                      << QStringList({"Printer", "printer"});
    }

    void addUniqueComboItem() {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(QStringList, after);
        QComboBox combo;
        combo.setEditable(true);
        combo.addItems(before);
        ::addUniqueComboItem(&combo, text);
        QCOMPARE(itemsOf(&combo), after);
    }

    // A press on an enumerated list refreshes it before its popup opens; the address
    // lists and the text field of an editable list refresh nothing.
    void refreshOnMousePress() {
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto press = [](QWidget* target) {
            // Presses near the right edge, where the drop-down arrow is. The popup is then closed
            // so the next press starts from a closed combo.
            QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(target->width() - 4, target->height() / 2));
            if (auto* combo = qobject_cast<QComboBox*>(target)) combo->hidePopup();
        };
        const struct {
            QComboBox* combo;
            QStringList fresh;
        } enumeratedLists[] = {
            {ui.cbxComPort, enumeratedNames(WyPort_EnumCom, 8192)},
            {ui.cbxUsbPort, enumeratedNames(WyPort_EnumUsb, 8192)},
            {ui.cbxLptPort, enumeratedNames(WyPort_EnumLpt, 8192)},
            {ui.cbxDriverPort, enumeratedNames(WyPort_EnumPrn, 8192)},
            {ui.cbxUsbVidPid, enumeratedNames(WyPort_EnumUsbVidPid, 200)},
        };
        for (const auto& list : enumeratedLists) {
            list.combo->addItem("stale entry");
            list.combo->setCurrentIndex(list.combo->count() - 1);
            // A press on the line edit of an editable combo must keep the stale entry.
            press(list.combo->lineEdit());
            QVERIFY2(itemsOf(list.combo).contains("stale entry"), qPrintable(list.combo->objectName()));
            press(list.combo);
            QCOMPARE(itemsOf(list.combo), list.fresh);
            // After the refresh the first item is selected, or nothing (index -1) if the
            // enumeration is empty.
            QCOMPARE(list.combo->currentIndex(), list.fresh.isEmpty() ? -1 : 0);
        }
        // Address lists are not refreshed on press, so an entry added by hand survives.
        for (QComboBox* addresses : {ui.cbxNetPrinterIP, ui.cbxBt2Address, ui.cbxBt4Address}) {
            addresses->addItem("192.168.1.5");
            press(addresses);
            QVERIFY2(itemsOf(addresses).contains("192.168.1.5"), qPrintable(addresses->objectName()));
        }
        w.close();
    }

    // The listing refreshes every enumerated list and clicks the three (hidden) search
    // buttons: a search that has ended starts anew, one that still runs is left alone.
    void enumPortRefreshesEveryListAndStartsTheSearches() {
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        // The start-up listing started all three; the Bluetooth ones end at once.
        QVERIFY(WidgetProbe::netThread(w).isRunning());
        QVERIFY(!ui.btnSearchNetPrinter->isEnabled());
        // Waits until both Bluetooth search buttons are enabled again, which shows those searches
        // have ended.
        QTRY_VERIFY(ui.btnSearchBT2Printer->isEnabled() && ui.btnSearchBT4Printer->isEnabled());
        QVERIFY(ui.btnSearchBT2Printer->isHidden());

        ui.cbxUsbPort->addItem("stale entry");
        ui.cbxNetPrinterIP->addItem("192.168.1.5");
        ui.cbxBt2Address->addItem("00:11:22:33:44:55");
        ui.btnEnumPort->click();
        // The enumerated lists are replaced by a fresh enumeration, dropping the stale entry.
        QCOMPARE(itemsOf(ui.cbxUsbPort), enumeratedNames(WyPort_EnumUsb, 8192));
        QCOMPARE(itemsOf(ui.cbxComPort), enumeratedNames(WyPort_EnumCom, 8192));
        // The network search was still running, so it was left alone and the hand-added address
        // remains.
        QCOMPARE(itemsOf(ui.cbxNetPrinterIP), QStringList({"192.168.1.5"}));
        // The ended BT2 search was started again, and its list ends up empty.
        QCOMPARE(itemsOf(ui.cbxBt2Address), QStringList());
        w.close();
    }
};

APP_TEST_MAIN(PortChoiceTest)
#include "portchoice_test.moc"
