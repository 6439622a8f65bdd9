// The bare input dialog: which of its ends counts as OK, and how it looks untouched.
#include <QtTest>
#include <QtWidgets>

#include <functional>

#include "apptest.h"
#include "ekinputdialog.h"

// Checks EkInputDialog by running it modally and ending it from inside its own event loop, then
// reading the exec result, the okPressed flag and whether the dialog is hidden. Clicking OK,
// clicking CANCEL, the close box and Escape all return Rejected, and only OK sets okPressed. A
// last case pins the untouched window's size, title, buttons and lack of layout. The metatype
// declaration lets a data row carry the ending action as a column.
Q_DECLARE_METATYPE(std::function<void(EkInputDialog&)>)

class InputDialogTest : public QObject {
    Q_OBJECT

    // Runs the dialog modally and ends it from inside the run as end says.
    static int runAndEnd(EkInputDialog& dialog, const std::function<void(EkInputDialog&)>& end) {
        // The zero-delay timer fires only once exec has started its loop, so end acts on a shown
        // dialog; called before exec, exec would then block with nothing to end it.
        QTimer::singleShot(0, &dialog, [&] { end(dialog); });
        return dialog.exec();
    }

private slots:
    void okIsRecordedThoughTheRunIsRejected() {
        EkInputDialog dialog;
        QVERIFY(!dialog.okPressed);
        const int result = runAndEnd(dialog, [](EkInputDialog& d) { QTest::mouseClick(d.btnOk, Qt::LeftButton); });
        // OK ends the run as Rejected, so callers must read okPressed rather than the exec result.
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(dialog.okPressed);
        QVERIFY(dialog.isHidden());
    }

    void everyOtherEndLeavesOkUnpressed_data() {
        QTest::addColumn<std::function<void(EkInputDialog&)>>("end");
        QTest::newRow("CANCEL") << std::function<void(EkInputDialog&)>(
                                       [](EkInputDialog& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); });
        QTest::newRow("close box") << std::function<void(EkInputDialog&)>([](EkInputDialog& d) { d.close(); });
        QTest::newRow("Escape") << std::function<void(EkInputDialog&)>(
                                       [](EkInputDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    }

    void everyOtherEndLeavesOkUnpressed() {
        QFETCH(std::function<void(EkInputDialog&)>, end);
        EkInputDialog dialog;
        // Each ending action from the data rows must also give Rejected.
        QCOMPARE(runAndEnd(dialog, end), int(QDialog::Rejected));
        QVERIFY(!dialog.okPressed);
        QVERIFY(dialog.isHidden());
    }

    void untouchedForm() {
        EkInputDialog dialog;
        QCOMPARE(dialog.objectName(), QString("EkInputDialog"));
        // With no layout, the buttons keep fixed positions in the 400 by 300 window: OK spans x 70
        // to 170 and CANCEL spans x 220 to 320, both at y 250.
        QCOMPARE(dialog.size(), QSize(400, 300));
        QCOMPARE(dialog.windowTitle(), QString("Dialog"));
        QVERIFY(dialog.parentWidget() == nullptr);
        QCOMPARE(dialog.btnOk->objectName(), QString("btnOk"));
        QCOMPARE(dialog.btnOk->geometry(), QRect(70, 250, 100, 30));
        QCOMPARE(dialog.btnOk->text(), QString("OK"));
        QCOMPARE(dialog.btnCancel->objectName(), QString("btnCancel"));
        QCOMPARE(dialog.btnCancel->geometry(), QRect(220, 250, 100, 30));
        QCOMPARE(dialog.btnCancel->text(), QString("CANCEL"));
        QVERIFY(dialog.btnOk->parentWidget() == &dialog);
        QVERIFY(dialog.btnCancel->parentWidget() == &dialog);
        QVERIFY(dialog.layout() == nullptr);
    }
};

APP_TEST_MAIN(InputDialogTest)
#include "inputdialog_test.moc"
