/*
 * Applies the build-time lists to the window. buildListsOfThisBuild wraps four configured texts,
 * and the two apply functions match each port-kind row or tab page against them by its tag. Each
 * apply function works in three passes: it first decides for every entry whether its tag occurs in
 * the enabled text, then shows, hides or removes widgets, then marks the defaults in table order.
 * Port-kind rows are only hidden, while disabled tab pages are removed from the tab widget for
 * good.
 */
#include "buildlists.h"

#include <QList>
#include <QRadioButton>
#include <QWidget>

#include "buildlists_config.h"
#include "ui_widget.h"

// The four texts come from macros of the build configuration header and become string literals at
// compile time.
BuildLists buildListsOfThisBuild() {
    return {QStringLiteral(WY_ENABLED_PORT_KINDS_TEXT), QStringLiteral(WY_DEFAULT_PORT_KIND_TEXT),
            QStringLiteral(WY_ENABLED_TABS_TEXT), QStringLiteral(WY_DEFAULT_TAB_TEXT)};
}

namespace {

// One port kind: its tag, the radio button that selects it, and every widget of its row (the radio
// included), all shown or hidden together.
struct PortKindRow {
    const char* tag;
    QRadioButton* radio;
    QList<QWidget*> widgets;
};

// The table is rebuilt from the ui pointers on each call; its order is the order in which defaults
// are checked.
QList<PortKindRow> portKindRows(Ui::Widget& ui) {
    return {
        {"[PRN]", ui.rbDriver, {ui.rbDriver, ui.cbxDriverPort}},
        {"[COM]", ui.rbCom,
         {ui.rbCom, ui.cbxComPort, ui.cbxComBaudrate, ui.cbxComDatabits, ui.cbxComParity, ui.cbxComStopbits}},
        {"[TCP]", ui.rbTcp, {ui.rbTcp, ui.cbxNetPrinterIP, ui.lineEditTcpPort, ui.btnSearchNetPrinter}},
        {"[USB]", ui.rbUsb, {ui.rbUsb, ui.cbxUsbPort}},
        {"[LPT]", ui.rbLpt, {ui.rbLpt, ui.cbxLptPort}},
        {"[FILE]", ui.rbFile, {ui.rbFile, ui.lineEditFileName, ui.btnSelectFile}},
        {"[USBVIDPID]", ui.rbUsbVidPid, {ui.rbUsbVidPid, ui.cbxUsbVidPid}},
        {"[BT2]", ui.rbBt2,
         {ui.rbBt2, ui.cbxBt2Address, ui.btnSearchBT2Printer, ui.rbListenBt2, ui.lineEditListenedBT2Address}},
        {"[BT4]", ui.rbBt4, {ui.rbBt4, ui.chkBt4HighSpeed, ui.cbxBt4Address, ui.btnSearchBT4Printer}},
    };
}

struct TabPage {
    const char* tag;
    QWidget* page;
};

QList<TabPage> tabPages(Ui::Widget& ui) {
    return {
        {"[Normal]", ui.tabContentNormal}, {"[Text]", ui.tabContentText},
        {"[Barcode]", ui.tabContentBarcode}, {"[QRCode]", ui.tabContentQRCode},
        {"[Image]", ui.tabContentImage}, {"[Cmd]", ui.tabContentCmd},
        {"[BarcodeLabel]", ui.tabContentBarcodeLabel},
    };
}

// A case-sensitive substring test, so "[usb]" enables nothing, and an empty list matches no tag
// and disables every entry.
bool hasTag(const QString& list, const char* tag) {
    return list.contains(QLatin1String(tag), Qt::CaseSensitive);
}

}  // namespace

void applyPortKindLists(Ui::Widget& ui, const BuildLists& lists) {
    const QList<PortKindRow> rows = portKindRows(ui);
    // Every decision is made before any widget changes, so all visibility is set from the lists
    // alone.
    QList<bool> enabled;
    for (const PortKindRow& row : rows) enabled.append(hasTag(lists.enabledPortKinds, row.tag));
    for (int i = 0; i < rows.size(); ++i)
        for (QWidget* w : rows[i].widgets) w->setVisible(enabled[i]);
    // A default kind is checked even when its row was hidden as disabled.
    for (const PortKindRow& row : rows)
        if (hasTag(lists.defaultPortKind, row.tag)) row.radio->setChecked(true);
}

void applyTabLists(Ui::Widget& ui, const BuildLists& lists) {
    const QList<TabPage> pages = tabPages(ui);
    QList<bool> enabled;
    for (const TabPage& p : pages) enabled.append(hasTag(lists.enabledTabs, p.tag));
    for (int i = 0; i < pages.size(); ++i) {
        if (enabled[i]) continue;
        // Indices shift after each removal, so the page's current index is looked up instead of
        // using i; -1 means the page is not in the tab widget, and removeTab is skipped.
        const int index = ui.tabWidgetContent->indexOf(pages[i].page);
        if (index >= 0) ui.tabWidgetContent->removeTab(index);
    }
    for (const TabPage& p : pages) {
        if (!hasTag(lists.defaultTab, p.tag)) continue;
        // A default page that was removed as disabled gives -1 and is skipped, leaving the current
        // tab where the removals put it.
        const int index = ui.tabWidgetContent->indexOf(p.page);
        if (index >= 0) ui.tabWidgetContent->setCurrentIndex(index);
    }
}
