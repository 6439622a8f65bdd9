/*
 * Routes every box and dialog through one module-level hook pointer: while a hook is set it
 * answers, otherwise the real Qt dialog runs. askInteger and askItem build their QInputDialog here
 * and run it through runModalDialog, so an installed hook receives those dialogs and may set their
 * values before answering.
 */
#include "dialoghook.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

namespace {
// Not owned; set only by setDialogHook and null until then.
DialogHook* installedHook = nullptr;
}

DialogHook::~DialogHook() = default;

void setDialogHook(DialogHook* hook) { installedHook = hook; }

void showMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    if (installedHook) {
        installedHook->messageBox(icon, title, text);
        return;
    }
    // Built without a parent, so the box is not tied to any window.
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.exec();
}

QString askOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter) {
    if (installedHook) return installedHook->fileName(FileDialogKind::Open, parent, caption, directory, filter);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter) {
    if (installedHook) return installedHook->fileName(FileDialogKind::Save, parent, caption, directory, filter);
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

int runModalDialog(QDialog& dialog) {
    if (installedHook) return installedHook->runDialog(dialog);
    return dialog.exec();
}

int askInteger(const QString& title, const QString& label, int value, int minimum, int maximum, int step,
               bool* ok) {
    QInputDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setIntRange(minimum, maximum);
    dialog.setIntValue(value);
    dialog.setIntStep(step);
    // The dialog's value is read only on Accepted, so a hook that accepts controls the result
    // through the value it leaves in the dialog.
    const bool accepted = runModalDialog(dialog) == QDialog::Accepted;
    if (ok) *ok = accepted;
    return accepted ? dialog.intValue() : value;
}

QString askItem(const QString& title, const QString& label, const QStringList& items, int current,
                bool editable, bool* ok) {
    // value() gives an empty text for an index out of range, for example current 5 with three
    // items.
    const QString start = items.value(current);
    QInputDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setTextValue(start);
    dialog.setComboBoxEditable(editable);
    const bool accepted = runModalDialog(dialog) == QDialog::Accepted;
    if (ok) *ok = accepted;
    // A cancelled dialog returns the starting item, not whatever was typed in an editable box.
    return accepted ? dialog.textValue() : start;
}

void showWriteFailedWarning() {
    showMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Write failed"));
}
