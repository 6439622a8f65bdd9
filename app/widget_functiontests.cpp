// The "Normal" tab: the function-test catalogue by category.
#include "widget.h"

#include <QListWidgetItem>

#include "ui_widget.h"

void Widget::loadFunctionTestCategories() {
    functionTestCategories = groupFunctionTestEntries(buildFunctionTestEntries());
    for (const FunctionTestCategory& category : functionTestCategories)
        ui->listWidgetFunctionTest->addItem(category.name);
}

void Widget::on_listWidgetFunctionTest_itemClicked(QListWidgetItem* item) {
    ui->listWidgetDetailTest->clear();
    const int row = ui->listWidgetFunctionTest->row(item);
    if (row < 0 || row >= functionTestCategories.size()) return;
    const FunctionTestCategory& category = functionTestCategories.at(row);
    if (category.items.size() == 1) {
        // A category of one item has nothing to choose from: it runs at once.
        const FunctionTestCallback test = category.callbacks->value(category.items.first());
        if (test) test(printer);
        return;
    }
    ui->listWidgetDetailTest->addItems(category.items);
}

void Widget::on_listWidgetDetailTest_itemClicked(QListWidgetItem* item) {
    const int row = ui->listWidgetFunctionTest->currentRow();
    if (row < 0 || row >= functionTestCategories.size() || !item) return;
    // Found in the category that is current now: after the current row was moved without
    // a click, an item still listed for the earlier category may find nothing.
    const FunctionTestCallback test = functionTestCategories.at(row).callbacks->value(item->text());
    if (test) test(printer);
}
