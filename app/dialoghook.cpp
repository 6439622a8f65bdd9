#include "dialoghook.h"

#include <QDialog>
#include <QFileDialog>

namespace {
DialogHook* installedHook = nullptr;
}

DialogHook::~DialogHook() = default;

void setDialogHook(DialogHook* hook) { installedHook = hook; }

void showMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    if (installedHook) {
        installedHook->messageBox(icon, title, text);
        return;
    }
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

void showWriteFailedWarning() {
    showMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Write failed"));
}
