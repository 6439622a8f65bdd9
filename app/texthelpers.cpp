#include "texthelpers.h"

#include <QFile>
#include <QTextStream>

#include <limits>
#include <new>

namespace {
// Opens the file read-only and reads it with read; an empty result, and *ok false, when
// it cannot be opened, a read fails or the content does not fit in memory.
template <typename Result, typename Read>
Result readWholeFile(const QString& path, bool* ok, Read read) {
    if (ok) *ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Result();
    try {
        Result content = read(file);
        if (file.error() != QFileDevice::NoError) return Result();
        if (ok) *ok = true;
        return content;
    } catch (const std::bad_alloc&) {
        return Result();
    }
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
    return readWholeFile<QByteArray>(path, ok, [](QFile& file) { return file.readAll(); });
}

QString readTextFile(const QString& path, bool* ok) {
    return readWholeFile<QString>(path, ok, [](QFile& file) {
        QTextStream stream(&file);
        return stream.readAll();
    });
}
