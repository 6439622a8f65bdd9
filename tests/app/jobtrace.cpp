#include "jobtrace.h"

#include <dlfcn.h>

#include <QDialog>

#include "wyprinter.h"

namespace {
JobTrace* activeTrace = nullptr;
}

JobTrace::JobTrace() { activeTrace = this; }
JobTrace::~JobTrace() { activeTrace = nullptr; }

void JobTrace::messageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    events << title + ": " + text;
    RecordingDialogHook::messageBox(icon, title, text);
}

QString JobTrace::fileName(FileDialogKind kind, QWidget* parent, const QString& caption, const QString& directory,
                           const QString& filter) {
    events << "file " + caption;
    return RecordingDialogHook::fileName(kind, parent, caption, directory, filter);
}

int JobTrace::runDialog(QDialog& dialog) {
    events << "dialog " + dialog.windowTitle();
    return RecordingDialogHook::runDialog(dialog);
}

void JobTrace::recordEndJob(void* handle) {
    if (!activeTrace) return;
    activeTrace->events << "EndJob";
    activeTrace->endJobHandles << handle;
}

// Takes the place of the SDK's function for the window's code linked into this test and
// hands every call on to the SDK's own.
extern "C" void WyPort_EndJob(void* handle) {
    using EndJob = void (*)(void*);
    static const EndJob sdkEndJob = reinterpret_cast<EndJob>(dlsym(RTLD_NEXT, "WyPort_EndJob"));
    JobTrace::recordEndJob(handle);
    if (sdkEndJob) sdkEndJob(handle);
}
