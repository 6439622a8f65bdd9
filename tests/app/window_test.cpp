// The window as its constructor leaves it, with the lists of this build, and the rules by
// which the build-time lists show rows and pages.
#include <QtTest>
#include <QtWidgets>

#include "apptest.h"
#include "buildlists.h"
#include "ui_widget.h"
#include "widget.h"
#include "wyprinter.h"

namespace {

// Lists the pages' object names in tab order, so a comparison checks both which pages remain and
// their order; a page taken out of the tab widget is not counted by count() and so never appears.
QStringList pageNames(QTabWidget* tabs) {
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i) names << tabs->widget(i)->objectName();
    return names;
}

}  // namespace

// Two kinds of check: afterStartUp and closingWithNothingOpenReturnsAtOnce build the real Widget
// and inspect it, while buildListRules feeds chosen lists to a bare form through
// applyPortKindLists and applyTabLists.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once before every other test function of the class, so the
    // resources and the network requirement set here cover all of them.
    void initTestCase() {
        initAppResources();
        APP_REQUIRE_PRIVATE_NETWORK();
    }

    void afterStartUp() {
        // The recorder is made before the Widget so that it holds any message printed while the
        // constructor builds the form, which is where slot-connection warnings appear.
        MessageRecorder messages;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Every slot of the window found its sender when the form was built.
        for (const QString& line : messages.lines())
            QVERIFY2(!line.contains("connectSlotsByName"), qPrintable(line));

        QCOMPARE(w.windowTitle(), QString("Brindle"));

        // The rows of this build's port kinds, and none of the others.
        const QList<QWidget*> shown = {ui.rbDriver, ui.cbxDriverPort, ui.rbCom, ui.cbxComPort, ui.cbxComBaudrate,
                                       ui.cbxComDatabits, ui.cbxComParity, ui.cbxComStopbits, ui.rbTcp,
                                       ui.cbxNetPrinterIP, ui.lineEditTcpPort, ui.rbUsb, ui.cbxUsbPort, ui.rbLpt,
                                       ui.cbxLptPort, ui.rbFile, ui.lineEditFileName, ui.btnSelectFile};
        // These rows belong to port kinds left out of this build's enabled list; isHidden is used
        // because it reports an explicit hide, not one inherited from a hidden parent.
        const QList<QWidget*> hidden = {ui.rbUsbVidPid, ui.cbxUsbVidPid, ui.rbBt2, ui.cbxBt2Address,
                                        ui.btnSearchBT2Printer, ui.rbListenBt2, ui.lineEditListenedBT2Address,
                                        ui.rbBt4, ui.chkBt4HighSpeed, ui.cbxBt4Address, ui.btnSearchBT4Printer,
                                        ui.btnSearchNetPrinter};
        for (QWidget* x : shown) QVERIFY2(x->isVisible(), qPrintable(x->objectName()));
        for (QWidget* x : hidden) QVERIFY2(x->isHidden(), qPrintable(x->objectName()));

        // Every checked radio in the group is collected, so the check fails both when none is
        // checked and when two are; rbUsb matches this build's default port kind [USB].
        QStringList checked;
        for (QRadioButton* r : ui.groupBoxEnumSelectPort->findChildren<QRadioButton*>())
            if (r->isChecked()) checked << r->objectName();
        QCOMPARE(checked, QStringList({"rbUsb"}));

        // Closed state: port selection, EnumPort and OpenPort; no function tests.
        QVERIFY(ui.groupBoxEnumSelectPort->isVisible());
        QVERIFY(ui.btnEnumPort->isVisible());
        QVERIFY(ui.btnOpenPort->isVisible());
        // ClosePort and TestPort only appear once a port is open.
        QVERIFY(ui.btnClosePort->isHidden());
        QVERIFY(ui.btnTestPort->isHidden());
        QVERIFY(ui.groupBoxFunctionTest->isHidden());
        QVERIFY(w.isEnabled());

        // Titles and style sheets are compared as exact strings, so a change in spacing or the
        // trailing "; " in the sheet the code sets breaks these checks.
        for (QGroupBox* g : {ui.groupBoxEnumSelectPort, ui.groupBoxOpenClosePort, ui.groupBoxFunctionTest}) {
            QCOMPARE(g->title(), QString());
            QCOMPARE(g->styleSheet(), QString(" QGroupBox { margin: 0px; border: none; }; "));
        }
        QCOMPARE(ui.tabWidgetContent->styleSheet(), QString(" QTabBar::tab { min-height: 3em; }; "));

        // BarcodeLabel is missing because this build's enabled tab list leaves it out.
        QCOMPARE(pageNames(ui.tabWidgetContent),
                 QStringList({"tabContentNormal", "tabContentText", "tabContentBarcode", "tabContentQRCode",
                              "tabContentImage", "tabContentCmd"}));
        // Text is current because the build's default tab is [Text].
        QCOMPARE(ui.tabWidgetContent->currentWidget(), static_cast<QWidget*>(ui.tabContentText));
        // The removed page is kept, hidden, inside the window.
        QVERIFY(w.isAncestorOf(ui.tabContentBarcodeLabel));
        QVERIFY(!ui.tabContentBarcodeLabel->isVisible());

        QCOMPARE(itemsOf(ui.cbxComBaudrate),
                 QStringList({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400",
                              "256000", "500000", "750000", "1125000", "1500000"}));
        // The current baud rate is chosen by its text, not by its index.
        QCOMPARE(ui.cbxComBaudrate->currentText(), QString("115200"));
        QCOMPARE(itemsOf(ui.cbxComDatabits), QStringList({"4", "5", "6", "7", "8"}));
        // Index 4 of {"4", "5", "6", "7", "8"} is "8" data bits.
        QCOMPARE(ui.cbxComDatabits->currentIndex(), 4);
        QCOMPARE(itemsOf(ui.cbxComParity),
                 QStringList({"NOPARITY", "ODDPARITY", "EVENPARITY", "MARKPARITY", "SPACEPARITY"}));
        QCOMPARE(ui.cbxComParity->currentIndex(), 0);
        QCOMPARE(itemsOf(ui.cbxComStopbits), QStringList({"ONESTOPBITS", "ONE5STOPBITS", "TWOSTOPBITS"}));
        QCOMPARE(ui.cbxComStopbits->currentIndex(), 0);
        QCOMPARE(itemsOf(ui.cbxBarcodeType), QStringList({"UPC-A", "UPC-E", "EAN13", "EAN8", "CODE39", "ITF",
                                                          "CODEBAR", "CODE93", "CODE128"}));
        QCOMPARE(ui.cbxBarcodeType->currentIndex(), 0);
        QCOMPARE(itemsOf(ui.cbxImageBinarizationMethod), QStringList({"Dithering", "Thresholding"}));
        // Index 1 is "Thresholding", not the first entry.
        QCOMPARE(ui.cbxImageBinarizationMethod->currentIndex(), 1);
        QCOMPARE(itemsOf(ui.cbxImageCmdConversionMethod),
                 QStringList({"StandardRasterCmd", "CompressRasterCmd1", "CompressRasterCmd2", "LabelRasterCmd"}));
        QCOMPARE(ui.cbxImageCmdConversionMethod->currentIndex(), 0);

        // The port lists hold what the enumerations list; the form's fixed vendor/product
        // items are gone.
        QCOMPARE(itemsOf(ui.cbxComPort), enumeratedNames(WyPort_EnumCom, 8192));
        // The expected names come from the same enumeration calls made at test time, so the check
        // follows the ports on the machine instead of a fixed list; the USB id enumeration is
        // called with 200 where the others use 8192.
        QCOMPARE(itemsOf(ui.cbxUsbPort), enumeratedNames(WyPort_EnumUsb, 8192));
        QCOMPARE(itemsOf(ui.cbxLptPort), enumeratedNames(WyPort_EnumLpt, 8192));
        QCOMPARE(itemsOf(ui.cbxDriverPort), enumeratedNames(WyPort_EnumPrn, 8192));
        QCOMPARE(itemsOf(ui.cbxUsbVidPid), enumeratedNames(WyPort_EnumUsbVidPid, 200));

        // Tall popup items: a list view of its own on fifteen combo boxes, the style sheet
        // on those and on both catalogue lists.
        for (QComboBox* c : {ui.cbxDriverPort, ui.cbxNetPrinterIP, ui.cbxComPort, ui.cbxComBaudrate,
                             ui.cbxComDatabits, ui.cbxComParity, ui.cbxComStopbits, ui.cbxUsbPort, ui.cbxUsbVidPid,
                             ui.cbxBt2Address, ui.cbxBt4Address, ui.cbxLptPort, ui.cbxBarcodeType,
                             ui.cbxImageBinarizationMethod, ui.cbxImageCmdConversionMethod}) {
            // A QListView that has a parent shows the combo box installed a view of its own and
            // owns it.
            QVERIFY2(qobject_cast<QListView*>(c->view()) && c->view()->parent() != nullptr, qPrintable(c->objectName()));
            QCOMPARE(c->styleSheet(), QString(" QAbstractItemView::item { min-height: 3em; } "));
        }
        QCOMPARE(ui.listWidgetFunctionTest->styleSheet(), QString(" QAbstractItemView::item { min-height: 3em; } "));
        QCOMPARE(ui.listWidgetDetailTest->styleSheet(), QString(" QAbstractItemView::item { min-height: 3em; } "));

        // The expected path is built from the Desktop location of the machine that runs the test.
        QCOMPARE(ui.lineEditFileName->text(),
                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/data.bin");
        QCOMPARE(ui.lineEditImageFile->text(), QString(":/RasterImage/blackwhite.png"));
        // 384 by 558 is also the size of the default image itself, checked below.
        QCOMPARE(ui.lineEditImagePrintWidth->text(), QString("384"));
        QCOMPARE(ui.lineEditImagePrintHeight->text(), QString("558"));

        // Each mode pair is its own exclusive group, both on Hex.
        QVERIFY(ui.radioButtonHexSend->isChecked());
        QVERIFY(ui.radioButtonHexRecv->isChecked());
        QCOMPARE(WidgetProbe::sendModeGroup(w).buttons(),
                 QList<QAbstractButton*>({ui.radioButtonHexSend, ui.radioButtonAsciiSend}));
        QCOMPARE(WidgetProbe::recvModeGroup(w).buttons(),
                 QList<QAbstractButton*>({ui.radioButtonHexRecv, ui.radioButtonAsciiRecv}));
        // If all four buttons shared one exclusive group, checking AsciiRecv would clear HexSend;
        // HexSend staying checked shows the send and receive pairs are separate.
        ui.radioButtonAsciiRecv->setChecked(true);
        QVERIFY(ui.radioButtonHexSend->isChecked());
        QCOMPARE(ui.plainTextEditRecvCmd->minimumHeight(), 22);
        QCOMPARE(ui.plainTextEditSendCmd->minimumHeight(), 22);

        // The compiled-in resources are there.
        QCOMPARE(QImage(ui.lineEditImageFile->text()).size(), QSize(384, 558));
        // addApplicationFont returns -1 when the font cannot be loaded and an id of 0 or more
        // otherwise.
        QVERIFY(QFontDatabase::addApplicationFont(":/fonts/songti.ttf") >= 0);

        w.close();
    }

    void listsOfThisBuild() {
        const BuildLists lists = buildListsOfThisBuild();
        // The stored lists keep their surrounding parentheses and quotes; the rule rows below show
        // that text outside the bracketed tags is ignored.
        QCOMPARE(lists.enabledPortKinds, QString("(\"[PRN],[COM],[TCP],[USB],[LPT],[FILE]\")"));
        QCOMPARE(lists.defaultPortKind, QString("(\"[USB]\")"));
        QCOMPARE(lists.enabledTabs, QString("(\"[Normal],[Text],[Barcode],[QRCode],[Image],[Cmd]\")"));
        QCOMPARE(lists.defaultTab, QString("(\"[Text]\")"));
    }

    void buildListRules_data() {
        QTest::addColumn<QString>("enabledPortKinds");
        QTest::addColumn<QString>("defaultPortKind");
        QTest::addColumn<QString>("enabledTabs");
        QTest::addColumn<QString>("defaultTab");
        QTest::addColumn<QStringList>("visibleRadios");
        QTest::addColumn<QString>("checkedRadio");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("currentPage");

        // Expected page lists keep the form's order whatever order the tags are given in:
        // "[Cmd][Image]" below still yields Image before Cmd.
        const QStringList allPages = {"tabContentNormal", "tabContentText", "tabContentBarcode", "tabContentQRCode",
                                      "tabContentImage", "tabContentCmd", "tabContentBarcodeLabel"};
        // With "[LPT],[COM]", LPT comes later in the table than COM, so rbLpt is checked; with
        // "[Cmd],[Text]", Cmd is later than Text, so Cmd is the current page.
        QTest::newRow("two defaults: the later in table order wins")
            << "[COM],[LPT]" << "[LPT],[COM]" << "[Normal],[Text],[Barcode],[QRCode],[Image],[Cmd],[BarcodeLabel]"
            << "[Cmd],[Text]" << QStringList({"rbCom", "rbLpt"}) << "rbLpt" << allPages << "tabContentCmd";
        QTest::newRow("a default that is not enabled is checked but hidden")
            << "[USB]" << "[USBVIDPID]" << "[Text]" << "[Text]" << QStringList({"rbUsb"}) << "rbUsbVidPid"
            << QStringList({"tabContentText"}) << "tabContentText";
        // Matching is case-sensitive, so "[usb]" enables nothing; with no known default, the
        // current page stays the one the form set, here tabContentBarcodeLabel.
        QTest::newRow("unknown tags: the form's rbUsb stays checked, nothing shows")
            << "[usb],[Serial]" << "[XYZ]" << "[Text],[BarcodeLabel]" << "[Nothing]" << QStringList() << "rbUsb"
            << QStringList({"tabContentText", "tabContentBarcodeLabel"}) << "tabContentBarcodeLabel";
        // Tags match with their brackets, so "[USB]" is not a substring of "[USBVIDPID]" and rbUsb
        // stays hidden.
        QTest::newRow("[USB] does not match inside [USBVIDPID]")
            << "[USBVIDPID]" << "[USBVIDPID]" << "[Normal]" << "[Normal]" << QStringList({"rbUsbVidPid"})
            << "rbUsbVidPid" << QStringList({"tabContentNormal"}) << "tabContentNormal";
        // [BT2] shows two radios, rbBt2 and rbListenBt2; [Image] is not among the pages, so the
        // form's current page remains.
        QTest::newRow("a default page that was removed leaves the current page")
            << "[BT2],[BT4]" << "[BT4]" << "[Text],[BarcodeLabel]" << "[Image]"
            << QStringList({"rbBt2", "rbListenBt2", "rbBt4"}) << "rbBt4"
            << QStringList({"tabContentText", "tabContentBarcodeLabel"}) << "tabContentBarcodeLabel";
        // [PRN] shows rbDriver; tags are found wherever they sit in the text.
        QTest::newRow("separators and surroundings do not matter")
            << "x[FILE]y[PRN]" << "--[FILE]--" << "[Cmd][Image]" << "([Image])" << QStringList({"rbDriver", "rbFile"})
            << "rbFile" << QStringList({"tabContentImage", "tabContentCmd"}) << "tabContentImage";
    }

    void buildListRules() {
        QFETCH(QString, enabledPortKinds);
        QFETCH(QString, defaultPortKind);
        QFETCH(QString, enabledTabs);
        QFETCH(QString, defaultTab);
        QFETCH(QStringList, visibleRadios);
        QFETCH(QString, checkedRadio);
        QFETCH(QStringList, pages);
        QFETCH(QString, currentPage);

        // A bare QWidget with setupUi, not Widget, so only the two apply functions change the form
        // and the constructor's own lists and enumerations play no part.
        QWidget window;
        Ui::Widget ui;
        ui.setupUi(&window);
        const BuildLists lists{enabledPortKinds, defaultPortKind, enabledTabs, defaultTab};
        applyPortKindLists(ui, lists);
        applyTabLists(ui, lists);

        QStringList visible, checked;
        for (QRadioButton* r : ui.groupBoxEnumSelectPort->findChildren<QRadioButton*>()) {
            // The window is never shown, so isVisible would be false for every radio; isHidden
            // reports only what the apply function hid.
            if (!r->isHidden()) visible << r->objectName();
            if (r->isChecked()) checked << r->objectName();
        }
        // findChildren gives no set order, so both lists are sorted and only the set of visible
        // radios is compared.
        visible.sort();
        visibleRadios.sort();
        QCOMPARE(visible, visibleRadios);
        QCOMPARE(checked, QStringList({checkedRadio}));
        // Pages are compared unsorted, because their order in the tab bar matters.
        QCOMPARE(pageNames(ui.tabWidgetContent), pages);
        QCOMPARE(ui.tabWidgetContent->currentWidget()->objectName(), currentPage);
    }

    void closingWithNothingOpenReturnsAtOnce() {
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(w.close());
        // The bound only catches a close that waits on something; with no port open there is
        // nothing to wait for.
        QVERIFY(timer.elapsed() < 3000);
        QVERIFY(!w.isVisible());
        QVERIFY(!WidgetProbe::netThread(w).isRunning());
    }
};

APP_TEST_MAIN(WindowTest)
#include "window_test.moc"
