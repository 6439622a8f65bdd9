// Shared helpers of the window's tests: a view into the window's state, a dialog hook
// that records instead of showing, a debug-message recorder and a loopback TCP printer.
#ifndef BRINDLE_APPTEST_H
#define BRINDLE_APPTEST_H

#include <QByteArray>
#include <QList>
#include <QListWidget>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "dialoghook.h"
#include "ui_widget.h"
#include "widget.h"
#include "wynetns.h"
#include "wypeer.h"

// Registers the window's compiled-in resources (they live in a static library).
void initAppResources();

// The window starts the printer searches and tests open sockets: only inside the private
// network namespace (./test.sh runs ctest in one).
#define APP_REQUIRE_PRIVATE_NETWORK()                                                      \
    do {                                                                                   \
        if (!wytest::InPrivateNetwork()) {                                                 \
            noteSkippedForNetwork();                                                       \
            QSKIP("needs a private network namespace (run through ./test.sh)");           \
        }                                                                                  \
    } while (0)

// The exit code of a test program that failed nothing but skipped for want of a private
// network, so that ctest counts it as skipped (SKIP_RETURN_CODE), not as passed.
constexpr int kAppTestSkipped = 77;
void noteSkippedForNetwork();
// qExec's result (the number of failures), or kAppTestSkipped as above.
int appTestResult(int failures);

// QTEST_MAIN of the window's tests, with the exit code above.
#define APP_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char** argv) {                                                      \
        QApplication app(argc, argv);                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                           \
        TestObject tc;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return appTestResult(QTest::qExec(&tc, argc, argv));                               \
    }

struct WidgetProbe {
    static Ui::Widget& ui(Widget& w) { return *w.ui; }
    static void* printer(Widget& w) { return w.printer; }
    static PendingReceivedBytes& pendingReceivedBytes(Widget& w) { return w.pendingReceivedBytes; }
    static Controller& controller(Widget& w) { return w.controller; }
    static NetPrinterDiscoverThread& netThread(Widget& w) { return w.netPrinterDiscoverThread; }
    static BleDeviceDiscoverThread& bleThread(Widget& w) { return w.bleDeviceDiscoverThread; }
    static BtDeviceDiscoverThread& btThread(Widget& w) { return w.btDeviceDiscoverThread; }
    static QButtonGroup& recvModeGroup(Widget& w) { return w.recvModeGroup; }
    static QButtonGroup& sendModeGroup(Widget& w) { return w.sendModeGroup; }
    static QList<FunctionTestCategory>& functionTestCategories(Widget& w) { return w.functionTestCategories; }
};

// Records every box and file dialog, answers every file dialog with a fixed path and
// every other dialog through dialogAnswer (rejected when there is none), for as long as
// it lives.
class RecordingDialogHook : public DialogHook {
public:
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };
    struct FileRequest {
        FileDialogKind kind;
        QWidget* parent;
        QString caption;
        QString directory;
        QString filter;
    };
    QList<Message> messages;
    QList<FileRequest> fileRequests;
    QString fileAnswer;
    std::function<int(QDialog&)> dialogAnswer;
    int dialogRuns = 0;

    RecordingDialogHook() { setDialogHook(this); }
    ~RecordingDialogHook() override { setDialogHook(nullptr); }
    void messageBox(QMessageBox::Icon icon, const QString& title, const QString& text) override {
        messages.append({icon, title, text});
    }
    QString fileName(FileDialogKind kind, QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter) override {
        fileRequests.append({kind, parent, caption, directory, filter});
        return fileAnswer;
    }
    int runDialog(QDialog& dialog) override {
        ++dialogRuns;
        return dialogAnswer ? dialogAnswer(dialog) : 0;
    }
};

// One window for all the rows of a test's tables, made when first asked for: a window
// takes a second to close, as it waits for its printer searches. reset() before the
// test case ends.
class TableWindow {
public:
    Widget& get() {
        if (!window) window.reset(new Widget);
        return *window;
    }
    void reset() { window.reset(); }

private:
    std::unique_ptr<Widget> window;
};

// A printer handle on the file port in a temporary folder; output() closes it and returns
// every byte it received.
class FilePort {
public:
    FilePort();
    ~FilePort();
    FilePort(const FilePort&) = delete;
    FilePort& operator=(const FilePort&) = delete;
    void* handle() const { return openHandle; }
    QByteArray output();

private:
    QTemporaryDir dir;
    QString path;
    void* openHandle = nullptr;
};

// Bytes written as "1B 40 0A", for readable comparisons.
QString hexOf(const QByteArray& bytes);

// Collects the toolkit's debug stream (qDebug and friends) for as long as it lives.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    int count(const QString& text) const;  // lines equal to text
    QStringList lines() const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler previous;
};

// The items of a combo box or a list, in order.
QStringList itemsOf(QComboBox* combo);
QStringList itemsOf(QListWidget* list);
// What a port enumeration lists now, read with a buffer of size bytes.
QStringList enumeratedNames(int (*enumerate)(wchar_t*, int, int*), int size);
// The window's closed state: port selection, EnumPort and OpenPort; no function tests.
bool isClosedState(Ui::Widget& ui);

// Opens the port chosen in the window's form as OpenPort does and waits for the result.
bool openThroughWindow(Widget& w, int timeoutMs = 10000);
// Chooses the file port with the output file path in the window's form.
void chooseFilePort(Widget& w, const QString& path);
// Chooses and opens the file port with the output file path as OpenPort does; true when a
// handle came back.
bool openFilePortThroughWindow(Widget& w, const QString& path);
// Closes the window's port with ClosePort and returns what reached the file at path
// ("<no file>" when there is none).
QByteArray closePortAndRead(Widget& w, const QString& path);
// Opens the file port at path through the window, runs job, closes the port and returns
// what reached the file ("<not opened>" when no handle came back).
QByteArray jobOnFilePort(Widget& w, const QString& path, const std::function<void()>& job);

#endif
