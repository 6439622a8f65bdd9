/*
 * Holds the steps shared by the window's print jobs: ending a job with a warning on failure,
 * selecting a CJK encoding and sending UTF-8 text.
 */
#include "printjob.h"

#include "dialoghook.h"
#include "texthelpers.h"
#include "wyprinter.h"

void endPrintJob(void* printer, bool succeeded) {
    if (!succeeded) showWriteFailedWarning();
    WyPort_EndJob(printer);
}

void selectCjkEncoding(void* printer, int encoding) {
    WyPos_EnableCjkMode(printer);
    WyPos_SelectCjkEncoding(printer, encoding);
}

int printUtf8TextAndFeed(void* printer, const QString& text) {
    const QByteArray wide = toUtf16WithTerminator(text);
    selectCjkEncoding(printer, WyCjkEncodingUtf8);
    WyPos_PrintTextUtf8W(printer, wideTextOf(wide));
    return WyPos_FeedLines(printer, 3);
}
