/*
 * Implements the catalogue's tests, each a free function that takes the printer handle. Most send
 * one SDK command and pass its result to endPrintJob. The settings tests first ask for a value
 * through the dialog-hook functions, then send the setting and print a self-test page. The query
 * tests turn the SDK's result code or status word into text for an information box. The font check
 * writes a prebuilt raw byte block, and the file tests read the chosen file and send its contents.
 */
#include "functiontests.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QStringList>

#include "dialoghook.h"
#include "ekinputdialog.h"
#include "printjob.h"
#include "texthelpers.h"
#include "wyprinter.h"

namespace {

// One raw block that exercises the printer's fonts: both drawer pulses, the single-byte
// characters 21 to FF of code table 1 in fonts A and B, the first cell of every
// double-byte row (and the last of rows A1 to AF), and a cut. 741 bytes.
QByteArray buildFontCheckBytes() {
    QByteArray b = QByteArray::fromHex("1B40 1B2100 1B7000FFFF 1B7001FFFF 1B4A10 0D 1C2E 1B7401");
    // Appends every byte value from first to last inclusive, then a two-byte line end; row(0x21,
    // 0x3F) adds 31 + 2 bytes.
    auto row = [&b](int first, int last) {
        for (int c = first; c <= last; ++c) b.append(static_cast<char>(c));
        b.append("\x0A\x0D");
    };
    // The flag only inserts a fixed two-byte sequence before the upper half, and only the first
    // pass sets it.
    auto singleByteRows = [&b, &row](bool leaveCjkBeforeHighHalf) {
        row(0x21, 0x3F);
        row(0x40, 0x5F);
        row(0x60, 0x7F);
        if (leaveCjkBeforeHighHalf) b.append(QByteArray::fromHex("1C2E"));
        row(0x80, 0x9F);
        row(0xA0, 0xBF);
        row(0xC0, 0xDF);
        row(0xE0, 0xFF);
    };
    singleByteRows(true);
    b.append(QByteArray::fromHex("1B4A200A 1B21010A"));
    singleByteRows(false);
    b.append(QByteArray::fromHex("1C26"));
    // Rows A1..AF get two cells each (second bytes A1 and FE), which is 15 * 4 = 60 bytes; rows
    // B0..FE get one cell each, which is 79 * 2 = 158 bytes.
    for (int lead = 0xA1; lead <= 0xAF; ++lead) {
        const char l = static_cast<char>(lead);
        b.append(l).append('\xA1').append(l).append('\xFE');
    }
    for (int lead = 0xB0; lead <= 0xFE; ++lead) b.append(static_cast<char>(lead)).append('\xA1');
    b.append(QByteArray::fromHex("1B4A60 0D0A0D0A0D0A 1B69 1B40"));
    return b;
}

void showQueryResult(const QString& item, const QString& text) {
    showMessageBox(QMessageBox::Information, item, text);
}

// An integer dialog for a setting; false when it was cancelled.
bool askSetting(const QString& title, const QString& label, int value, int minimum, int maximum, int* result) {
    // The result is written even on cancel, since askInteger then returns the starting value.
    bool ok = false;
    *result = askInteger(title, label, value, minimum, maximum, 1, &ok);
    return ok;
}

void setBlackMarkPosition(void* printer, int (*set)(void*, int)) {
    // The millimetres entered, from -100 to 100, are multiplied by 8 before they go to the SDK, so
    // 10 gives 80.
    int mm = 0;
    // The cut position asks with the print position's label as well.
    if (!askSetting(QStringLiteral("BlackMark"), QStringLiteral("Print Position(mm): "), 0, -100, 100, &mm)) return;
    endPrintJob(printer, set(printer, mm * 8));
}

// The chosen file for a file test, or an empty text when the dialog was cancelled.
QString askFileToPrint(const QString& filter) {
    // No parent and no starting directory.
    return askOpenFileName(nullptr, QStringLiteral("Open File"), QString(), filter);
}

}  // namespace

void testPrintSelfTestPage(void* printer) { endPrintJob(printer, WyPos_PrintSelfTestPage(printer)); }
void testResetPrinter(void* printer) { endPrintJob(printer, WyPos_ResetPrinter(printer)); }

void testFontCheck(void* printer) {
    // Static, so the block is built on the first call and reused afterwards.
    static const QByteArray bytes = buildFontCheckBytes();
    // The job counts as a success only when the write reports every byte sent.
    endPrintJob(printer, WyPort_Write(printer, bytes.constData(), bytes.size(), 10000) == bytes.size());
}

// Only 0 means empty; the three I/O failures get their own texts and any other value reads as not
// empty.
QString printerBufferEmptyText(int result) {
    switch (result) {
    case 0: return QStringLiteral("Empty");
    case WyIOResultReadFailed: return QStringLiteral("Read failed");
    case WyIOResultShortWrite: return QStringLiteral("Write failed");
    case WyIOResultFailed: return QStringLiteral("Port closed");
    default: return QStringLiteral("Not empty");  // among them the time-out
    }
}

QString printResultText(int result) {
    switch (result) {
    case 0: return QStringLiteral("Print success");
    case WyPrintResultNoPaper: return QStringLiteral("No paper");
    case WyPrintResultPrinterOffline: return QStringLiteral("Printer offline");
    case WyIOResultReadFailed: return QStringLiteral("Read failed");
    case WyIOResultShortWrite: return QStringLiteral("Write failed");
    case WyIOResultFailed: return QStringLiteral("Port closed");
    default: return QStringLiteral("Print failed");  // among them the time-out
    }
}

// Worked case: status 0x00002008 gives the bytes 08 20 00 00 and the lines "Drawer opened",
// "Printer offline", "No paper" and "Paper not takeout".
QString printerStatusText(int status) {
    if (status == -1) return QStringLiteral("Query Failed\r\n");
    const unsigned word = static_cast<unsigned>(status);
    // The bytes are split low byte first; the unsigned shift brings in zeros, so the top byte
    // needs no mask.
    const unsigned bytes[4] = {word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, word >> 24};
    QString text = QString::asprintf("Query Success %02X %02X %02X %02X\r\n", bytes[0], bytes[1], bytes[2], bytes[3]);
    // A line shows when the byte's bits under mask equal value.
    static const struct {
        // Entries are tested independently, so several lines can show at once, and an entry with
        // value 0 shows when its bits are clear.
        int byte;
        unsigned mask;
        unsigned value;
        const char* line;
    } lines[] = {
        {0, 0x04, 0x00, "Drawer opened\r\n"},
        {0, 0x08, 0x08, "Printer offline\r\n"},
        {1, 0x04, 0x04, "Cover up\r\n"},
        {1, 0x08, 0x08, "Feed key pressed\r\n"},
        {1, 0x20, 0x20, "No paper\r\n"},
        {1, 0x40, 0x40, "Error occured\r\n"},
        {2, 0x08, 0x08, "Cutter error\r\n"},
        {2, 0x20, 0x20, "Unrecoverable error\r\n"},
        {2, 0x40, 0x40, "Degree or voltage overrange\r\n"},
        {3, 0x0C, 0x0C, "Paper near end\r\n"},
        {3, 0x04, 0x00, "Paper not takeout\r\n"},
    };
    // Lines are appended in table order after the hex header.
    for (const auto& l : lines)
        if ((bytes[l.byte] & l.mask) == l.value) text += QLatin1String(l.line);
    return text;
}

void testQueryPrinterBufferEmpty(void* printer) {
    showQueryResult(QStringLiteral("QueryPrinterBufferEmpty"),
                    printerBufferEmptyText(WyPos_QueryPrinterBufferEmpty(printer, 3000)));
}

void testQueryPrinterStatus(void* printer) {
    showQueryResult(QStringLiteral("QueryPrinterStatus"), printerStatusText(WyPos_QueryPrinterStatus(printer, 3000)));
}

void testQueryPrintResult(void* printer) {
    showQueryResult(QStringLiteral("QueryPrintResult"), printResultText(WyPos_QueryPrintResult(printer, 3000)));
}

void testKickOutDrawer1(void* printer) { endPrintJob(printer, WyPos_KickOutDrawer(printer, 0, 100, 100)); }
void testKickOutDrawer2(void* printer) { endPrintJob(printer, WyPos_KickOutDrawer(printer, 1, 100, 100)); }
void testBeep(void* printer) { endPrintJob(printer, WyPos_Beep(printer, 3, 300)); }
void testFeedAndHalfCutPaper(void* printer) { endPrintJob(printer, WyPos_FeedAndHalfCutPaper(printer)); }
void testFullCutPaper(void* printer) { endPrintJob(printer, WyPos_FullCutPaper(printer)); }
void testHalfCutPaper(void* printer) { endPrintJob(printer, WyPos_HalfCutPaper(printer)); }

void testSetPrintSpeed(void* printer) {
    int speed = 0;
    // The dialog starts at 20, allows 1 to 300 and steps by 1; a cancel sends nothing.
    if (!askSetting(QStringLiteral("SetPrintSpeed"), QStringLiteral("Speed(mm/s): "), 20, 1, 300, &speed)) return;
    // The setting's own result is not passed on; endPrintJob sees only the self-test page's
    // result.
    WyPos_SetPrintSpeed(printer, speed);
    // The self-test page shows the new setting on paper.
    endPrintJob(printer, WyPos_PrintSelfTestPage(printer));
}

void testSetPrintDensity(void* printer) {
    const QStringList items = {QStringLiteral("0.Light"), QStringLiteral("1.Normal"), QStringLiteral("2.Dark")};
    bool ok = false;
    // Starts on index 2 ("2.Dark") and is not editable, so the answer is always one of the three
    // items.
    const QString item = askItem(QStringLiteral("SetPrintDensity"), QStringLiteral("Density: "), items, 2, false, &ok);
    if (!ok) return;
    // The text before the first dot is the level: "1.Normal" gives 1.
    WyPos_SetPrintDensity(printer, item.section(QLatin1Char('.'), 0, 0).toInt());
    endPrintJob(printer, WyPos_PrintSelfTestPage(printer));
}

void testSetPrintHeatPara(void* printer) {
    EkInputDialog dialog;
    // With no primary screen the rectangle is empty, which places the dialog near the origin.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    // QRect::right is left + width - 1, hence the 239. On a 1920-wide desktop at 0 the dialog goes
    // to (1919 - 239) / 2 = 840, and 840 + 120 = 960 is the centre.
    dialog.setGeometry(desktop.left() + (desktop.right() - desktop.left() - 239) / 2,
                       desktop.top() + (desktop.bottom() - desktop.top() - 199) / 2, 240, 200);
    dialog.setWindowTitle(QStringLiteral("HeatPara"));

    static const struct {
        const char* label;
        const char* value;
    } fields[] = {{"HeatDots: ", "80"}, {"HeatOnTime(us): ", "800"}, {"HeatOffTime(us): ", "20"}};
    // Children of the dialog: they go with it.
    for (int i = 0; i < 3; ++i)
        (new QLabel(QString::fromLatin1(fields[i].label), &dialog))->setGeometry(20, 20 + 40 * i, 100, 30);
    // Label and edit i share the row at y = 20 + 40 * i (20, 60, 100); the buttons sit below them
    // at y 140.
    QLineEdit* edits[3];
    for (int i = 0; i < 3; ++i) {
        edits[i] = new QLineEdit(QString::fromLatin1(fields[i].value), &dialog);
        edits[i]->setGeometry(120, 20 + 40 * i, 100, 30);
    }
    dialog.btnOk->setGeometry(20, 140, 90, 30);
    dialog.btnCancel->setGeometry(120, 140, 90, 30);

    // The run's return value is ignored because EkInputDialog always ends rejected; okPressed
    // tells whether OK was pressed.
    runModalDialog(dialog);
    if (!dialog.okPressed) return;
    // A text that is not a number gives 0; the printer gets what was typed.
    WyPos_SetPrintHeatPara(printer, edits[0]->text().toInt(nullptr, 10), edits[1]->text().toInt(nullptr, 10),
                           edits[2]->text().toInt(nullptr, 10));
    endPrintJob(printer, WyPos_PrintSelfTestPage(printer));
}

void testEnableBlackMarkMode(void* printer) { endPrintJob(printer, WyPos_EnableBlackMarkMode(printer)); }
void testDisableBlackMarkMode(void* printer) { endPrintJob(printer, WyPos_DisableBlackMarkMode(printer)); }

void testSetBlackMarkFindLength(void* printer) {
    int mm = 0;
    if (!askSetting(QStringLiteral("BlackMark"), QStringLiteral("MaxFindLength(mm): "), 300, 1, 500, &mm)) return;
    endPrintJob(printer, WyPos_SetBlackMarkFindLength(printer, mm));
}

void testFindBlackMark(void* printer) { endPrintJob(printer, WyPos_FindBlackMark(printer)); }

void testSetBlackMarkPaperPrintPosition(void* printer) {
    setBlackMarkPosition(printer, WyPos_SetBlackMarkPaperPrintPosition);
}

void testSetBlackMarkPaperCutPosition(void* printer) {
    setBlackMarkPosition(printer, WyPos_SetBlackMarkPaperCutPosition);
}

void testPrintOnBlackMark(void* printer) {
    // A fixed line of 30 digits with CR LF, printed as plain text.
    endPrintJob(printer, WyPos_PrintTextA(printer, "123456789012345678901234567890\r\n"));
}

void testFullCutBlackMarkPaper(void* printer) { endPrintJob(printer, WyPos_FullCutBlackMarkPaper(printer)); }
void testHalfCutBlackMarkPaper(void* printer) { endPrintJob(printer, WyPos_HalfCutBlackMarkPaper(printer)); }

void testEnableLabelMode(void* printer) { endPrintJob(printer, WyLabel_EnableLabelMode(printer)); }
void testDisableLabelMode(void* printer) { endPrintJob(printer, WyLabel_DisableLabelMode(printer)); }
void testCalibrateLabel(void* printer) { endPrintJob(printer, WyLabel_CalibrateLabel(printer)); }
void testFeedLabel(void* printer) { endPrintJob(printer, WyLabel_FeedLabel(printer)); }

// A chosen file that cannot be opened or read is not sent as empty (which for the raw
// file would count as a successful send): nothing goes out and the job reports failure.
void testPrintBinFile(void* printer) {
    // A cancelled dialog gives an empty path and ends the test without calling endPrintJob.
    const QString path = askFileToPrint(QStringLiteral("Bin files (*.bin);;All Files (*.*)"));
    if (path.isEmpty()) return;
    bool readable = false;
    const QByteArray bytes = readFileBytes(path, &readable);
    // readable is tested first, so an unreadable file short-circuits before any write.
    endPrintJob(printer, readable && WyPort_Write(printer, bytes.constData(), bytes.size(), 60000) == bytes.size());
}

void testPrintTxtFile(void* printer) {
    const QString path = askFileToPrint(QStringLiteral("Text files (*.txt);;All Files (*.*)"));
    if (path.isEmpty()) return;
    bool readable = false;
    const QString text = readTextFile(path, &readable);
    // Unlike a cancel, an unreadable file still ends the job, so its failure is reported.
    if (!readable) {
        endPrintJob(printer, false);
        return;
    }
    printUtf8TextAndFeed(printer, text);
    // Success is judged on the closing beep, not on the text that was sent before it.
    endPrintJob(printer, WyPos_Beep(printer, 3, 300));
}
