// The window's printer searches against loopback printers on the discovery port: what the
// address lists show, the buttons while a search runs, the two network methods and any
// other, and a close during a search. The whole executable runs in a network namespace of
// its own, so that no other test's window reaches these printers.
#include <QtTest>
#include <QtWidgets>

#include <atomic>
#include <string>
#include <vector>

#include "apptest.h"
#include "netns.h"
#include "ui_widget.h"
#include "widget.h"
#include "wyresponder.h"

using wytest::DiscoveryReply;
using wytest::Responder;

namespace {

const std::string kMac("\x00\x1B\x2C\x3D\x4E\x5F", 6);

DiscoveryReply printer(const std::string& name, const std::string& from = {}) {
    return {wytest::DiscoveryReplyBytes(184, "EPSONq", kMac, name), from};
}

// What the printers on the line answer to every query: one printer twice, one without a
// name (the discovery then names it by its address), one whose first reply carries a name
// of blanks.
std::vector<DiscoveryReply> printersOnTheLine(int) {
    return {printer("Kitchen-1"), printer("Kitchen-1"), printer("", "127.0.0.2"), printer("   ", "127.0.0.3"),
            printer("Bar-2", "127.0.0.3")};
}

const QStringList kListedPrinters = {"127.0.0.1", "Kitchen-1", "127.0.0.2", "127.0.0.3", "Bar-2"};

std::vector<DiscoveryReply> silence(int) { return {}; }

bool waitForSearchEnd(Widget& w, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return WidgetProbe::ui(w).btnSearchNetPrinter->isEnabled(); }, timeoutMs);
}

// Starts the network thread as the search button does, but with the given method.
void startNetSearch(Widget& w, int method) {
    Ui::Widget& ui = WidgetProbe::ui(w);
    NetPrinterDiscoverThread& thread = WidgetProbe::netThread(w);
    ui.cbxNetPrinterIP->clear();
    ui.btnSearchNetPrinter->setEnabled(false);
    setDiscoveryStopFlag(thread.stopFlag, 0);
    thread.discoverMethod = method;
    thread.start();
}

}  // namespace

class DiscoveryTest : public QObject {
    Q_OBJECT

public:
    explicit DiscoveryTest(bool isolated) : isolated(isolated) {}

private:
    bool isolated;

private slots:
    void initTestCase() {
        initAppResources();
        APP_REQUIRE_PRIVATE_NETWORK();
        QVERIFY2(isolated, "cannot make a network namespace for the test");
    }

    void startUpSearchListsEachPrinterOnceAddressThenName() {
        Responder printers(printersOnTheLine);
        QVERIFY(printers.bound);
        MessageRecorder messages;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);

        // The constructor's port listing started the search.
        QVERIFY(WidgetProbe::netThread(w).isRunning());
        QVERIFY(!ui.btnSearchNetPrinter->isEnabled());
        QCOMPARE(WidgetProbe::netThread(w).discoverMethod, 1);

        // The Bluetooth searches end at once, with nothing found.
        QTRY_VERIFY_WITH_TIMEOUT(ui.btnSearchBT2Printer->isEnabled() && ui.btnSearchBT4Printer->isEnabled(), 2000);
        QCOMPARE(ui.cbxBt2Address->count(), 0);
        QCOMPARE(ui.cbxBt4Address->count(), 0);

        QVERIFY(waitForSearchEnd(w));
        QVERIFY(!WidgetProbe::netThread(w).isRunning());
        QCOMPARE(itemsOf(ui.cbxNetPrinterIP), kListedPrinters);
        // Every query went out before the search ended, but the printers' thread notes one
        // only when it reads it.
        QTRY_VERIFY2_WITH_TIMEOUT(printers.Queries().size() >= 2, "the printers answered more than one query", 5000);

        QVERIFY(messages.count("127.0.0.1 00-1B-2C-3D-4E-5F 127.0.0.1 Kitchen-1") >= 2);
        QVERIFY(messages.count("127.0.0.1 00-1B-2C-3D-4E-5F 127.0.0.2 127.0.0.2") >= 1);
        QVERIFY(messages.count("127.0.0.1 00-1B-2C-3D-4E-5F 127.0.0.3    ") >= 1);
        w.close();
    }

    void eachSearchStartsEmptyAndAListingDuringItLeavesItAlone() {
        std::atomic<bool> answering{false};
        Responder printers([&](int) { return answering ? std::vector<DiscoveryReply>{printer("Kitchen-1")}
                                                       : std::vector<DiscoveryReply>{}; });
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        NetPrinterDiscoverThread& thread = WidgetProbe::netThread(w);
        QVERIFY(waitForSearchEnd(w));
        QCOMPARE(ui.cbxNetPrinterIP->count(), 0);

        std::atomic<int> starts{0};
        connect(&thread, &QThread::started, [&] { ++starts; });
        ui.cbxNetPrinterIP->addItem("192.0.2.7");  // from an earlier search
        answering = true;
        ui.btnEnumPort->click();
        QCOMPARE(ui.cbxNetPrinterIP->count(), 0);
        QVERIFY(!ui.btnSearchNetPrinter->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(itemsOf(ui.cbxNetPrinterIP), QStringList({"127.0.0.1", "Kitchen-1"}), 3000);

        QVERIFY(thread.isRunning());
        ui.btnEnumPort->click();
        QCOMPARE(itemsOf(ui.cbxNetPrinterIP), QStringList({"127.0.0.1", "Kitchen-1"}));
        QVERIFY(!ui.btnSearchNetPrinter->isEnabled());

        QVERIFY(waitForSearchEnd(w));
        QCOMPARE(starts.load(), 1);
        QCOMPARE(itemsOf(ui.cbxNetPrinterIP), QStringList({"127.0.0.1", "Kitchen-1"}));
        w.close();
    }

    void wideMethodGivesTheSameResults() {
        Responder printers(printersOnTheLine);
        MessageRecorder messages;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QVERIFY(waitForSearchEnd(w));
        QCOMPARE(itemsOf(ui.cbxNetPrinterIP), kListedPrinters);
        const int narrowLines = messages.count("127.0.0.1 00-1B-2C-3D-4E-5F 127.0.0.2 127.0.0.2");

        startNetSearch(w, 2);
        QCOMPARE(ui.cbxNetPrinterIP->count(), 0);
        QVERIFY(waitForSearchEnd(w));
        QCOMPARE(itemsOf(ui.cbxNetPrinterIP), kListedPrinters);
        QVERIFY(messages.count("127.0.0.1 00-1B-2C-3D-4E-5F 127.0.0.2 127.0.0.2") > narrowLines);
        w.close();
    }

    void anotherMethodEndsAtOnceWithoutSearching() {
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QVERIFY(waitForSearchEnd(w));
        // The printers come up only now that the start-up search and its socket are gone: a
        // query of that search their thread had still to read would count as one of these.
        Responder printers(printersOnTheLine);
        QVERIFY(printers.bound);

        for (int method : {0, 3, -1}) {
            startNetSearch(w, method);
            QVERIFY2(WidgetProbe::netThread(w).wait(1000), qPrintable(QString::number(method)));
            QVERIFY(waitForSearchEnd(w, 1000));
            QCOMPARE(ui.cbxNetPrinterIP->count(), 0);
        }
        QCOMPARE(printers.Queries().size(), std::size_t(0));
        // A search that does query reaches them.
        startNetSearch(w, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!printers.Queries().empty(), 5000);
        w.close();
    }

    void bluetoothFindsListTheirAddressOnly() {
        MessageRecorder messages;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QTRY_VERIFY_WITH_TIMEOUT(ui.btnSearchBT2Printer->isEnabled() && ui.btnSearchBT4Printer->isEnabled(), 2000);

        emit WidgetProbe::bleThread(w).bleDeviceDiscovered("Scale", "AA:BB:CC:00:00:01");
        emit WidgetProbe::bleThread(w).bleDeviceDiscovered("Scale", "AA:BB:CC:00:00:01");
        emit WidgetProbe::bleThread(w).bleDeviceDiscovered("Nameless", " ");
        emit WidgetProbe::btThread(w).btDeviceDiscovered("Handheld", "AA:BB:CC:00:00:02");
        QCOMPARE(itemsOf(ui.cbxBt4Address), QStringList({"AA:BB:CC:00:00:01"}));
        QCOMPARE(itemsOf(ui.cbxBt2Address), QStringList({"AA:BB:CC:00:00:02"}));
        QCOMPARE(messages.count("Scale AA:BB:CC:00:00:01"), 2);
        QCOMPARE(messages.count("Handheld AA:BB:CC:00:00:02"), 1);
        w.close();
    }

    void closingDuringASearchReturnsWithinAboutASecond() {
        Responder printers(silence);
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(!printers.Queries().empty(), 3000);
        QVERIFY(WidgetProbe::netThread(w).isRunning());

        QElapsedTimer timer;
        timer.start();
        QVERIFY(w.close());
        // A receive waits at most a second before the search looks at its flag again; the
        // search's own end is at least three seconds after its start. The second of slack
        // is for a loaded machine (sanitizers, tests in parallel).
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!WidgetProbe::netThread(w).isRunning());
    }
};

int main(int argc, char** argv) {
    // Before any thread starts: unshare moves only the calling thread.
    const bool isolated = wytest::InPrivateNetwork() && wytest::IsolateNetwork();
    QApplication application(argc, argv);
    DiscoveryTest test(isolated);
    return appTestResult(QTest::qExec(&test, argc, argv));
}

#include "discovery_test.moc"
