// The "Normal" tab: the function-test catalogue by category.
#include "widget.h"

// TODO: build the catalogue, list its categories and run the clicked tests.
void Widget::loadFunctionTestCategories() {}
void Widget::on_listWidgetFunctionTest_itemClicked(QListWidgetItem*) {}
void Widget::on_listWidgetDetailTest_itemClicked(QListWidgetItem*) {}
