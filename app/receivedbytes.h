// What the printer sends back: the SDK callbacks that hand received bytes and a closed
// port to the window, and the hexadecimal form of the receive box.
#ifndef BRINDLE_RECEIVEDBYTES_H
#define BRINDLE_RECEIVEDBYTES_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

class QPlainTextEdit;

// Both run on SDK threads (reader or closing thread) or, for a close, on the thread that
// closes the handle; user is the Widget. The read callback hands the chunk to the window's
// pending bytes, the closed callback emits the window's signal.
void portReadCallback(const char* data, int length, void* user);
void portClosedCallback(void* user);

// More than this many received bytes waiting for the window make the reader wait: a
// printer that sends faster than the window shows is slowed down (over TCP it waits for
// its socket), instead of the window's memory growing without end.
constexpr std::size_t kPendingReceivedBytesLimit = 4u << 20;
// The longest a reader waits for room at a time. The window lets it go before it closes
// the port, so this only bounds a wait nobody ends.
constexpr int kPendingReceivedBytesWaitMs = 5000;
// About this many bytes are shown in one turn of the event loop; the rest is shown in the
// turns after, so that clicks and painting come in between.
constexpr int kReceivedBytesPerTurn = 32 * 1024;
// No line of the receive box holds more characters: the box lays its last line out again
// for every hand-over, and the toolkit's word wrap costs far more than linearly on a line
// it cannot break at a word. A printer that sends text without line ends is shown in
// lines of this length; a reply of up to this length stays on one line.
constexpr int kReceiveBoxLineLength = 4096;

// Chunks received on the port's reader thread, on their way to the window. The window
// takes what has come in one go: there is at most one hand-over pending at a time,
// however many chunks arrive before the window takes them.
class PendingReceivedBytes {
public:
    // Reader thread. Adds the chunk, after waiting while more than the limit waits (until
    // the window takes bytes, lets the reader go, or the wait's time is up). True when the
    // window has to be handed the bytes: no hand-over was pending.
    bool add(const char* data, int length);
    // The window. Takes the chunks that wait, oldest first, whole, about limitBytes of
    // them (at least one). more tells whether chunks remain: the hand-over then stays
    // pending and the caller hands the rest over itself; otherwise the next add starts one.
    QList<QByteArray> take(int limitBytes, bool* more);
    // The window, before it closes the port: a close waits for a reader inside the read
    // callback, so no add may wait for the window from now on, and one waiting returns.
    void release();
    // The window, for a newly opened port: a full buffer makes add wait again.
    void hold();
    std::size_t bytes() const;

private:
    mutable std::mutex mutex;
    std::condition_variable room;
    std::deque<QByteArray> chunks;
    std::size_t byteCount = 0;
    bool handOverPending = false;
    bool released = false;
};

// Writes each byte as two upper-case hex digits followed by a blank, or by a line feed
// after every 16th byte and after the last one, then a zero byte. out must hold
// 3 * length + 1 bytes; returns 3 * length + 1.
int formatHexDump(const unsigned char* data, int length, char* out);

// What one chunk adds to the receive box: its hex dump, or its bytes up to the first zero
// byte decoded from the local 8-bit code page. A null text when the hex dump's memory
// cannot be had (the chunk is then not shown).
QString receivedText(const QByteArray& bytes, bool hex);

// Adds what the chunks add to the box, each formatted on its own, in order, as if each
// were added by itself.
void showReceivedChunks(QPlainTextEdit* box, const QList<QByteArray>& chunks, bool hex);

// Adds text at the end of the box, leaving what it holds untouched, with no edit history,
// and scrolls the view to the newest text. A line that would grow past
// kReceiveBoxLineLength characters goes on in a new line (a surrogate pair is kept whole).
// The cost does not grow with what the box holds.
void appendToReceiveBox(QPlainTextEdit* box, const QString& text);

#endif
