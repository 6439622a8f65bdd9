// The receive box of the Cmd tab: every chunk the printer sends, as hex or as text.
#include "widget.h"

#include <new>

#include "receivedbytes.h"
#include "ui_widget.h"

void Widget::onBytesReaded(QByteArray bytes) {
    QPlainTextEdit* box = ui->plainTextEditRecvCmd;
    if (ui->radioButtonHexRecv->isChecked()) {
        const int n = bytes.size();
        char* text = new (std::nothrow) char[3 * static_cast<std::size_t>(n) + 1];
        if (!text) return;  // this chunk is not shown; later ones are
        formatHexDump(reinterpret_cast<const unsigned char*>(bytes.constData()), n, text);
        box->setPlainText(box->toPlainText() + QString::fromUtf8(text));
        delete[] text;
    } else if (ui->radioButtonAsciiRecv->isChecked()) {
        // A zero byte ends the text of its chunk.
        int n = bytes.indexOf('\0');
        if (n < 0) n = bytes.size();
        box->setPlainText(box->toPlainText() + QString::fromLocal8Bit(bytes.constData(), n));
    }
}
