#include "receivedbytes.h"

#include <QByteArray>
#include <QDebug>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <chrono>
#include <cstring>
#include <memory>
#include <new>

#include "widget.h"

void portReadCallback(const char* data, int length, void* user) {
    if (!user) return;
    Widget* window = static_cast<Widget*>(user);
    // The copy is complete before returning: the SDK reuses its buffer at once.
    if (window->pendingReceivedBytes.add(data, length)) emit window->receivedBytesPending();
}

bool PendingReceivedBytes::add(const char* data, int length) {
    ReceivedChunk chunk{QByteArray(data, length)};
    std::unique_lock<std::mutex> lock(mutex);
    room.wait_for(lock, std::chrono::milliseconds(kPendingReceivedBytesWaitMs),
                  [this] { return released || byteCount <= kPendingReceivedBytesLimit; });
    return push(std::move(chunk));
}

bool PendingReceivedBytes::endStream() {
    ReceivedChunk end;
    end.endsStream = true;
    std::lock_guard<std::mutex> lock(mutex);
    return push(std::move(end));
}

bool PendingReceivedBytes::push(ReceivedChunk chunk) {
    byteCount += static_cast<std::size_t>(chunk.bytes.size());
    chunks.push_back(std::move(chunk));
    if (handOverPending) return false;
    handOverPending = true;
    return true;
}

QList<ReceivedChunk> PendingReceivedBytes::take(int limitBytes, bool* more) {
    QList<ReceivedChunk> taken;
    {
        std::lock_guard<std::mutex> lock(mutex);
        int size = 0;
        while (!chunks.empty() && (taken.isEmpty() || size + chunks.front().bytes.size() <= limitBytes)) {
            size += chunks.front().bytes.size();
            byteCount -= static_cast<std::size_t>(chunks.front().bytes.size());
            taken.append(std::move(chunks.front()));
            chunks.pop_front();
        }
        *more = !chunks.empty();
        handOverPending = *more;
    }
    room.notify_all();
    return taken;
}

void PendingReceivedBytes::release() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    room.notify_all();
}

void PendingReceivedBytes::hold() {
    std::lock_guard<std::mutex> lock(mutex);
    released = false;
}

std::size_t PendingReceivedBytes::bytes() const {
    std::lock_guard<std::mutex> lock(mutex);
    return byteCount;
}

void portClosedCallback(void* user) {
    qDebug() << "onPortClosed";
    if (!user) return;
    emit static_cast<Widget*>(user)->onPortClosedSignal();
}

int formatHexDump(const unsigned char* data, int length, char* out) {
    static const char digits[] = "0123456789ABCDEF";
    char* p = out;
    for (int i = 0; i < length; ++i) {
        *p++ = digits[data[i] >> 4];
        *p++ = digits[data[i] & 0x0F];
        *p++ = (i % 16 == 15 || i == length - 1) ? '\n' : ' ';
    }
    *p = '\0';
    return 3 * length + 1;
}

QString hexDumpText(const QByteArray& bytes) {
    const int n = bytes.size();
    std::unique_ptr<char[]> text(new (std::nothrow) char[3 * static_cast<std::size_t>(n) + 1]);
    if (!text) return QString();
    formatHexDump(reinterpret_cast<const unsigned char*>(bytes.constData()), n, text.get());
    return QString::fromUtf8(text.get());
}

namespace {

// UTF-8's lead bytes and the length of the character each begins: C2 to DF two bytes, E0
// to EF three, F0 to F4 four. Any other byte is a character, or no character, on its own.
int utf8Length(uchar lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// How many bytes at the end of data begin a character that the next bytes may complete:
// a lead byte followed by fewer continuation bytes than it announces. They start where a
// decoder of the whole stream starts a character too, since a lead byte ends whatever
// came before it.
int incompleteUtf8Tail(const QByteArray& data) {
    for (int back = 1; back <= 3 && back <= data.size(); ++back) {
        const uchar c = static_cast<uchar>(data.at(data.size() - back));
        if ((c & 0xC0) == 0x80) continue;
        return utf8Length(c) > back ? back : 0;
    }
    return 0;
}

const char kUtf8Bom[] = "\xEF\xBB\xBF";

}  // namespace

ReceivedTextDecoder::ReceivedTextDecoder(QTextCodec* codec)
    : codec(codec), utf8(codec->mibEnum() == 106), state(new QTextCodec::ConverterState) {}

ReceivedTextDecoder::~ReceivedTextDecoder() = default;

QString ReceivedTextDecoder::decode(const QByteArray& bytes) {
    // The code page's own decoder keeps a character cut by a read. Its UTF-8 decoder gives
    // fewer replacement characters for bytes that are no character when they are cut, so
    // UTF-8 is decoded in pieces that end where a character ends instead.
    if (!utf8) return shown(codec->toUnicode(bytes.constData(), bytes.size(), state.get()));
    const QByteArray data = held.isEmpty() ? bytes : held + bytes;
    const int tail = incompleteUtf8Tail(data);
    held = data.right(tail);
    return shown(decodeUtf8(data.left(data.size() - tail)));
}

QString ReceivedTextDecoder::decodeUtf8(const QByteArray& data) {
    if (data.isEmpty()) return QString();
    // Each piece is decoded as a whole; that would drop a byte order mark at the start of
    // every piece, where a decoder of the whole stream drops only the stream's first.
    QString text;
    int at = 0;
    if (started) {
        for (; data.size() - at >= 3 && std::memcmp(data.constData() + at, kUtf8Bom, 3) == 0; at += 3)
            text += QChar(QChar::ByteOrderMark);
    }
    started = true;
    return text + codec->toUnicode(data.constData() + at, data.size() - at);
}

QString ReceivedTextDecoder::finish() {
    QString text;
    if (utf8) {
        text = decodeUtf8(held);
    } else {
        // No character of a code page a locale uses goes on past a line feed: what the
        // decoder still holds comes out as no character.
        text = codec->toUnicode("\n", 1, state.get());
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    }
    text = shown(text);
    held.clear();
    state.reset(new QTextCodec::ConverterState);
    started = false;
    afterCr = false;
    return text;
}

QString ReceivedTextDecoder::shown(QString text) {
    text.remove(QChar(QChar::Null));
    if (afterCr && text.startsWith(QLatin1Char('\n'))) {
        text.remove(0, 1);
        afterCr = false;
    }
    if (text.isEmpty()) return text;
    afterCr = text.endsWith(QLatin1Char('\r'));
    // The box makes one line end of CR LF only within one insertion, and texts put
    // together could pair a CR with an LF that is a line end of its own: LF alone.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void showReceivedChunks(QPlainTextEdit* box, const QList<ReceivedChunk>& chunks, bool hex, ReceivedTextDecoder& text) {
    QString shown;
    for (const ReceivedChunk& chunk : chunks) {
        if (chunk.endsStream)
            shown += text.finish();
        else if (!hex)
            shown += text.decode(chunk.bytes);
        else
            shown += hexDumpText(chunk.bytes);  // null, and nothing shown, without memory
    }
    if (!shown.isEmpty()) appendToReceiveBox(box, shown);
}

namespace {

// The characters of which QTextCursor::insertText makes a new block (CR LF makes one).
bool endsBlock(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

// text with a line feed wherever its line would grow past kReceiveBoxLineLength, counting
// from the lineLength characters that the line it goes on already holds.
QString withLinesBounded(const QString& text, int lineLength) {
    QString bounded;
    int copied = 0;
    int length = lineLength;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (endsBlock(c)) {
            length = 0;
            continue;
        }
        const int width = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        if (length + width > kReceiveBoxLineLength) {
            bounded.append(text.midRef(copied, i - copied)).append(QLatin1Char('\n'));
            copied = i;
            length = 0;
        }
        length += width;
        i += width - 1;
    }
    if (bounded.isEmpty()) return text;  // nothing broken
    return bounded.append(text.midRef(copied));
}

}  // namespace

void appendToReceiveBox(QPlainTextEdit* box, const QString& text) {
    // Setting the whole text would lay out everything shown so far again for every chunk.
    // A cursor of its own leaves the user's cursor and selection where they are.
    if (box->isUndoRedoEnabled()) box->setUndoRedoEnabled(false);
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    end.insertText(withLinesBounded(text, end.block().length() - 1));
    QScrollBar* bar = box->verticalScrollBar();
    bar->setValue(bar->maximum());
}
