// The Text, Barcode, QRCode and Cmd tabs, the file port's "Select" button and the port
// soak loop.
#include "widget.h"

// TODO: the print and send jobs.
void Widget::on_btnSelectFile_clicked() {}
void Widget::on_btnTestPort_clicked() {}
void Widget::on_btnPrintText_clicked() {}
void Widget::on_cbxBarcodeType_currentIndexChanged(int) {}
void Widget::on_btnPrintBarcode_clicked() {}
void Widget::on_btnPrintQRCode_clicked() {}
void Widget::on_btnSendCmd_clicked() {}
