// The receive box of the Cmd tab: every chunk the printer sends, as hex or as text.
#include "widget.h"

#include "receivedbytes.h"
#include "ui_widget.h"

// The mode is read when the chunks are shown, so a switch applies to the chunks after it.
void Widget::showReceived(const QList<ReceivedChunk>& chunks) {
    const bool hex = ui->radioButtonHexRecv->isChecked();
    if (!hex && !ui->radioButtonAsciiRecv->isChecked()) return;
    showReceivedChunks(ui->plainTextEditRecvCmd, chunks, hex, receivedText);
}

void Widget::onBytesReaded(QByteArray bytes) { showReceived({ReceivedChunk{bytes}}); }

void Widget::showPendingReceivedBytes() {
    bool more = false;
    showReceived(pendingReceivedBytes.take(kReceivedBytesPerTurn, &more));
    // The rest waits for the next turn; a click or a close comes in between.
    if (more) emit receivedBytesPending();
}

void Widget::endReceivedText() {
    // Whatever text mode still holds belongs before the hex of the bytes after it.
    const QString rest = receivedText.finish();
    if (!rest.isEmpty()) appendToReceiveBox(ui->plainTextEditRecvCmd, rest);
}

void Widget::endReceivedStream() {
    if (pendingReceivedBytes.endStream()) emit receivedBytesPending();
}
