// How the window hands text to the SDK, and how it reads the files a user chooses.
#ifndef BRINDLE_TEXTHELPERS_H
#define BRINDLE_TEXTHELPERS_H

#include <QByteArray>
#include <QString>

// The SDK's wide text: one wchar_t unit per character, in the machine's byte order, then a
// zero unit; an empty array when the buffer cannot be had.
QByteArray toUtf16WithTerminator(const QString& text);
// The wide text inside such an array, or null for an empty array (which holds no
// terminator a wide-text function could stop at).
const wchar_t* wideTextOf(const QByteArray& wide);

// The whole file; empty when it cannot be opened or read, and then *ok (when given) is
// false, which tells an unreadable file from an empty one.
QByteArray readFileBytes(const QString& path, bool* ok = nullptr);
// The whole file as text, decoded by the text stream's default (the local 8-bit code page
// unless the file begins with a Unicode byte-order mark); empty when it cannot be opened
// or read, with *ok as above.
QString readTextFile(const QString& path, bool* ok = nullptr);

#endif
