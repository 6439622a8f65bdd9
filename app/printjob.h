// The steps that every print job of the window shares.
#ifndef BRINDLE_PRINTJOB_H
#define BRINDLE_PRINTJOB_H

#include <QString>

// Ends a job: the write-failed box when the job's deciding call failed, then
// WyPort_EndJob in either case.
void endPrintJob(void* printer, bool succeeded);

// CJK mode on, then encoding (a WyCjkEncoding code) for the texts that follow.
void selectCjkEncoding(void* printer, int encoding);

// Sends text as UTF-8 after selecting CJK mode and the UTF-8 encoding, then feeds three
// lines; only the feed's result comes back (1 written, 0 failed).
int printUtf8TextAndFeed(void* printer, const QString& text);

#endif
