#include "receivedbytes.h"

#include <QByteArray>
#include <QDebug>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <memory>
#include <new>

#include "widget.h"

void portReadCallback(const char* data, int length, void* user) {
    if (!user) return;
    // The copy is complete before returning: the SDK reuses its buffer at once.
    emit static_cast<Widget*>(user)->signalForBytesReadedEvent(QByteArray(data, length));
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

void appendToReceiveBox(QPlainTextEdit* box, const QString& text) {
    // Setting the whole text would lay out everything shown so far again for every chunk.
    // A cursor of its own leaves the user's cursor and selection where they are.
    if (box->isUndoRedoEnabled()) box->setUndoRedoEnabled(false);
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    QScrollBar* bar = box->verticalScrollBar();
    bar->setValue(bar->maximum());
}
