/*
 * Splits an enumeration buffer into names and adds combo items, leaving out blanks and repeats.
 */
#include "portlists.h"

#include <QComboBox>

QStringList parseWideNameList(const wchar_t* buffer, std::size_t units) {
    QStringList names;
    std::size_t pos = 0;
    while (pos < units && buffer[pos] != L'\0') {
        std::size_t end = pos;
        while (end < units && buffer[end] != L'\0') ++end;
        // A name with no terminator before units ends the parse, and that name is dropped.
        if (end == units) break;
        names.append(QString::fromWCharArray(buffer + pos, static_cast<int>(end - pos)));
        pos = end + 1;
    }
    return names;
}

void addUniqueComboItem(QComboBox* combo, const QString& text) {
    if (text.trimmed().isEmpty()) return;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text) return;
    combo->addItem(text);
}
