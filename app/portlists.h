// Helpers of the window's port and address lists.
#ifndef BRINDLE_PORTLISTS_H
#define BRINDLE_PORTLISTS_H

#include <QString>
#include <QStringList>

#include <cstddef>

class QComboBox;

// Reads a port enumeration's output: consecutive NUL-terminated wide names ended by an
// empty name. Never reads beyond units characters; a name that the buffer's end cuts
// short (no terminator inside the buffer) is dropped.
QStringList parseWideNameList(const wchar_t* buffer, std::size_t units);

// Appends text unless it is blank after trimming or an item with exactly that text
// (case-sensitive, untrimmed) is already there.
void addUniqueComboItem(QComboBox* combo, const QString& text);

#endif
