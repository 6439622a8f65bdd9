// What the printer sends back: the SDK callbacks that hand received bytes and a closed
// port to the window, and the hexadecimal form of the receive box.
#ifndef BRINDLE_RECEIVEDBYTES_H
#define BRINDLE_RECEIVEDBYTES_H

#include <QByteArray>
#include <QString>

class QPlainTextEdit;

// Both run on SDK threads (reader or closing thread) or, for a close, on the thread that
// closes the handle; user is the Widget. They only emit its signals.
void portReadCallback(const char* data, int length, void* user);
void portClosedCallback(void* user);

// Writes each byte as two upper-case hex digits followed by a blank, or by a line feed
// after every 16th byte and after the last one, then a zero byte. out must hold
// 3 * length + 1 bytes; returns 3 * length + 1.
int formatHexDump(const unsigned char* data, int length, char* out);

// What one chunk adds to the receive box: its hex dump, or its bytes up to the first zero
// byte decoded from the local 8-bit code page. A null text when the hex dump's memory
// cannot be had (the chunk is then not shown).
QString receivedText(const QByteArray& bytes, bool hex);

// Adds text at the end of the box, leaving what it holds untouched, with no edit history,
// and scrolls the view to the newest text. The cost does not grow with what the box holds.
void appendToReceiveBox(QPlainTextEdit* box, const QString& text);

#endif
