// The Image tab.
#include "widget.h"

// TODO: choose and print a picture.
void Widget::on_btnSelectImageFile_clicked() {}
void Widget::on_btnPrintImage_clicked() {}
