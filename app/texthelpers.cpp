#include "texthelpers.h"

#include <QFile>
#include <QTextStream>

#include <limits>
#include <new>

namespace {
void setOk(bool* ok, bool value) {
    if (ok) *ok = value;
}
}  // namespace

QByteArray toUtf16WithTerminator(const QString& text) {
    // A QByteArray holds at most INT_MAX bytes; the unit count must leave room for them.
    const int unitBytes = static_cast<int>(sizeof(wchar_t));
    if (text.size() >= std::numeric_limits<int>::max() / unitBytes) return QByteArray();
    try {
        // A surrogate pair becomes one unit, so the text may need fewer units than its length.
        QByteArray wide((text.size() + 1) * unitBytes, '\0');
        wchar_t* units = reinterpret_cast<wchar_t*>(wide.data());
        const int n = text.toWCharArray(units);
        units[n] = L'\0';
        wide.truncate((n + 1) * unitBytes);
        return wide;
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
}

const wchar_t* wideTextOf(const QByteArray& wide) {
    if (wide.size() < static_cast<int>(sizeof(wchar_t))) return nullptr;
    return reinterpret_cast<const wchar_t*>(wide.constData());
}

QByteArray readFileBytes(const QString& path, bool* ok) {
    setOk(ok, false);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    try {
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) return QByteArray();
        setOk(ok, true);
        return bytes;
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
}

QString readTextFile(const QString& path, bool* ok) {
    setOk(ok, false);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    try {
        QTextStream stream(&file);
        QString text = stream.readAll();
        if (file.error() != QFileDevice::NoError) return QString();
        setOk(ok, true);
        return text;
    } catch (const std::bad_alloc&) {
        return QString();
    }
}
