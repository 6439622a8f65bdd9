// Every modal box, modal dialog and file dialog of the window goes through these
// functions. By default they show the real thing; a test installs a DialogHook that
// answers instead, so that no test ever waits on a box nobody closes.
#ifndef BRINDLE_DIALOGHOOK_H
#define BRINDLE_DIALOGHOOK_H

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

enum class FileDialogKind { Open, Save };

class DialogHook {
public:
    virtual ~DialogHook();
    // A modal box without parent, one OK button and no default button.
    virtual void messageBox(QMessageBox::Icon icon, const QString& title, const QString& text) = 0;
    // The chosen path, or an empty text for a cancelled dialog.
    virtual QString fileName(FileDialogKind kind, QWidget* parent, const QString& caption,
                             const QString& directory, const QString& filter) = 0;
    // Stands for the modal run of a dialog the caller built; returns what exec() would.
    virtual int runDialog(QDialog& dialog) = 0;
};

// Installs hook (not owned) in place of the real dialogs; null restores them.
void setDialogHook(DialogHook* hook);

void showMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text);
QString askOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);
int runModalDialog(QDialog& dialog);
// The toolkit's integer and item input dialogs, without parent, run through
// runModalDialog; *ok tells whether the user accepted, and a cancelled dialog gives the
// starting value or item.
int askInteger(const QString& title, const QString& label, int value, int minimum, int maximum, int step,
               bool* ok);
QString askItem(const QString& title, const QString& label, const QStringList& items, int current,
                bool editable, bool* ok);

// The one failure box of the print jobs.
void showWriteFailedWarning();

#endif
