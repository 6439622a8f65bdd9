// The receive box of the Cmd tab: every chunk the printer sends, as hex or as text.
#include "widget.h"

#include "receivedbytes.h"
#include "ui_widget.h"

void Widget::onBytesReaded(QByteArray bytes) {
    // The mode is read for every chunk, so a switch applies to the chunks after it.
    const bool hex = ui->radioButtonHexRecv->isChecked();
    if (!hex && !ui->radioButtonAsciiRecv->isChecked()) return;
    const QString text = receivedText(bytes, hex);
    if (text.isNull()) return;  // this chunk is not shown; later ones are
    appendToReceiveBox(ui->plainTextEditRecvCmd, text);
}
