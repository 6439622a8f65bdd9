// The BarcodeLabel tab.
#include "widget.h"

// TODO: the Code 128 label text job.
void Widget::on_btnBarcodeLabelTabPrintBarcode_clicked() {}
