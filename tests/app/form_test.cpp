// The form as set-up and retranslation leave it, before the window's constructor changes
// anything: tree, object names, classes, texts, states, places and the slots it connects
// by name.
#include <QtTest>
#include <QtWidgets>

#include <memory>

#include "apptest.h"
#include "ui_widget.h"

namespace {

// Stands in for the window: a slot of every name the form connects by name, each
// recording that it ran.
class SlotRecorder : public QWidget {
    Q_OBJECT

public:
    // Names of the slots that ran, in call order. slotsConnectedByName clears it before each row
    // and expects exactly one entry, so a slot that runs twice, or a second slot that also runs,
    // fails the row.
    QStringList calls;

public slots:
    // Each name must follow the on_<objectName>_<signal> pattern that set-up's connection by name
    // looks for. A widget renamed in the form without its slot being renamed here stays
    // unconnected, and its row in slotsConnectedByName records nothing.
    void on_btnSearchNetPrinter_clicked() { calls << "on_btnSearchNetPrinter_clicked"; }
    void on_btnSearchBT4Printer_clicked() { calls << "on_btnSearchBT4Printer_clicked"; }
    void on_btnSearchBT2Printer_clicked() { calls << "on_btnSearchBT2Printer_clicked"; }
    void on_btnSelectFile_clicked() { calls << "on_btnSelectFile_clicked"; }
    void on_btnEnumPort_clicked() { calls << "on_btnEnumPort_clicked"; }
    void on_btnOpenPort_clicked() { calls << "on_btnOpenPort_clicked"; }
    void on_btnClosePort_clicked() { calls << "on_btnClosePort_clicked"; }
    void on_btnTestPort_clicked() { calls << "on_btnTestPort_clicked"; }
    void on_listWidgetFunctionTest_itemClicked(QListWidgetItem*) { calls << "on_listWidgetFunctionTest_itemClicked"; }
    void on_listWidgetDetailTest_itemClicked(QListWidgetItem*) { calls << "on_listWidgetDetailTest_itemClicked"; }
    void on_btnPrintText_clicked() { calls << "on_btnPrintText_clicked"; }
    void on_cbxBarcodeType_currentIndexChanged(int) { calls << "on_cbxBarcodeType_currentIndexChanged"; }
    void on_btnPrintBarcode_clicked() { calls << "on_btnPrintBarcode_clicked"; }
    void on_btnPrintQRCode_clicked() { calls << "on_btnPrintQRCode_clicked"; }
    void on_btnSelectImageFile_clicked() { calls << "on_btnSelectImageFile_clicked"; }
    void on_btnPrintImage_clicked() { calls << "on_btnPrintImage_clicked"; }
    void on_btnSendCmd_clicked() { calls << "on_btnSendCmd_clicked"; }
    void on_btnBarcodeLabelTabPrintBarcode_clicked() { calls << "on_btnBarcodeLabelTabPrintBarcode_clicked"; }
};

// Writes the horizontal and vertical policies as two letters joined by a slash. For example,
// Expanding across and Preferred down gives "E/P". Any other policy shows as "?", so it can never
// match a table row.
QString policyText(const QWidget* w) {
    auto name = [](QSizePolicy::Policy p) {
        switch (p) {
        case QSizePolicy::Preferred: return "P";
        case QSizePolicy::Expanding: return "E";
        default: return "?";
        }
    };
    const QSizePolicy p = w->sizePolicy();
    return QString("%1/%2").arg(name(p.horizontalPolicy()), name(p.verticalPolicy()));
}

// Lists the states the table checks, joined by commas in a fixed order. A widget that is neither a
// checked button nor an editable combo gives an empty string. A combo box is never a button, so at
// most one word appears.
QString stateText(QWidget* w) {
    QStringList states;
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isChecked()) states << "checked";
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) states << "editable";
    return states.join(',');
}

// A widget of the class as the toolkit makes it, for the policies the form leaves alone.
QWidget* newWidgetOfClass(const QString& cls) {
    // The caller owns the returned widget, and widgets() frees it with a unique_ptr. QListWidget
    // is not listed, but each row naming that class also gives a policy, so widgets() never asks
    // for it. An unlisted class returns null, and the QVERIFY in widgets() then fails the row.
    if (cls == "QRadioButton") return new QRadioButton;
    if (cls == "QCheckBox") return new QCheckBox;
    if (cls == "QLineEdit") return new QLineEdit;
    if (cls == "QPushButton") return new QPushButton;
    if (cls == "QComboBox") return new QComboBox;
    if (cls == "QLabel") return new QLabel;
    if (cls == "QPlainTextEdit") return new QPlainTextEdit;
    if (cls == "QGroupBox") return new QGroupBox;
    if (cls == "QTabWidget") return new QTabWidget;
    return nullptr;
}

// Picks the property that holds the visible text of each class; the checked classes do not
// overlap. Combo boxes, list widgets and tab widgets fall through to an empty string, which is why
// their rows expect "".
QString textOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return QString();
}

// Must equal, character for character, what the form puts into plainTextEditText, because
// widgets() compares the whole text. afterSetUp checks its length and line count on their own, so
// any edit here must keep those checks in step.
const QString kSampleText = QString::fromUtf8(
    "0123456789\n"
    "abcdefghijklmnopqrstuvwxyz\n"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
    "\u0391\u0392\u0393\u0394\u0395\u0396\u0397\u0398\u0399\u039A\u2227\u039C\u039D\u039E\u039F\u220F\u03A1\u2211"
    "\u03A4\u03A5\u03A6\u03A7\u03A8\u03A9\n"
    "\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8\u03B9\u03BA\u03BB\u03BC\u03BD\u03BE\u03BF\u03C0\u03C1\u03C3"
    "\u03C4\u03C5\u03C6\u03C7\u03C8\u03C9\n"
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ\n"
    "абвгдеёжзийклмнопрстуфхцчшщъыьэюя\n"
    "ぁぃぅぇぉかきくけこんさしすせそたちつってとゐなにぬねのはひふへほゑまみむめもゃゅょゎを\n"
    "ァィゥヴェォカヵキクケヶコサシスセソタチツッテトヰンナニヌネノハヒフヘホヱマミムメモャュョヮヲ\n"
    "一二三四五六七八九十");

}  // namespace

// Reads the form as Ui::Widget::setupUi builds it on a SlotRecorder, so only what the form itself
// sets is checked. QTest runs the private slots in declaration order. slotsConnectedByName comes
// last and adds items to the shared form's lists and combos, so the read-only checks above it see
// the form untouched.
class FormTest : public QObject {
    Q_OBJECT

    // One form for the read-only checks; the checks that change widgets build their own.
    SlotRecorder* window = nullptr;
    // Pointers into the shared form. The widgets belong to window, so the pointers are not valid
    // after cleanupTestCase deletes it.
    Ui::Widget ui;

private slots:
    // setupUi runs once here, and widgets, layouts, gridPlaces, creationOrder and
    // slotsConnectedByName all read the same tree. The resources are registered before set-up, in
    // case the form reads any while it is built.
    void initTestCase() {
        initAppResources();
        window = new SlotRecorder;
        ui.setupUi(window);
    }
    // Deleting the window deletes every widget and layout setupUi parented to it.
    void cleanupTestCase() { delete window; }

    // One row per widget, tagged with its object name so a failure names the widget.
    void widgets_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("policy");  // "" where the class's own default stands
        QTest::addColumn<int>("minHeight");
        // text is a QString rather than a pointer so that the sample-text row can hold
        // kSampleText.
        struct Row {
            const char *name, *cls;
            QString text;
            const char *state, *policy;
            int minHeight;
        };
        // Read each row as name, class, text, state, policy and minimum height. For example,
        // btnEnumPort must be a QPushButton reading "EnumPort", unchecked, Preferred both ways and
        // at least 30 high. An empty policy means the class's own default must still stand.
        const Row rows[] = {
            {"groupBoxEnumSelectPort", "QGroupBox", "Select Port", "", "P/P", 0},
            {"rbDriver", "QRadioButton", "PRN", "", "P/P", 0},
            {"cbxDriverPort", "QComboBox", "", "editable", "P/P", 0},
            {"rbTcp", "QRadioButton", "TCP", "", "P/P", 0},
            {"cbxNetPrinterIP", "QComboBox", "", "editable", "E/P", 0},
            {"lineEditTcpPort", "QLineEdit", "9100", "", "P/P", 0},
            {"btnSearchNetPrinter", "QPushButton", "Search", "", "P/P", 0},
            {"rbCom", "QRadioButton", "COM", "", "P/P", 0},
            {"cbxComPort", "QComboBox", "", "editable", "P/P", 0},
            {"cbxComBaudrate", "QComboBox", "", "", "P/P", 0},
            {"cbxComDatabits", "QComboBox", "", "", "P/P", 0},
            {"cbxComParity", "QComboBox", "", "", "P/P", 0},
            {"cbxComStopbits", "QComboBox", "", "", "P/P", 0},
            {"rbUsb", "QRadioButton", "USB", "checked", "P/P", 0},
            {"cbxUsbPort", "QComboBox", "", "editable", "P/P", 0},
            {"rbUsbVidPid", "QRadioButton", "USB", "", "P/P", 0},
            {"cbxUsbVidPid", "QComboBox", "", "editable", "P/P", 0},
            {"rbLpt", "QRadioButton", "LPT", "", "P/P", 0},
            {"cbxLptPort", "QComboBox", "", "editable", "P/P", 0},
            {"rbBt2", "QRadioButton", "BT2", "", "P/P", 0},
            {"cbxBt2Address", "QComboBox", "", "editable", "E/P", 0},
            {"btnSearchBT2Printer", "QPushButton", "Search", "", "P/P", 0},
            {"rbListenBt2", "QRadioButton", "ListenBT2", "", "", 0},
            {"lineEditListenedBT2Address", "QLineEdit", "", "", "", 0},
            {"rbBt4", "QRadioButton", "BT4", "", "P/P", 0},
            {"chkBt4HighSpeed", "QCheckBox", "HighSpeed", "", "", 0},
            {"cbxBt4Address", "QComboBox", "", "editable", "E/P", 0},
            {"btnSearchBT4Printer", "QPushButton", "Search", "", "P/P", 0},
            {"rbFile", "QRadioButton", "FILE", "", "P/P", 0},
            {"lineEditFileName", "QLineEdit", "", "", "E/P", 0},
            {"btnSelectFile", "QPushButton", "Select", "", "P/P", 0},
            {"groupBoxOpenClosePort", "QGroupBox", "Open/Close Port", "", "", 0},
            {"btnEnumPort", "QPushButton", "EnumPort", "", "P/P", 30},
            {"btnOpenPort", "QPushButton", "OpenPort", "", "P/P", 30},
            {"btnClosePort", "QPushButton", "ClosePort", "", "P/P", 30},
            {"btnTestPort", "QPushButton", "TestPort", "", "P/P", 30},
            {"groupBoxFunctionTest", "QGroupBox", "Function Test", "", "P/E", 0},
            {"tabWidgetContent", "QTabWidget", "", "", "", 0},
            {"listWidgetFunctionTest", "QListWidget", "", "", "P/P", 0},
            {"listWidgetDetailTest", "QListWidget", "", "", "E/P", 0},
            {"plainTextEditText", "QPlainTextEdit", kSampleText, "", "", 0},
            {"btnPrintText", "QPushButton", "PrintText", "", "", 30},
            {"cbxBarcodeType", "QComboBox", "", "", "", 30},
            {"lineEditBarcode", "QLineEdit", "", "", "", 30},
            {"btnPrintBarcode", "QPushButton", "PrintBarcode", "", "", 30},
            {"plainTextEditQRCode", "QPlainTextEdit",
             "0123456789\nabcdefghijklmnopqrstuvwxyz\nABCDEFGHIJKLMNOPQRSTUVWXYZ", "", "", 0},
            {"btnPrintQRCode", "QPushButton", "PrintQRCode", "", "", 30},
            {"cbxImageCmdConversionMethod", "QComboBox", "", "", "", 30},
            {"labelImageCmdConversionMethod", "QLabel", "CmdConversionMethod", "", "", 0},
            {"lineEditImagePrintHeight", "QLineEdit", "", "", "", 30},
            {"cbxImageBinarizationMethod", "QComboBox", "", "", "", 30},
            {"lineEditImageFile", "QLineEdit", "", "", "", 30},
            {"btnPrintImage", "QPushButton", "PrintImage", "", "", 30},
            {"lineEditImagePrintWidth", "QLineEdit", "", "", "", 30},
            {"labelImagePrintWidth", "QLabel", "Width", "", "", 0},
            {"labelImagePrintSize", "QLabel", "Image Size", "", "", 0},
            {"btnSelectImageFile", "QPushButton", "Select Image", "", "", 30},
            {"labelImageBinarizationMethod", "QLabel", "BinarizationMethod", "", "", 0},
            {"labelImagePrintHeight", "QLabel", "Height", "", "", 0},
            {"labelHexRecv", "QLabel", "Recv", "", "", 0},
            {"radioButtonHexRecv", "QRadioButton", "Hex", "", "", 0},  // cleared by its sibling
            {"radioButtonAsciiRecv", "QRadioButton", "Ascii", "", "", 0},
            {"plainTextEditRecvCmd", "QPlainTextEdit", "", "", "", 22},
            {"labelHexSend", "QLabel", "Send", "", "", 0},
            {"radioButtonHexSend", "QRadioButton", "Hex", "checked", "", 0},
            {"radioButtonAsciiSend", "QRadioButton", "Ascii", "", "", 0},
            {"plainTextEditSendCmd", "QPlainTextEdit", "", "", "", 22},
            {"btnSendCmd", "QPushButton", "Send", "", "", 0},
            {"label", "QLabel", "PaperWidth(mm)", "", "", 0},
            {"lineEditBarcodeLabelTabPaperWidth", "QLineEdit", "108", "", "E/P", 0},
            {"label_2", "QLabel", "PaperHeight(mm)", "", "", 0},
            {"lineEditBarcodeLabelTabBarcodeContent", "QLineEdit", "111111000001", "", "E/P", 0},
            {"lineEditBarcodeLabelTabBarcodeCount", "QLineEdit", "2", "", "E/P", 0},
            {"label_3", "QLabel", "BarcodeCountPerRow", "", "", 0},
            {"lineEditBarcodeLabelTabPaperHeight", "QLineEdit", "15", "", "E/P", 0},
            {"label_5", "QLabel", "BarcodeContent", "", "", 0},
            {"label_6", "QLabel", "BarcodeCount", "", "", 0},
            {"label_4", "QLabel", "BarcodeInterval(mm)", "", "", 0},
            {"lineEditBarcodeLabelTabBarcodeCountPerRow", "QLineEdit", "4", "", "E/P", 0},
            {"lineEditBarcodeLabelTabBarcodeInterval", "QLineEdit", "2", "", "E/P", 0},
            {"btnBarcodeLabelTabPrintBarcode", "QPushButton", "PrintBarcode", "", "P/P", 30},
        };
        // Each row is tagged with the widget's object name.
        for (const Row& r : rows)
            QTest::newRow(r.name) << r.name << r.cls << r.text << r.state << r.policy << r.minHeight;
    }

    void widgets() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(QString, state);
        QFETCH(QString, policy);
        QFETCH(int, minHeight);
        // findChild searches the whole tree by default, so widgets inside group boxes, tab pages
        // and nested layouts are found.
        QWidget* w = window->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        // The most derived class is compared. A QCheckBox where a QRadioButton is expected fails,
        // even though both are buttons.
        QCOMPARE(QString(w->metaObject()->className()), className);
        QCOMPARE(textOf(w), text);
        QCOMPARE(stateText(w), state);
        // With a policy given, only the two directions are compared by letter. Without one, the
        // whole QSizePolicy must equal that of a new widget of the class, which also covers
        // stretch factors and the other policy flags.
        if (!policy.isEmpty()) {
            QCOMPARE(policyText(w), policy);
        } else {
            // The unique_ptr deletes the reference widget even when a failing QCOMPARE returns
            // early.
            std::unique_ptr<QWidget> plain(newWidgetOfClass(className));
            QVERIFY(plain);
            QCOMPARE(w->sizePolicy(), plain->sizePolicy());
        }
        // The minimum width is 0 everywhere. The minimum height is 0 except on the rows that set
        // 30 or 22.
        QCOMPARE(w->minimumHeight(), minHeight);
        QCOMPARE(w->minimumWidth(), 0);
    }

    void layouts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("margin");
        const struct {
            const char *name, *cls;
            int spacing, margin;
        } rows[] = {
            {"verticalLayout", "QVBoxLayout", 2, 2},       {"gridLayout", "QGridLayout", 2, 2},
            {"horizontalLayout_9", "QHBoxLayout", 2, 0},   {"horizontalLayout_8", "QHBoxLayout", 2, 0},
            {"horizontalLayout_10", "QHBoxLayout", 2, 0},  {"horizontalLayout_11", "QHBoxLayout", 2, 0},
            {"horizontalLayout_12", "QHBoxLayout", 2, 0},  {"horizontalLayout_7", "QHBoxLayout", 6, 0},
            {"horizontalLayout", "QHBoxLayout", 2, 2},     {"verticalLayout_2", "QVBoxLayout", 2, 2},
            {"horizontalLayout_4", "QHBoxLayout", 2, 2},   {"verticalLayout_3", "QVBoxLayout", 2, 2},
            {"verticalLayout_4", "QVBoxLayout", 2, 2},     {"horizontalLayout_3", "QHBoxLayout", 6, 0},
            {"verticalLayout_5", "QVBoxLayout", 2, 2},     {"gridLayout_3", "QGridLayout", 2, 2},
            {"verticalLayout_6", "QVBoxLayout", 2, 2},     {"horizontalLayout_5", "QHBoxLayout", 6, 0},
            {"horizontalLayout_6", "QHBoxLayout", 6, 0},   {"gridLayout_2", "QGridLayout", 6, 11},
        };
        // Each row is tagged with the layout's object name.
        for (const auto& r : rows) QTest::newRow(r.name) << r.name << r.cls << r.spacing << r.margin;
    }

    void layouts() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(int, spacing);
        QFETCH(int, margin);
        // Nested layouts are QObject children of the layout or widget that holds them, so the
        // recursive search reaches every layout in the tree.
        QLayout* l = window->findChild<QLayout*>(name);
        QVERIFY2(l, qPrintable(name));
        // The exact class name is compared, so a grid layout cannot stand in where a box layout is
        // expected.
        QCOMPARE(QString(l->metaObject()->className()), className);
        QCOMPARE(l->spacing(), spacing);
        // All four sides must be equal. For example, horizontalLayout_9 expects 0 on each side and
        // gridLayout_2 expects 11.
        QCOMPARE(l->contentsMargins(), QMargins(margin, margin, margin, margin));
    }

    // Where each widget sits in its grid: (row, column, row span, column span).
    void gridPlaces_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<int>>("place");
        const struct {
            const char *layout, *item;
            QList<int> place;
        } rows[] = {
            {"gridLayout", "rbDriver", {0, 0, 1, 1}},           {"gridLayout", "cbxDriverPort", {0, 1, 1, 1}},
            {"gridLayout", "horizontalLayout_9", {1, 1, 1, 1}}, {"gridLayout", "horizontalLayout_8", {2, 1, 1, 1}},
            {"gridLayout", "rbUsb", {3, 0, 1, 1}},              {"gridLayout", "cbxUsbVidPid", {4, 1, 1, 1}},
            {"gridLayout", "rbLpt", {5, 0, 1, 1}},              {"gridLayout", "horizontalLayout_10", {6, 1, 1, 1}},
            {"gridLayout", "horizontalLayout_7", {7, 0, 1, 2}}, {"gridLayout", "horizontalLayout_11", {8, 1, 1, 1}},
            {"gridLayout", "rbFile", {9, 0, 1, 1}},             {"gridLayout", "horizontalLayout_12", {9, 1, 1, 1}},
            {"gridLayout_3", "cbxImageCmdConversionMethod", {3, 1, 1, 4}},
            {"gridLayout_3", "labelImageCmdConversionMethod", {3, 0, 1, 1}},
            {"gridLayout_3", "lineEditImagePrintHeight", {1, 4, 1, 1}},
            {"gridLayout_3", "cbxImageBinarizationMethod", {2, 1, 1, 4}},
            {"gridLayout_3", "lineEditImageFile", {0, 1, 1, 4}},
            {"gridLayout_3", "btnPrintImage", {4, 0, 1, 5}},
            {"gridLayout_3", "lineEditImagePrintWidth", {1, 2, 1, 1}},
            {"gridLayout_3", "labelImagePrintWidth", {1, 1, 1, 1}},
            {"gridLayout_3", "labelImagePrintSize", {1, 0, 1, 1}},
            {"gridLayout_3", "btnSelectImageFile", {0, 0, 1, 1}},
            {"gridLayout_3", "labelImageBinarizationMethod", {2, 0, 1, 1}},
            {"gridLayout_3", "labelImagePrintHeight", {1, 3, 1, 1}},
            {"gridLayout_2", "label", {0, 0, 1, 1}},
            {"gridLayout_2", "lineEditBarcodeLabelTabPaperWidth", {0, 1, 1, 1}},
            {"gridLayout_2", "label_2", {0, 2, 1, 1}},
            {"gridLayout_2", "lineEditBarcodeLabelTabPaperHeight", {0, 3, 1, 1}},
            {"gridLayout_2", "label_3", {1, 0, 1, 1}},
            {"gridLayout_2", "lineEditBarcodeLabelTabBarcodeCountPerRow", {1, 1, 1, 1}},
            {"gridLayout_2", "label_4", {1, 2, 1, 1}},
            {"gridLayout_2", "lineEditBarcodeLabelTabBarcodeInterval", {1, 3, 1, 1}},
            {"gridLayout_2", "label_5", {2, 0, 1, 1}},
            {"gridLayout_2", "lineEditBarcodeLabelTabBarcodeContent", {2, 1, 1, 1}},
            {"gridLayout_2", "label_6", {2, 2, 1, 1}},
            {"gridLayout_2", "lineEditBarcodeLabelTabBarcodeCount", {2, 3, 1, 1}},
            {"gridLayout_2", "btnBarcodeLabelTabPrintBarcode", {3, 0, 1, 4}},
        };
        // The tag joins layout and item, for example "gridLayout_3 btnPrintImage", because the
        // same item name could appear under more than one grid.
        for (const auto& r : rows)
            QTest::newRow(qPrintable(QString("%1 %2").arg(r.layout, r.item))) << r.layout << r.item << r.place;
    }

    void gridPlaces() {
        QFETCH(QString, layout);
        QFETCH(QString, item);
        QFETCH(QList<int>, place);
        auto* grid = window->findChild<QGridLayout*>(layout);
        QVERIFY(grid);
        // index stays -1 when no item of this grid carries the name. This also catches a widget
        // that exists but sits in another grid.
        int index = -1;
        for (int i = 0; i < grid->count(); ++i) {
            QLayoutItem* it = grid->itemAt(i);
            // A grid item is a widget, a nested layout or a spacer. A spacer has neither, so o is
            // null and it is skipped. The cast gives both branches the same type.
            const QObject* o = it->widget() ? static_cast<QObject*>(it->widget()) : it->layout();
            // The loop keeps scanning, so if two items shared a name the last one would be used.
            if (o && o->objectName() == item) index = i;
        }
        QVERIFY2(index >= 0, qPrintable(item));
        int row, column, rowSpan, columnSpan;
        // getItemPosition takes the item's index in the layout's item list, found above, not a row
        // number.
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // place is read as (row, column, row span, column span). For example, btnPrintImage must
        // be {4, 0, 1, 5}: row 4, from column 0, across all five columns of the image grid.
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), place);
        // Labels in the image grid must also be centred. alignment() returns the full flags, so a
        // label with any extra flag set next to AlignCenter fails.
        if (layout == "gridLayout_3" && qobject_cast<QLabel*>(grid->itemAt(index)->widget()))
            QCOMPARE(qobject_cast<QLabel*>(grid->itemAt(index)->widget())->alignment(), Qt::AlignCenter);
    }

    // Creation order: the widgets of the port group and of the image page, as children of
    // their parent, and the focus chain, which follows creation.
    void creationOrder() {
        // children() keeps the order in which children were parented. Only widgets are kept;
        // layouts and other non-widget children are filtered out.
        QStringList portGroup;
        for (QObject* o : ui.groupBoxEnumSelectPort->children())
            if (o->isWidgetType()) portGroup << o->objectName();
        QCOMPARE(portGroup, QStringList({"rbDriver", "cbxDriverPort", "rbTcp", "cbxNetPrinterIP", "lineEditTcpPort",
                                         "btnSearchNetPrinter", "rbCom", "cbxComPort", "cbxComBaudrate",
                                         "cbxComDatabits", "cbxComParity", "cbxComStopbits", "rbUsb", "cbxUsbPort",
                                         "rbUsbVidPid", "cbxUsbVidPid", "rbLpt", "cbxLptPort", "rbBt2",
                                         "cbxBt2Address", "btnSearchBT2Printer", "rbListenBt2",
                                         "lineEditListenedBT2Address", "rbBt4", "chkBt4HighSpeed", "cbxBt4Address",
                                         "btnSearchBT4Printer", "rbFile", "lineEditFileName", "btnSelectFile"}));
        QStringList imagePage;
        for (QObject* o : ui.tabContentImage->children())
            if (o->isWidgetType()) imagePage << o->objectName();
        QCOMPARE(imagePage, QStringList({"cbxImageCmdConversionMethod", "labelImageCmdConversionMethod",
                                         "lineEditImagePrintHeight", "cbxImageBinarizationMethod",
                                         "lineEditImageFile", "btnPrintImage", "lineEditImagePrintWidth",
                                         "labelImagePrintWidth", "labelImagePrintSize", "btnSelectImageFile",
                                         "labelImageBinarizationMethod", "labelImagePrintHeight"}));
        // Only the first link of the focus chain is checked.
        QCOMPARE(ui.rbDriver->nextInFocusChain(), static_cast<QWidget*>(ui.cbxDriverPort));
        QStringList top;
        // The top layout must hold exactly the three group boxes, in this order. Each of its items
        // is read as a widget.
        for (int i = 0; i < ui.verticalLayout->count(); ++i) top << ui.verticalLayout->itemAt(i)->widget()->objectName();
        QCOMPARE(top, QStringList({"groupBoxEnumSelectPort", "groupBoxOpenClosePort", "groupBoxFunctionTest"}));
    }

    void afterSetUp() {
        // Builds its own form because it checks radio buttons, which would change the shared form
        // that widgets() reads.
        SlotRecorder fresh;
        Ui::Widget ui;
        ui.setupUi(&fresh);
        // The local ui and window shadow the members, so the checks below act on this fresh form.
        SlotRecorder* window = &fresh;
        // One pointer per widget, layout and spacer of the tree.
        QCOMPARE(sizeof(Ui::Widget) / sizeof(void*), size_t(113));
        // The top widget's object name, size and title, as set-up leaves them before the window is
        // shown.
        QCOMPARE(window->objectName(), QString("Widget"));
        QCOMPARE(window->size(), QSize(576, 600));
        QCOMPARE(policyText(window), QString("P/P"));
        QCOMPARE(window->windowTitle(), QString("Widget"));

        // The form has seven pages. The page at index 5 must be tabContentCmd, and the last page,
        // BarcodeLabel, is current after set-up.
        QCOMPARE(ui.tabWidgetContent->count(), 7);
        QStringList tabs;
        for (int i = 0; i < 7; ++i) tabs << ui.tabWidgetContent->tabText(i);
        QCOMPARE(tabs, QStringList({"Normal", "Text", "Barcode", "QRCode", "Image", "Cmd", "BarcodeLabel"}));
        QCOMPARE(ui.tabWidgetContent->widget(5), static_cast<QWidget*>(ui.tabContentCmd));
        QCOMPARE(ui.tabWidgetContent->currentIndex(), 6);

        // Only the radios inside the port group are searched, and exactly one, rbUsb, starts
        // checked.
        QStringList checkedRadios;
        for (QRadioButton* r : ui.groupBoxEnumSelectPort->findChildren<QRadioButton*>())
            if (r->isChecked()) checkedRadios << r->objectName();
        QCOMPARE(checkedRadios, QStringList({"rbUsb"}));
        QVERIFY(!ui.chkBt4HighSpeed->isChecked());

        // Every combo box except cbxUsbVidPid starts with no items.
        for (QComboBox* c : window->findChildren<QComboBox*>())
            if (c != ui.cbxUsbVidPid) QVERIFY2(c->count() == 0, qPrintable(c->objectName()));
        QCOMPARE(ui.cbxUsbVidPid->count(), 3);
        QCOMPARE(ui.cbxUsbVidPid->itemText(0), QString("0x0FE6,0x811E"));
        QCOMPARE(ui.cbxUsbVidPid->itemText(1), QString("0x6A1D,0x3538"));
        QCOMPARE(ui.cbxUsbVidPid->itemText(2), QString("0x6A1D,0x3830"));
        // Index 0 is current, so the first pair is the one shown.
        QCOMPARE(ui.cbxUsbVidPid->currentIndex(), 0);

        // The sample text: ten lines, 286 characters, three mathematical signs among the
        // Greek capitals.
        const QString sample = ui.plainTextEditText->toPlainText();
        // A change to any line of kSampleText changes this count.
        QCOMPARE(sample.size(), 286);
        // Nine newlines give ten parts, so the text has no trailing newline.
        QCOMPARE(sample.split('\n').size(), 10);
        // Part 3 is the Greek capitals line, and positions 10, 15 and 17 count from its start.
        const QString greek = sample.split('\n').at(3);
        QCOMPARE(greek.at(10).unicode(), ushort(0x2227));
        QCOMPARE(greek.at(15).unicode(), ushort(0x220F));
        QCOMPARE(greek.at(17).unicode(), ushort(0x2211));

        // Only the horizontal bits are compared, so a vertical alignment set alongside does not
        // matter.
        QCOMPARE(ui.lineEditImagePrintHeight->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(ui.lineEditImagePrintWidth->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // All ten radio buttons are siblings and exclude one another.
        ui.rbFile->setChecked(true);
        // Auto-exclusive radio buttons with the same parent act as one group. Checking rbFile
        // clears rbUsb, which shows that both sit directly in the port group box.
        QVERIFY(!ui.rbUsb->isChecked());
        // The Cmd tab's four radios are siblings too until the window groups them.
        ui.radioButtonAsciiRecv->setChecked(true);
        // The Hex send radio starts checked, as widgets() expects. Checking a receive radio clears
        // it, so on set-up alone the four radios form one group.
        QVERIFY(!ui.radioButtonHexSend->isChecked());
    }

    void growingGivesSpareSpaceToTheExpandingWidgets() {
        SlotRecorder fresh;
        Ui::Widget ui;
        ui.setupUi(&fresh);
        SlotRecorder* window = &fresh;
        // Until the window is shown and exposed, the layouts have not given the widgets their real
        // sizes, so the baselines below would mean nothing.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Baselines at the set-up size, 576 by 600.
        const int functionHeight = ui.groupBoxFunctionTest->height();
        const int addressWidth = ui.cbxNetPrinterIP->width();
        const int portWidth = ui.lineEditTcpPort->width();
        const int selectHeight = ui.groupBoxEnumSelectPort->height();
        // Adds 300 in each direction. The extra height must reach the function-test group, which
        // is Expanding down, and the extra width must reach the Expanding address combo.
        window->resize(876, 900);
        // The new size reaches the layouts through events, so the check is retried until it holds
        // or times out. Requiring only 200 of the 300 extra pixels leaves room for margins and
        // spacing.
        QTRY_VERIFY(ui.groupBoxFunctionTest->height() > functionHeight + 200);
        // The port group (Preferred down) and the TCP port edit (Preferred across) keep their
        // size, because Expanding neighbours take the spare room.
        QCOMPARE(ui.groupBoxEnumSelectPort->height(), selectHeight);
        QVERIFY(ui.cbxNetPrinterIP->width() > addressWidth + 200);
        QCOMPARE(ui.lineEditTcpPort->width(), portWidth);
    }

    void slotsConnectedByName_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("slot");
        const char* buttons[] = {"btnSearchNetPrinter", "btnSearchBT4Printer", "btnSearchBT2Printer",
                                 "btnSelectFile", "btnEnumPort", "btnOpenPort", "btnClosePort", "btnTestPort",
                                 "btnPrintText", "btnPrintBarcode", "btnPrintQRCode", "btnSelectImageFile",
                                 "btnPrintImage", "btnSendCmd", "btnBarcodeLabelTabPrintBarcode"};
        // A button's slot name is built from its object name: btnOpenPort gives
        // on_btnOpenPort_clicked.
        for (const char* b : buttons) QTest::newRow(b) << b << QString("on_%1_clicked").arg(b);
        // The lists and the combo box have rows of their own because their slots take other signal
        // names.
        QTest::newRow("listWidgetFunctionTest") << "listWidgetFunctionTest" << "on_listWidgetFunctionTest_itemClicked";
        QTest::newRow("listWidgetDetailTest") << "listWidgetDetailTest" << "on_listWidgetDetailTest_itemClicked";
        QTest::newRow("cbxBarcodeType") << "cbxBarcodeType" << "on_cbxBarcodeType_currentIndexChanged";
    }

    void slotsConnectedByName() {
        QFETCH(QString, object);
        QFETCH(QString, slot);
        QWidget* w = window->findChild<QWidget*>(object);
        QVERIFY(w);
        // The shared window keeps recording across rows, so it is cleared before each row.
        window->calls.clear();
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // click() emits clicked at once on this thread, so the slot has run before the
            // comparison.
            button->click();
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // An empty list has no item to pass, so one is added first. Emitting itemClicked
            // directly needs no shown or laid-out list.
            list->addItem("item");
            emit list->itemClicked(list->item(0));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->addItem("first");  // the first item becomes current
        }
        // Exactly one call, to the named slot, is expected. A widget of any other class triggers
        // nothing, records nothing and fails here.
        QCOMPARE(window->calls, QStringList({slot}));
    }
};

APP_TEST_MAIN(FormTest)
#include "form_test.moc"
