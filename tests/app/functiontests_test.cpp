// The catalogue's tests: the bytes each sends, its dialogs with their answers and with
// Cancel, the query result boxes against a scripted printer on loopback, the failure box
// and the end of every job, and the two file tests.
#include <QtTest>
#include <QtWidgets>

#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <string>

#include "apptest.h"
#include "ekinputdialog.h"
#include "functiontests.h"
#include "jobtrace.h"
#include "wyprinter.h"

namespace {

// A scripted answer to a dialog. It gets the dialog where the job would show it and returns the
// result code of that run.
typedef std::function<int(QDialog&)> DialogAnswer;

// Accepts a dialog as it is shown: OK on the input dialog, an accepted run otherwise.
int acceptAsShown(QDialog& dialog) {
    // The input dialog is answered through its OK button, so the job sends whatever values its
    // fields hold at that moment. The toolkit's dialogs keep the values they were shown with and
    // report Accepted.
    if (auto* ek = qobject_cast<EkInputDialog*>(&dialog)) {
        ek->btnOk->click();
        return QDialog::Rejected;  // closing always rejects; the dialog's flag tells OK
    }
    return QDialog::Accepted;
}

// Answers the toolkit's input dialog after noting how it was shown: whether it has no
// parent, its title and label, then what look reads from it.
DialogAnswer lookThenAnswer(QList<QVariant>* shown, std::function<QList<QVariant>(QInputDialog&)> look,
                            DialogAnswer answer) {
    // The lambda copies shown, look and answer. shown is a pointer, so the caller's list must
    // outlive the job.
    return [=](QDialog& dialog) {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        // A dialog that is not a QInputDialog is rejected without being recorded, so shown stays
        // short and the caller's comparison fails.
        if (!input) return int(QDialog::Rejected);
        *shown << (dialog.parentWidget() == nullptr) << dialog.windowTitle() << input->labelText() << look(*input);
        // The answer runs after the look, so the values recorded are the ones shown, not the ones
        // answered.
        return answer(dialog);
    };
}

// Sets the value and reports Accepted, as if it had been typed and confirmed. The static_cast
// relies on lookThenAnswer having already checked that the dialog is a QInputDialog.
DialogAnswer answerInteger(int value) {
    return [value](QDialog& dialog) {
        static_cast<QInputDialog&>(dialog).setIntValue(value);
        return int(QDialog::Accepted);
    };
}

// Selects the item by setting the dialog's text value, then reports Accepted.
DialogAnswer chooseItem(const QString& item) {
    return [item](QDialog& dialog) {
        static_cast<QInputDialog&>(dialog).setTextValue(item);
        return int(QDialog::Accepted);
    };
}

// Every test that sends commands, with the bytes it sends when each dialog is accepted as
// shown. The queries and the file tests have tests of their own.
struct CommandTest {
    const char* name;
    // Called with the port handle. It runs the whole job, dialog included.
    FunctionTestCallback test;
    const char* dialogTitle;  // null when it asks nothing
    // The expected output, written as hexOf writes it, because the two are compared as strings.
    const char* bytes;
};

// Each row feeds commandBytes and failedCommands, and rows with a dialog title also feed
// cancelledDialogs. A command test added here is therefore checked by all three.
const CommandTest kCommandTests[] = {
    {"PrintSelfTestPage", testPrintSelfTestPage, nullptr, "12 54"},
    {"ResetPrinter", testResetPrinter, nullptr, "1B 40"},
    {"KickOutDrawer1", testKickOutDrawer1, nullptr, "1B 70 00 64 64"},
    {"KickOutDrawer2", testKickOutDrawer2, nullptr, "1B 70 01 64 64"},
    {"Beep", testBeep, nullptr, "1B 42 03 03"},
    {"FeedAndHalfCutPaper", testFeedAndHalfCutPaper, nullptr, "1D 56 42 00"},
    {"FullCutPaper", testFullCutPaper, nullptr, "1B 69"},
    {"HalfCutPaper", testHalfCutPaper, nullptr, "1B 6D"},
    {"SetPrintSpeed", testSetPrintSpeed, "SetPrintSpeed", "1F 28 73 02 00 14 00 12 54"},
    {"SetPrintDensity", testSetPrintDensity, "SetPrintDensity", "1F 28 73 01 00 02 12 54"},
    {"SetPrintHeatPara", testSetPrintHeatPara, "HeatPara", "1B 37 09 50 02 12 54"},
    {"EnableBlackMarkMode", testEnableBlackMarkMode, nullptr, "1F 1B 1F 80 04 05 06 44"},
    {"DisableBlackMarkMode", testDisableBlackMarkMode, nullptr, "1F 1B 1F 80 04 05 06 66"},
    {"SetBlackMarkFindLength", testSetBlackMarkFindLength, "BlackMark", "1F 1B 1F 81 04 05 06 2C 01"},
    {"FindBlackMark", testFindBlackMark, nullptr, "1D 0C"},
    {"SetBlackMarkPaperPrintPosition", testSetBlackMarkPaperPrintPosition, "BlackMark", "1D 28 46 04 00 01 00 00 00"},
    {"SetBlackMarkPaperCutPosition", testSetBlackMarkPaperCutPosition, "BlackMark", "1D 28 46 04 00 02 00 00 00"},
    {"PrintOnBlackMark", testPrintOnBlackMark, nullptr,
     "31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 0D 0A"},
    {"FullCutBlackMarkPaper", testFullCutBlackMarkPaper, nullptr, "1D 56 00"},
    {"HalfCutBlackMarkPaper", testHalfCutBlackMarkPaper, nullptr, "1D 56 01"},
    {"EnableLabelMode", testEnableLabelMode, nullptr, "1F 28 4C 01 00 31"},
    {"DisableLabelMode", testDisableLabelMode, nullptr, "1F 28 4C 01 00 00"},
    {"CalibrateLabel", testCalibrateLabel, nullptr, "1F 63"},
    {"FeedLabel", testFeedLabel, nullptr, "1A 0C 00"},
};

// A printer on loopback that hangs up once the handle is open: the handle stays valid,
// every write fails.
class HungUpPrinter {
public:
    // The closed callback is registered before the peer hangs up, so the close cannot be missed,
    // and ready() waits for it.
    HungUpPrinter() {
        handle = WyPort_OpenTcp("127.0.0.1", listener.Port(), 5000);
        // When the open fails, nothing connects and no accept is attempted, and ready() then
        // reports false.
        if (!handle) return;
        WyPort_SetClosedCallback(handle, [](void* user) { static_cast<HungUpPrinter*>(user)->closed = true; }, this);
        // The peer is accepted within 2000 ms and closed at once, so this side keeps an open
        // handle to a connection that is gone.
        wytest::TcpPeer peer = listener.Accept(2000);
        peer.Close();
    }
    ~HungUpPrinter() { WyPort_Close(handle); }
    // Waits up to 5000 ms for the close to be reported. Tests check this before using the handle,
    // so the write failure they expect comes from the hang-up and not from timing.
    bool ready() { return handle && QTest::qWaitFor([this] { return closed.load(); }, 5000); }
    void* handle = nullptr;

private:
    wytest::TcpListener listener;
    // Atomic, so the callback's write and the reads in ready() do not race if they run on
    // different threads.
    std::atomic<bool> closed{false};
};

// A handle on a scripted loopback printer, closed when it goes.
class ScriptedHandle {
public:
    // The open waits up to 5000 ms. handle is null if it fails, which statusQuery checks before
    // querying.
    explicit ScriptedHandle(wytest::ScriptedPrinter& printer)
        : handle(WyPort_OpenTcp("127.0.0.1", printer.Port(), 5000)) {}
    ~ScriptedHandle() { WyPort_Close(handle); }
    void* handle;
};

// Turns a spaced hex string into raw bytes. fromHex skips characters that are not hex digits, such
// as the spaces.
std::string bytes(const QByteArray& hex) { return QByteArray::fromHex(hex).toStdString(); }

// The exact requests the scripted printers must receive before they answer.
const std::string kStatusRequest = bytes("10 04 01 10 04 02 10 04 03 10 04 04");
const std::string kBufferRequest = bytes("1D 72 01");
const std::string kFirstTicketRequest = bytes("1D 28 48 06 00 30 30 01 00 00 00");

}  // namespace

// Lets the function-pointer type serve as a test data column and be read with QFETCH.
Q_DECLARE_METATYPE(FunctionTestCallback)

class FunctionTestsTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;

    // Returns the full path written, or an empty string if the file cannot be created.
    QString writeFile(const QString& name, const QByteArray& content) {
        QFile file(temp.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) return QString();
        file.write(content);
        return file.fileName();
    }

    // Runs a query test and returns the text of its one box, titled with the item.
    static QString queryBox(FunctionTestCallback test, void* handle, const QString& item) {
        // The trace is created just before the test runs, so it holds only this run's boxes and
        // events.
        JobTrace trace;
        test(handle);
        // Any number of boxes other than one returns the events in angle brackets, so a failed
        // comparison shows what happened instead.
        if (trace.messages.size() != 1) return "<" + trace.events.join(", ") + ">";
        const RecordingDialogHook::Message& box = trace.messages.first();
        // A box with the wrong icon or title returns its title in brackets.
        if (box.icon != QMessageBox::Information || box.title != item) return "<box " + box.title + ">";
        // Queries end no job.
        return trace.events.size() == 1 ? box.text : "<" + trace.events.join(", ") + ">";
    }

private slots:
    // Every file test writes into this directory, which is removed with the test object.
    void initTestCase() { QVERIFY(temp.isValid()); }

    void commandBytes_data() {
        QTest::addColumn<FunctionTestCallback>("test");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("hex");
        // A null dialogTitle becomes an empty QString, which the test slots read as no dialog.
        for (const CommandTest& c : kCommandTests)
            QTest::newRow(c.name) << c.test << QString(c.dialogTitle) << QString(c.bytes);
    }

    void commandBytes() {
        QFETCH(FunctionTestCallback, test);
        QFETCH(QString, dialog);
        QFETCH(QString, hex);
        // port.output() holds every byte the test wrote, so the whole send can be compared at
        // once.
        FilePort port;
        JobTrace trace;
        // Every dialog is accepted as shown, so the bytes in the table are those produced by the
        // dialogs' starting values.
        trace.dialogAnswer = acceptAsShown;
        test(port.handle());
        // Expected: the dialog, if there is one, then exactly one EndJob and nothing else.
        QStringList expected = dialog.isEmpty() ? QStringList() : QStringList{"dialog " + dialog};
        QCOMPARE(trace.events, expected << "EndJob");
        // EndJob must receive the same handle the test was given.
        QCOMPARE(trace.endJobHandles, QList<void*>({port.handle()}));
        // The whole output must match, with nothing extra. For example, ResetPrinter must send
        // exactly 1B 40.
        QCOMPARE(hexOf(port.output()), hex);
    }

    // The failure box, then the end of the job, for a handle that is null and for one
    // whose printer has hung up.
    void failedCommands_data() {
        QTest::addColumn<FunctionTestCallback>("test");
        QTest::addColumn<QString>("dialog");
        for (const CommandTest& c : kCommandTests)
            QTest::newRow(c.name) << c.test << QString(c.dialogTitle);
        // testFontCheck is not in the table but must also fail in the same way; it shows no
        // dialog.
        QTest::newRow("FontCheck") << &testFontCheck << QString();
    }

    void failedCommands() {
        APP_REQUIRE_PRIVATE_NETWORK();
        QFETCH(FunctionTestCallback, test);
        QFETCH(QString, dialog);
        // Both halves expect the same sequence: the dialog if any, then the events of failedJob().
        const QStringList expected =
            (dialog.isEmpty() ? QStringList() : QStringList{"dialog " + dialog}) + failedJob();
        {
            JobTrace trace;
            trace.dialogAnswer = acceptAsShown;
            // First half: a null handle. The first box must be a warning.
            test(nullptr);
            QCOMPARE(trace.events, expected);
            QCOMPARE(trace.endJobHandles, QList<void*>({nullptr}));
            QCOMPARE(trace.messages.first().icon, QMessageBox::Warning);
        }
        HungUpPrinter printer;
        // The hang-up must be seen before the job starts, so that its first write fails.
        QVERIFY(printer.ready());
        JobTrace trace;
        trace.dialogAnswer = acceptAsShown;
        test(printer.handle);
        QCOMPARE(trace.events, expected);
        // The job still ends, on the hung-up handle.
        QCOMPARE(trace.endJobHandles, QList<void*>({printer.handle}));
    }

    void fontCheckSendsItsBlock() {
        FilePort port;
        JobTrace trace;
        testFontCheck(port.handle());
        QCOMPARE(trace.events, QStringList({"EndJob"}));
        const QByteArray sent = port.output();
        // 741 is the total of the parts below. The loop checks that they cover the output end to
        // end, with no gaps.
        QCOMPARE(sent.size(), 741);

        // A run is the bytes first to last followed by 0A 0D. run(0x21, 0x3F) is 31 bytes plus 2,
        // that is 33, so the next part starts at 24 + 33 = 57.
        auto run = [](int first, int last) {
            QByteArray b;
            for (int c = first; c <= last; ++c) b.append(char(c));
            return b + "\x0A\x0D";
        };
        // The 15 lead bytes A1 to AF give four bytes each and the 79 from B0 to FE give two each:
        // 60 + 158 = 218, so the part after this starts at 510 + 218 = 728.
        QByteArray cjk;
        for (int lead = 0xA1; lead <= 0xAF; ++lead) cjk.append(char(lead)).append('\xA1').append(char(lead)).append('\xFE');
        for (int lead = 0xB0; lead <= 0xFE; ++lead) cjk.append(char(lead)).append('\xA1');
        // Each offset is where its part must begin. The header takes 24 bytes and the closing part
        // 13, ending at 741.
        const struct {
            int offset;
            QByteArray bytes;
        } layout[] = {
            {0, QByteArray::fromHex("1B40 1B2100 1B7000FFFF 1B7001FFFF 1B4A10 0D 1C2E 1B7401")},
            {24, run(0x21, 0x3F)}, {57, run(0x40, 0x5F)}, {91, run(0x60, 0x7F)},
            {125, QByteArray::fromHex("1C2E")},
            {127, run(0x80, 0x9F)}, {161, run(0xA0, 0xBF)}, {195, run(0xC0, 0xDF)}, {229, run(0xE0, 0xFF)},
            {263, QByteArray::fromHex("1B4A200A 1B21010A")},
            {271, run(0x21, 0x3F)}, {304, run(0x40, 0x5F)}, {338, run(0x60, 0x7F)}, {372, run(0x80, 0x9F)},
            {406, run(0xA0, 0xBF)}, {440, run(0xC0, 0xDF)}, {474, run(0xE0, 0xFF)},
            {508, QByteArray::fromHex("1C26")},
            {510, cjk},
            {728, QByteArray::fromHex("1B4A60 0D0A0D0A0D0A 1B69 1B40")},
        };
        // covered is the end of the parts checked so far, and each part must start exactly there.
        int covered = 0;
        for (const auto& part : layout) {
            QCOMPARE(covered, part.offset);
            // Compared as hex text so that a mismatch prints readably.
            QCOMPARE(hexOf(sent.mid(part.offset, part.bytes.size())), hexOf(part.bytes));
            covered += part.bytes.size();
        }
        QCOMPARE(covered, 741);
    }

    // Each integer dialog as shown (title, label, start, range, step; no parent) and the
    // value an answer sends.
    void integerDialogs_data() {
        QTest::addColumn<FunctionTestCallback>("test");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        // startMinMax is read as start value, minimum, maximum.
        QTest::addColumn<QList<int>>("startMinMax");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("hex");
        QTest::newRow("speed 250") << &testSetPrintSpeed << "SetPrintSpeed"
                                   << "Speed(mm/s): " << QList<int>{20, 1, 300} << 250
                                   << "1F 28 73 02 00 FA 00 12 54";
        QTest::newRow("find length 500") << &testSetBlackMarkFindLength << "BlackMark"
                                         << "MaxFindLength(mm): " << QList<int>{300, 1, 500} << 500
                                         << "1F 1B 1F 81 04 05 06 F4 01";
        // The print and cut rows share the dialog title, label and range, and they differ in one
        // byte of the output.
        QTest::newRow("print position -100 mm") << &testSetBlackMarkPaperPrintPosition << "BlackMark"
                                                << "Print Position(mm): " << QList<int>{0, -100, 100} << -100
                                                << "1D 28 46 04 00 01 01 20 03";
        QTest::newRow("cut position 100 mm") << &testSetBlackMarkPaperCutPosition << "BlackMark"
                                             << "Print Position(mm): " << QList<int>{0, -100, 100} << 100
                                             << "1D 28 46 04 00 02 00 20 03";
        // Together with the 100 mm row, this shows how a negative answer changes the sent bytes.
        QTest::newRow("cut position -1 mm") << &testSetBlackMarkPaperCutPosition << "BlackMark"
                                            << "Print Position(mm): " << QList<int>{0, -100, 100} << -1
                                            << "1D 28 46 04 00 02 01 08 00";
    }

    void integerDialogs() {
        QFETCH(FunctionTestCallback, test);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QList<int>, startMinMax);
        QFETCH(int, answer);
        QFETCH(QString, hex);
        FilePort port;
        JobTrace trace;
        QList<QVariant> shown;
        // The look records the input mode, value, range and step before the answer replaces the
        // value.
        trace.dialogAnswer = lookThenAnswer(
            &shown,
            [](QInputDialog& input) {
                return QList<QVariant>{int(input.inputMode()), input.intValue(), input.intMinimum(),
                                       input.intMaximum(), input.intStep()};
            },
            answerInteger(answer));
        test(port.handle());
        // shown reads: no parent, title, label, input mode, start, minimum, maximum and a step of
        // 1.
        QCOMPARE(shown, QList<QVariant>({true, title, label, int(QInputDialog::IntInput), startMinMax[0],
                                         startMinMax[1], startMinMax[2], 1}));
        QCOMPARE(trace.events, QStringList({"dialog " + title, "EndJob"}));
        QCOMPARE(hexOf(port.output()), hex);
    }

    void densityDialog_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("hex");
        QTest::newRow("0.Light") << "0.Light" << "1F 28 73 01 00 00 12 54";
        QTest::newRow("1.Normal") << "1.Normal" << "1F 28 73 01 00 01 12 54";
        QTest::newRow("2.Dark") << "2.Dark" << "1F 28 73 01 00 02 12 54";
    }

    void densityDialog() {
        QFETCH(QString, item);
        QFETCH(QString, hex);
        FilePort port;
        JobTrace trace;
        QList<QVariant> shown;
        trace.dialogAnswer = lookThenAnswer(
            &shown,
            [](QInputDialog& input) {
                // Records the items, whether the combo can be edited and the text selected when
                // the dialog opens.
                return QList<QVariant>{input.comboBoxItems(), input.isComboBoxEditable(), input.textValue()};
            },
            chooseItem(item));
        testSetPrintDensity(port.handle());
        // The dialog opens on "2.Dark" and cannot be edited, which is why accepting it as shown
        // sends the 02 found in the command table.
        QCOMPARE(shown, QList<QVariant>({true, "SetPrintDensity", "Density: ",
                                         QStringList({"0.Light", "1.Normal", "2.Dark"}), false, "2.Dark"}));
        QCOMPARE(hexOf(port.output()), hex);
    }

    // Cancel, or any end but OK, sends nothing and ends no job.
    void cancelledDialogs_data() {
        QTest::addColumn<FunctionTestCallback>("test");
        QTest::addColumn<QString>("dialog");
        // Only rows with a dialog take part.
        for (const CommandTest& c : kCommandTests)
            if (c.dialogTitle) QTest::newRow(c.name) << c.test << QString(c.dialogTitle);
    }

    void cancelledDialogs() {
        QFETCH(FunctionTestCallback, test);
        QFETCH(QString, dialog);
        // Each row runs twice, once through the CANCEL button and once closed another way, and
        // both must send nothing.
        for (bool pressCancel : {true, false}) {
            FilePort port;
            JobTrace trace;
            trace.dialogAnswer = [pressCancel](QDialog& d) {
                // The input dialog closes by its CANCEL button or otherwise; the toolkit's
                // dialogs report a rejected run.
                if (auto* ek = qobject_cast<EkInputDialog*>(&d)) {
                    if (pressCancel)
                        ek->btnCancel->click();
                    else
                        ek->close();
                }
                // The toolkit's dialogs need no action; a Rejected result is the whole answer.
                return int(QDialog::Rejected);
            };
            test(port.handle());
            // Only the dialog event is recorded: no EndJob and no bytes.
            QCOMPARE(trace.events, QStringList({"dialog " + dialog}));
            QCOMPARE(port.output(), QByteArray());
        }
    }

    void heatDialog() {
        // QPointer turns null when its object is deleted, which is how the test sees that the
        // dialog and its fields are gone after the job.
        QPointer<EkInputDialog> seen;
        QList<QPointer<QWidget>> fields;
        QRect geometry;
        QStringList texts;
        QList<QRect> places;
        // The expected position is worked out from the primary screen's virtual desktop.
        QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        auto look = [&](QDialog& dialog) {
            seen = qobject_cast<EkInputDialog*>(&dialog);
            geometry = dialog.geometry();
            texts = QStringList{dialog.windowTitle(), seen->btnOk->text(), seen->btnCancel->text()};
            places = {seen->btnOk->geometry(), seen->btnCancel->geometry()};
            // Direct children only, so widgets nested inside other widgets are not counted. Labels
            // come first in texts and places, then line edits.
            for (QLabel* l : dialog.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
                texts << l->text();
                places << l->geometry();
                fields << l;
            }
            for (QLineEdit* e : dialog.findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
                texts << e->text();
                places << e->geometry();
                fields << e;
            }
        };

        FilePort port;
        JobTrace trace;
        trace.dialogAnswer = [&](QDialog& dialog) {
            look(dialog);
            return acceptAsShown(dialog);
        };
        testSetPrintHeatPara(port.handle());
        QVERIFY(seen.isNull());  // gone with its fields before the test returned
        // Three labels and three line edits.
        QCOMPARE(fields.size(), 6);
        for (const QPointer<QWidget>& f : fields) QVERIFY(f.isNull());
        QCOMPARE(geometry.size(), QSize(240, 200));
        // right() is left + width - 1. On a desktop 1920 wide starting at 0, the left edge must be
        // (1919 - 239) / 2 = 840.
        QCOMPARE(geometry.left(), desktop.left() + (desktop.right() - desktop.left() - 239) / 2);
        QCOMPARE(geometry.top(), desktop.top() + (desktop.bottom() - desktop.top() - 199) / 2);
        // Title, the two button texts, the three labels, then the starting values of the three
        // fields.
        QCOMPARE(texts, QStringList({"HeatPara", "OK", "CANCEL", "HeatDots: ", "HeatOnTime(us): ", "HeatOffTime(us): ",
                                     "80", "800", "20"}));
        // OK and CANCEL sit side by side at the bottom. Labels fill the left column and edits the
        // right, 40 pixels apart from top to bottom.
        QCOMPARE(places, QList<QRect>({QRect(20, 140, 90, 30), QRect(120, 140, 90, 30), QRect(20, 20, 100, 30),
                                       QRect(20, 60, 100, 30), QRect(20, 100, 100, 30), QRect(120, 20, 100, 30),
                                       QRect(120, 60, 100, 30), QRect(120, 100, 100, 30)}));
        QCOMPARE(trace.events, QStringList({"dialog HeatPara", "EndJob"}));
        // The starting values give the same bytes as the SetPrintHeatPara row of the command
        // table.
        QCOMPARE(hexOf(port.output()), QString("1B 37 09 50 02 12 54"));
    }

    // What is typed goes out as numbers: an emptied field or a word as 0, no range check.
    void heatDialogValues_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("hex");
        // Only the middle field is emptied, so only the middle byte changes from the default 50 to
        // 00; the bytes on either side stay 09 and 02.
        QTest::newRow("heat-on time emptied") << QStringList{"80", "", "20"} << "1B 37 09 00 02 12 54";
        QTest::newRow("64 1000 2000") << QStringList{"64", "1000", "2000"} << "1B 37 07 64 C8 12 54";
        QTest::newRow("not numbers") << QStringList{"x", "12ab", "-"} << "1B 37 FF 00 00 12 54";
    }

    void heatDialogValues() {
        QFETCH(QStringList, typed);
        QFETCH(QString, hex);
        FilePort port;
        JobTrace trace;
        trace.dialogAnswer = [&](QDialog& dialog) {
            const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
            // Fields are filled in child order, the same order heatDialog saw: heat dots, heat-on
            // time, heat-off time.
            for (int i = 0; i < edits.size() && i < typed.size(); ++i) edits[i]->setText(typed[i]);
            // OK is then pressed with the typed values in place.
            return acceptAsShown(dialog);
        };
        testSetPrintHeatPara(port.handle());
        QCOMPARE(hexOf(port.output()), hex);
    }

    // The status box for the four bytes a scripted printer answers, and for a reply that
    // reads as a failure.
    void statusQuery_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("00 00 00 00") << QByteArray::fromHex("00000000")
                                     << "Query Success 00 00 00 00\r\nDrawer opened\r\nPaper not takeout\r\n";
        QTest::newRow("0C in byte 3") << QByteArray::fromHex("0000000C")
                                      << "Query Success 00 00 00 0C\r\nDrawer opened\r\nPaper near end\r\n";
        QTest::newRow("drawer closed, paper taken") << QByteArray::fromHex("16000004")
                                                    << "Query Success 16 00 00 04\r\n";
        QTest::newRow("every listed bit") << QByteArray::fromHex("086C680C")
                                          << "Query Success 08 6C 68 0C\r\nDrawer opened\r\nPrinter offline\r\n"
                                             "Cover up\r\nFeed key pressed\r\nNo paper\r\nError occured\r\n"
                                             "Cutter error\r\nUnrecoverable error\r\nDegree or voltage overrange\r\n"
                                             "Paper near end\r\n";
        // An all-FF reply reads as a failed query, with none of the per-state lines.
        QTest::newRow("FF FF FF FF") << QByteArray::fromHex("FFFFFFFF") << "Query Failed\r\n";
    }

    void statusQuery() {
        APP_REQUIRE_PRIVATE_NETWORK();
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        wytest::ScriptedPrinter printer;
        // The printer is scripted to expect kStatusRequest and to answer with reply.
        printer.Expect(kStatusRequest, reply.toStdString());
        ScriptedHandle port(printer);
        // A failed open leaves the handle null, and the row stops here.
        QVERIFY(port.handle);
        QCOMPARE(queryBox(testQueryPrinterStatus, port.handle, "QueryPrinterStatus"), text);
        // Also confirms the request arrived as scripted, so a right box produced by a wrong
        // request still fails.
        QVERIFY(printer.ScriptMatched());
    }

    void bufferEmptyQuery() {
        APP_REQUIRE_PRIVATE_NETWORK();
        // A zero byte and an all-ones byte both read as empty. std::string(reply, 1) keeps the
        // zero byte that a C-string conversion would lose.
        for (const char* reply : {"\x00", "\xFF"}) {
            wytest::ScriptedPrinter printer;
            printer.Expect(kBufferRequest, std::string(reply, 1));
            ScriptedHandle port(printer);
            QCOMPARE(queryBox(testQueryPrinterBufferEmpty, port.handle, "QueryPrinterBufferEmpty"), QString("Empty"));
        }
        // No answer within the query's time: the printer is still busy.
        wytest::ScriptedPrinter silent;
        // Nothing is scripted, so this printer never answers.
        ScriptedHandle port(silent);
        QCOMPARE(queryBox(testQueryPrinterBufferEmpty, port.handle, "QueryPrinterBufferEmpty"), QString("Not empty"));
    }

    void printResultQuery_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("printed") << QByteArray::fromHex("37220100000000") << "Print success";
        QTest::newRow("no paper") << QByteArray::fromHex("37330100000000") << "No paper";
        QTest::newRow("offline") << QByteArray::fromHex("1A") << "Printer offline";
        // An empty reply: the printer sends nothing back.
        QTest::newRow("no answer") << QByteArray() << "Print failed";
    }

    void printResultQuery() {
        APP_REQUIRE_PRIVATE_NETWORK();
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        wytest::ScriptedPrinter printer;
        printer.Expect(kFirstTicketRequest, reply.toStdString());
        ScriptedHandle port(printer);
        QCOMPARE(queryBox(testQueryPrintResult, port.handle, "QueryPrintResult"), text);
    }

    // A port that cannot read (the file port) and no port at all.
    void queriesWithoutAnAnswer() {
        // The file port and a null handle give different texts only for the print-result query
        // (Read failed against Port closed). The other two queries give the same text for both.
        FilePort port;
        QCOMPARE(queryBox(testQueryPrinterStatus, port.handle(), "QueryPrinterStatus"), QString("Query Failed\r\n"));
        QCOMPARE(queryBox(testQueryPrinterBufferEmpty, port.handle(), "QueryPrinterBufferEmpty"), QString("Port closed"));
        QCOMPARE(queryBox(testQueryPrintResult, port.handle(), "QueryPrintResult"), QString("Read failed"));
        QCOMPARE(queryBox(testQueryPrinterStatus, nullptr, "QueryPrinterStatus"), QString("Query Failed\r\n"));
        QCOMPARE(queryBox(testQueryPrinterBufferEmpty, nullptr, "QueryPrinterBufferEmpty"), QString("Port closed"));
        QCOMPARE(queryBox(testQueryPrintResult, nullptr, "QueryPrintResult"), QString("Port closed"));
    }

    // The results no printer on loopback gives.
    void queryResultTexts() {
        // Maps result codes to texts directly, with no port. Each row gives one code and the text
        // each function must return for it.
        const struct {
            int result;
            const char* bufferEmpty;
            const char* printResult;
        } cases[] = {
            {0, "Empty", "Print success"},        {-1, "Port closed", "Port closed"},
            {-2, "Write failed", "Write failed"}, {-3, "Read failed", "Read failed"},
            {-4, "Not empty", "Print failed"},    {-101, "Not empty", "Print failed"},
            {-102, "Not empty", "Printer offline"}, {-103, "Not empty", "No paper"},
            {7, "Not empty", "Print failed"},
        };
        // 7 appears in no other row, and it gets the same texts as -4 and -101.
        for (const auto& c : cases) {
            QCOMPARE(printerBufferEmptyText(c.result), QString(c.bufferEmpty));
            QCOMPARE(printResultText(c.result), QString(c.printResult));
        }
    }

    void binFile() {
        // 12000 bytes, including zero and FF bytes, so a send that stopped at a zero byte or
        // changed byte values would show.
        const QByteArray content = QByteArray("\x1B\x40\x00\xFF", 4).repeated(3000);
        FilePort port;
        JobTrace trace;
        // fileAnswer is the path the file dialog returns.
        trace.fileAnswer = writeFile("raw.bin", content);
        testPrintBinFile(port.handle());
        QCOMPARE(trace.events, QStringList({"file Open File", "EndJob"}));
        const RecordingDialogHook::FileRequest& asked = trace.fileRequests.first();
        QCOMPARE(asked.kind, FileDialogKind::Open);
        QVERIFY(asked.parent == nullptr);
        QCOMPARE(asked.directory, QString());
        QCOMPARE(asked.filter, QString("Bin files (*.bin);;All Files (*.*)"));
        // Every byte of the file must reach the port unchanged.
        QVERIFY(port.output() == content);
    }

    // An empty file is not a failure: the job ends normally and no failure box appears.
    void emptyBinFileIsAZeroByteSend() {
        FilePort port;
        JobTrace trace;
        trace.fileAnswer = writeFile("empty.bin", QByteArray());
        testPrintBinFile(port.handle());
        QCOMPARE(trace.events, QStringList({"file Open File", "EndJob"}));
        QCOMPARE(port.output(), QByteArray());
    }

    void txtFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("printed");
        // With UTF-8 as the local code page, the bytes, including the four-byte sequence, go out
        // as they are.
        QTest::newRow("UTF-8 (the local code page)") << QByteArray("caf\xC3\xA9\n\xE4\xB8\x80\xF0\x9F\x98\x80")
                                                     << QByteArray("caf\xC3\xA9\n\xE4\xB8\x80\xF0\x9F\x98\x80");
        // Two UTF-16 characters after the byte-order mark come out as three UTF-8 bytes, and the
        // mark itself is not sent.
        QTest::newRow("UTF-16 with a byte-order mark") << QByteArray("\xFF\xFE" "A\0\xE9\0", 6)
                                                      << QByteArray("A\xC3\xA9");
        // The text stops at the first zero byte.
        QTest::newRow("up to a NUL") << QByteArray("ab\0cd", 5) << QByteArray("ab");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void txtFile() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, printed);
        FilePort port;
        JobTrace trace;
        trace.fileAnswer = writeFile("text.txt", content);
        testPrintTxtFile(port.handle());
        QCOMPARE(trace.events, QStringList({"file Open File", "EndJob"}));
        QCOMPARE(trace.fileRequests.first().filter, QString("Text files (*.txt);;All Files (*.*)"));
        QVERIFY(trace.fileRequests.first().parent == nullptr);
        // The file's text sits between fixed bytes before and after it; only the middle part
        // depends on the file.
        QCOMPARE(hexOf(port.output()),
                 hexOf(QByteArray::fromHex("1C26 1B3901") + printed + QByteArray::fromHex("1B6403 1B420303")));
    }

    void fileDialogCancelled() {
        // No fileAnswer is set, so the dialog counts as cancelled, and neither test sends anything
        // or ends a job.
        for (FunctionTestCallback test : {&testPrintBinFile, &testPrintTxtFile}) {
            FilePort port;
            JobTrace trace;
            test(port.handle());
            QCOMPARE(trace.events, QStringList({"file Open File"}));
            QCOMPARE(port.output(), QByteArray());
        }
    }

    // A chosen file that cannot be opened or read sends nothing, shows the failure box and
    // ends the job.
    void unreadableFile_data() {
        QTest::addColumn<FunctionTestCallback>("test");
        QTest::addColumn<QString>("path");
        // A path inside the temporary directory that is never written.
        const QString missing = temp.filePath("gone.bin");
        for (FunctionTestCallback test : {&testPrintBinFile, &testPrintTxtFile}) {
            const char* name = test == &testPrintBinFile ? "bin" : "txt";
            // addRow formats the tag, for example "bin: missing".
            QTest::addRow("%s: missing", name) << test << missing;
            QTest::addRow("%s: a folder", name) << test << temp.path();
            // On Linux this file opens, but reading it from the start fails.
            QTest::addRow("%s: every read fails", name) << test << QString("/proc/self/mem");
        }
    }

    void unreadableFile() {
        QFETCH(FunctionTestCallback, test);
        QFETCH(QString, path);
        FilePort port;
        JobTrace trace;
        trace.fileAnswer = path;
        test(port.handle());
        // The failure box follows the file event, and EndJob gets the port's handle.
        QCOMPARE(trace.events, QStringList({"file Open File"}) + failedJob());
        QCOMPARE(trace.endJobHandles, QList<void*>({port.handle()}));
        QCOMPARE(port.output(), QByteArray());
    }

    void fileTestsOnAPrinterThatHungUp() {
        APP_REQUIRE_PRIVATE_NETWORK();
        // One small text file serves both tests.
        const QString file = writeFile("some.txt", "text");
        for (FunctionTestCallback test : {&testPrintBinFile, &testPrintTxtFile}) {
            // Each test gets its own hung-up printer, because a printer's handle closes only when
            // its object goes.
            HungUpPrinter printer;
            QVERIFY(printer.ready());
            JobTrace trace;
            trace.fileAnswer = file;
            test(printer.handle);
            // The file opens, but the write to the hung-up printer fails, so the failure box and
            // the end of the job follow.
            QCOMPARE(trace.events, QStringList({"file Open File"}) + failedJob());
        }
    }
};

APP_TEST_MAIN(FunctionTestsTest)
#include "functiontests_test.moc"
