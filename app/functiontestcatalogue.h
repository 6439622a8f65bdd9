// The function-test catalogue of the "Normal" tab: named tests grouped by category. The
// window keeps the categories; row i of its category list is category i.
#ifndef BRINDLE_FUNCTIONTESTCATALOGUE_H
#define BRINDLE_FUNCTIONTESTCATALOGUE_H

#include <QList>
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

// Every row of the catalogue, in the order the lists show them.
QList<FunctionTestEntry> buildFunctionTestEntries();
// Categories in the order of their first row, items in catalogue order within each.
QList<FunctionTestCategory> groupFunctionTestEntries(const QList<FunctionTestEntry>& entries);
// Index of the first category named exactly name (case-sensitive), or -1.
int findFunctionTestCategory(const QList<FunctionTestCategory>& categories, const QString& name);

#endif
