// The records of the function-test catalogue of the "Normal" tab: named tests grouped by
// category. The window keeps the categories; row i of its category list is category i.
#ifndef BRINDLE_FUNCTIONTESTCATALOGUE_H
#define BRINDLE_FUNCTIONTESTCATALOGUE_H

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// A catalogue test: runs synchronously on the GUI thread against the printer handle
// (null when no port is open).
typedef void (*FunctionTestCallback)(void* printer);

struct FunctionTestEntry {
    QString category;
    QString item;
    FunctionTestCallback callback = nullptr;
};

struct FunctionTestCategory {
    QString name;
    QStringList items;
    // Shared by every copy of the category.
    QSharedPointer<QMap<QString, FunctionTestCallback>> callbacks;
};

#endif
