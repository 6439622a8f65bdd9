#include "receivedbytes.h"

#include <QByteArray>
#include <QDebug>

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
