// What the printer sends back: the SDK callbacks that hand received bytes and a closed
// port to the window, and the hexadecimal and text forms of the receive box.
#ifndef BRINDLE_RECEIVEDBYTES_H
#define BRINDLE_RECEIVEDBYTES_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextCodec>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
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

// One read of the port, or the end of the port's stream of bytes (the port closed): the
// text decoded from the stream then shows what it still holds.
struct ReceivedChunk {
    QByteArray bytes;
    bool endsStream = false;
};

// Chunks received on the port's reader thread, on their way to the window. The window
// takes what has come in one go: there is at most one hand-over pending at a time,
// however many chunks arrive before the window takes them.
class PendingReceivedBytes {
public:
    // Reader thread. Adds the chunk, after waiting while more than the limit waits (until
    // the window takes bytes, lets the reader go, or the wait's time is up). True when the
    // window has to be handed the bytes: no hand-over was pending.
    bool add(const char* data, int length);
    // The window, once the port has closed: marks the end of its bytes, after all that
    // came before. True as for add.
    bool endStream();
    // The window. Takes the chunks that wait, oldest first, whole, about limitBytes of
    // them (at least one). more tells whether chunks remain: the hand-over then stays
    // pending and the caller hands the rest over itself; otherwise the next add starts one.
    QList<ReceivedChunk> take(int limitBytes, bool* more);
    // The window, before it closes the port: a close waits for a reader inside the read
    // callback, so no add may wait for the window from now on, and one waiting returns.
    void release();
    // The window, for a newly opened port: a full buffer makes add wait again.
    void hold();
    std::size_t bytes() const;

private:
    // Under the lock: queues the chunk and tells whether a hand-over must start.
    bool push(ReceivedChunk chunk);

    mutable std::mutex mutex;
    std::condition_variable room;
    std::deque<ReceivedChunk> chunks;
    std::size_t byteCount = 0;
    bool handOverPending = false;
    bool released = false;
};

// Text mode's reading of what a port receives: its bytes are one stream in the local 8-bit
// code page, however the reads cut it (a serial read often holds a byte or two). A
// character cut by a read waits for the rest of its bytes; a CR that ends one read and an
// LF that starts the next are one line end, as within one read; a zero byte shows
// nothing. Bytes that are no character give the replacement characters they give in one
// read. Line ends come out as LF alone, so that texts put together keep their line ends.
class ReceivedTextDecoder {
public:
    explicit ReceivedTextDecoder(QTextCodec* codec = QTextCodec::codecForLocale());
    ~ReceivedTextDecoder();
    ReceivedTextDecoder(const ReceivedTextDecoder&) = delete;
    ReceivedTextDecoder& operator=(const ReceivedTextDecoder&) = delete;

    // The text that bytes add to the stream's text so far.
    QString decode(const QByteArray& bytes);
    // The stream ends: the text of what it still holds (a replacement character for each
    // byte of a character that never completed, as the stream's last bytes give it), and
    // the next bytes begin a new stream.
    QString finish();

private:
    QString decodeUtf8(const QByteArray& data);
    QString shown(QString text);

    QTextCodec* const codec;
    const bool utf8;
    std::unique_ptr<QTextCodec::ConverterState> state;
    QByteArray held;  // UTF-8: the start of a character the next bytes may complete
    bool started = false;
    bool afterCr = false;
};

// Writes each byte as two upper-case hex digits followed by a blank, or by a line feed
// after every 16th byte and after the last one, then a zero byte. out must hold
// 3 * length + 1 bytes; returns 3 * length + 1.
int formatHexDump(const unsigned char* data, int length, char* out);

// What one chunk adds to the receive box in hex: its hex dump. A null text when its memory
// cannot be had (the chunk is then not shown).
QString hexDumpText(const QByteArray& bytes);

// Adds what the chunks add to the box, in order: in hex each chunk's dump, in text what
// they add to the text of the stream that text decodes. A chunk that ends the stream adds
// what text still holds, in either mode.
void showReceivedChunks(QPlainTextEdit* box, const QList<ReceivedChunk>& chunks, bool hex, ReceivedTextDecoder& text);

// Adds text at the end of the box, leaving what it holds untouched, with no edit history,
// and scrolls the view to the newest text. A line that would grow past
// kReceiveBoxLineLength characters goes on in a new line (a surrogate pair is kept whole).
// The cost does not grow with what the box holds.
void appendToReceiveBox(QPlainTextEdit* box, const QString& text);

#endif
