#include "portconfiguration.h"

#include <QByteArray>

#include <cstring>

void copyPortText(char* field, int fieldSize, const QString& text) {
    if (fieldSize <= 0) return;
    const QByteArray bytes = text.toLocal8Bit();
    const int n = qMin(bytes.size(), fieldSize - 1);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(n));
    field[n] = '\0';
}
