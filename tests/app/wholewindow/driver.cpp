// Loaded into the real program as a toolkit plugin (brindle -plugin wholewindowdriver):
// once the window is up it goes through it as a technician would, with clicks and typed
// text on the window's own controls, found by their object names. It prints
// "whole-window: ok" when every step went as expected, or "whole-window: FAIL" and the
// step that did not, and closes the window either way. Settings come from the
// environment: WY_WHOLE_WINDOW_FILE (the file port's path), WY_WHOLE_WINDOW_SHOT (an
// optional screenshot of the window after the ticket).
#include <QApplication>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

const char* const kCategory = "PrintTicket";
const char* const kTicket = "StandardMode_80mmSampleTicket1";

struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void check(bool ok, const char* step) {
    if (!ok) throw StepFailed(step);
}

template <typename T>
T* control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(name);
    check(found != nullptr, name);
    return found;
}

void click(QWidget* widget, const char* step) {
    check(widget->isVisible() && widget->isEnabled(), step);
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Brings the item into view and clicks it.
void clickItem(QListWidget* list, const char* text) {
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    check(items.size() == 1, text);
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(items.first()).center());
}

void drive(QWidget* window) {
    check(QTest::qWaitForWindowExposed(window), "the window shows");

    click(control<QRadioButton>(window, "rbFile"), "choose the file port");
    auto* fileName = control<QLineEdit>(window, "lineEditFileName");
    click(fileName, "the file name field");
    QTest::keyClick(fileName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(fileName, QString::fromLocal8Bit(qgetenv("WY_WHOLE_WINDOW_FILE")));
    check(fileName->text() == QString::fromLocal8Bit(qgetenv("WY_WHOLE_WINDOW_FILE")), "type the file name");

    auto* closePort = control<QPushButton>(window, "btnClosePort");
    click(control<QPushButton>(window, "btnOpenPort"), "OpenPort");
    check(QTest::qWaitFor([&] { return closePort->isVisible() && window->isEnabled(); }, 10000), "the port opens");

    auto* tabs = control<QTabWidget>(window, "tabWidgetContent");
    const int normal = tabs->indexOf(control<QWidget>(window, "tabContentNormal"));
    check(normal >= 0, "the Normal tab is there");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(normal).center());
    check(tabs->currentIndex() == normal, "the Normal tab opens");

    clickItem(control<QListWidget>(window, "listWidgetFunctionTest"), kCategory);
    clickItem(control<QListWidget>(window, "listWidgetDetailTest"), kTicket);
    QTest::qWait(200);  // let the window paint what it shows now

    const QByteArray shot = qgetenv("WY_WHOLE_WINDOW_SHOT");
    if (!shot.isEmpty()) QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(shot));

    auto* openPort = control<QPushButton>(window, "btnOpenPort");
    click(closePort, "ClosePort");
    check(QTest::qWaitFor([&] { return openPort->isVisible(); }, 5000), "the port closes");
}

QWidget* programWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("Widget") && w->isVisible()) return w;
    return nullptr;
}

class Driver : public QObject {
public:
    Driver() {
        // A step that waits on something nobody answers (a modal box) ends the run.
        QTimer::singleShot(60000, [] {
            std::printf("whole-window: FAIL timed out\n");
            std::fflush(stdout);
            std::_Exit(1);
        });
        QTimer::singleShot(0, this, [this] { start(); });
    }

private:
    void start() {
        QWidget* window = programWindow();
        if (!window) {
            // The program shows its window right before its event loop starts.
            QTimer::singleShot(50, this, [this] { start(); });
            return;
        }
        try {
            drive(window);
            std::printf("whole-window: ok\n");
        } catch (const StepFailed& failed) {
            std::printf("whole-window: FAIL %s\n", failed.what());
        }
        std::fflush(stdout);
        window->close();
    }
};

}  // namespace

class DriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

public:
    QObject* create(const QString&, const QString&) override { return new Driver; }
};

#include "driver.moc"
