#include "jobtrace.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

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
// hands every call on to the SDK's own, which the shared library behind this program
// provides. Without it the jobs would seem to end while the SDK never heard of it: the
// test program stops instead.
extern "C" void WyPort_EndJob(void* handle) {
    using EndJob = void (*)(void*);
    static const EndJob sdkEndJob = [] {
        const auto found = reinterpret_cast<EndJob>(dlsym(RTLD_NEXT, "WyPort_EndJob"));
        if (!found) {
            const char* why = dlerror();
            std::fprintf(stderr, "jobtrace: the SDK's WyPort_EndJob is not found (%s)\n", why ? why : "no reason given");
            std::abort();
        }
        return found;
    }();
    JobTrace::recordEndJob(handle);
    sdkEndJob(handle);
}
