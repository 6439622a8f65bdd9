#include "receivedbytes.h"

#include <QByteArray>
#include <QDebug>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <chrono>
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
    QByteArray chunk(data, length);
    std::unique_lock<std::mutex> lock(mutex);
    room.wait_for(lock, std::chrono::milliseconds(kPendingReceivedBytesWaitMs),
                  [this] { return released || byteCount <= kPendingReceivedBytesLimit; });
    byteCount += static_cast<std::size_t>(chunk.size());
    chunks.push_back(std::move(chunk));
    if (handOverPending) return false;
    handOverPending = true;
    return true;
}

QList<QByteArray> PendingReceivedBytes::take(int limitBytes, bool* more) {
    QList<QByteArray> taken;
    {
        std::lock_guard<std::mutex> lock(mutex);
        int size = 0;
        while (!chunks.empty() && (taken.isEmpty() || size + chunks.front().size() <= limitBytes)) {
            size += chunks.front().size();
            byteCount -= static_cast<std::size_t>(chunks.front().size());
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

QString receivedText(const QByteArray& bytes, bool hex) {
    if (!hex) {
        // A zero byte ends the text of its chunk.
        int n = bytes.indexOf('\0');
        if (n < 0) n = bytes.size();
        return QString::fromLocal8Bit(bytes.constData(), n);
    }
    const int n = bytes.size();
    std::unique_ptr<char[]> text(new (std::nothrow) char[3 * static_cast<std::size_t>(n) + 1]);
    if (!text) return QString();
    formatHexDump(reinterpret_cast<const unsigned char*>(bytes.constData()), n, text.get());
    return QString::fromUtf8(text.get());
}

void showReceivedChunks(QPlainTextEdit* box, const QList<QByteArray>& chunks, bool hex) {
    QString text;
    bool shown = false;
    for (const QByteArray& chunk : chunks) {
        const QString part = receivedText(chunk, hex);
        if (part.isNull()) continue;  // this chunk is not shown; the others are
        // A CR that ends one chunk and an LF that starts the next make two line ends when
        // each chunk is added on its own; added in one piece the box would make one.
        if (text.endsWith('\r') && part.startsWith('\n')) {
            appendToReceiveBox(box, text);
            text.clear();
        }
        text += part;
        shown = true;
    }
    if (shown) appendToReceiveBox(box, text);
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
