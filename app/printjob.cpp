#include "printjob.h"

#include "dialoghook.h"
#include "texthelpers.h"
#include "wyprinter.h"

void endPrintJob(void* printer, bool succeeded) {
    if (!succeeded) showWriteFailedWarning();
    WyPort_EndJob(printer);
}

int printUtf8TextAndFeed(void* printer, const QString& text) {
    const QByteArray wide = toUtf16WithTerminator(text);
    WyPos_EnableCjkMode(printer);
    WyPos_SelectCjkEncoding(printer, WyCjkEncodingUtf8);
    WyPos_PrintTextUtf8W(printer, wideTextOf(wide));
    return WyPos_FeedLines(printer, 3);
}
