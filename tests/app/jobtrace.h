// What a print job did that its bytes do not show: the boxes it raised, the dialogs it
// ran and whether it ended with WyPort_EndJob, recorded in order for as long as a
// JobTrace lives. Linking this file makes every WyPort_EndJob call of the window pass
// through the recorder on its way to the SDK, which still carries it out.
#ifndef BRINDLE_JOBTRACE_H
#define BRINDLE_JOBTRACE_H

#include <QList>
#include <QStringList>

#include "apptest.h"

class JobTrace : public RecordingDialogHook {
public:
    JobTrace();
    ~JobTrace() override;

    // "Warning: Write failed" for a box (title, then text), "dialog TITLE", "file CAPTION"
    // and "EndJob".
    QStringList events;
    QList<void*> endJobHandles;

    void messageBox(QMessageBox::Icon icon, const QString& title, const QString& text) override;
    QString fileName(FileDialogKind kind, QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter) override;
    int runDialog(QDialog& dialog) override;

    static void recordEndJob(void* handle);
};

// The events of a job that failed and still ended.
inline QStringList failedJob() { return {"Warning: Write failed", "EndJob"}; }

#endif
