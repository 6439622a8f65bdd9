/*
 * Implements the window tests' shared helpers: a debug-message recorder, a skip flag that shapes
 * the exit code, and steps that drive the window's form to open a file port, run a job and read
 * back what reached the file. All recorders share one mutex-guarded list of lines. Constructing a
 * recorder clears that list and installs the static handler, and destroying it puts back the
 * handler that was installed before it. The window helpers are built on one another: jobOnFilePort
 * opens through openFilePortThroughWindow, runs the job, then reads through closePortAndRead.
 */
#include "apptest.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <vector>

#include "portlists.h"
#include "wyprinter.h"

void initAppResources() { Q_INIT_RESOURCE(brindle); }

namespace {
QMutex recordedMutex;
QStringList recordedLines;
bool skippedForNetwork = false;
}  // namespace

void noteSkippedForNetwork() { skippedForNetwork = true; }

// Failures take precedence: 2 failures after a network skip still return 2, while 0 failures
// return kAppTestSkipped after a skip and 0 without one.
int appTestResult(int failures) { return failures == 0 && skippedForNetwork ? kAppTestSkipped : failures; }

MessageRecorder::MessageRecorder() {
    QMutexLocker lock(&recordedMutex);
    recordedLines.clear();
    previous = qInstallMessageHandler(&MessageRecorder::handler);
}

MessageRecorder::~MessageRecorder() { qInstallMessageHandler(previous); }

void MessageRecorder::handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&recordedMutex);
    recordedLines.append(message);
}

int MessageRecorder::count(const QString& text) const { return lines().count(text); }

QStringList MessageRecorder::lines() const {
    QMutexLocker lock(&recordedMutex);
    return recordedLines;
}

bool openThroughWindow(Widget& w, int timeoutMs) {
    WidgetProbe::ui(w).btnOpenPort->click();
    // Waits until the window reports itself enabled; false when timeoutMs passes first.
    return QTest::qWaitFor([&] { return w.isEnabled(); }, timeoutMs);
}

void chooseFilePort(Widget& w, const QString& path) {
    WidgetProbe::ui(w).rbFile->setChecked(true);
    WidgetProbe::ui(w).lineEditFileName->setText(path);
}

bool openFilePortThroughWindow(Widget& w, const QString& path) {
    chooseFilePort(w, path);
    return openThroughWindow(w) && WidgetProbe::printer(w);
}

QByteArray closePortAndRead(Widget& w, const QString& path) {
    WidgetProbe::ui(w).btnClosePort->click();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

QByteArray jobOnFilePort(Widget& w, const QString& path, const std::function<void()>& job) {
    if (!openFilePortThroughWindow(w, path)) return "<not opened>";
    job();
    return closePortAndRead(w, path);
}

QStringList itemsOf(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

QStringList itemsOf(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

QStringList enumeratedNames(int (*enumerate)(wchar_t*, int, int*), int size) {
    // size is in bytes, so the buffer holds size / sizeof(wchar_t) zeroed units (64 bytes give 16
    // units with a 4-byte wchar_t); a return of 0 from enumerate yields an empty list.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(size) / sizeof(wchar_t), L'\0');
    if (enumerate(buffer.data(), size, nullptr) == 0) return {};
    return parseWideNameList(buffer.data(), buffer.size());
}

bool isClosedState(Ui::Widget& ui) {
    return !ui.groupBoxEnumSelectPort->isHidden() && !ui.btnEnumPort->isHidden() && !ui.btnOpenPort->isHidden() &&
           ui.btnClosePort->isHidden() && ui.groupBoxFunctionTest->isHidden() && ui.btnTestPort->isHidden();
}

// dir is declared before path, so the temporary folder exists before its file path is taken and
// the file port opened on it.
FilePort::FilePort() : path(dir.filePath("out.bin")) { openHandle = WyPort_OpenFile(QFile::encodeName(path).constData()); }

FilePort::~FilePort() { WyPort_Close(openHandle); }

QByteArray FilePort::output() {
    // Closing first lets the file hold every byte before it is read; the null left behind is what
    // the destructor then passes instead of the closed handle.
    WyPort_Close(openHandle);
    openHandle = nullptr;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no output file>");
}

QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }
