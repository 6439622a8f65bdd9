// The receive box of the Cmd tab: every chunk the printer sends, as hex or as text.
#include "widget.h"

#include "receivedbytes.h"
#include "ui_widget.h"

namespace {
// The mode is read when the chunks are shown, so a switch applies to the chunks after it.
void showInMode(Ui::Widget& ui, const QList<QByteArray>& chunks) {
    const bool hex = ui.radioButtonHexRecv->isChecked();
    if (!hex && !ui.radioButtonAsciiRecv->isChecked()) return;
    showReceivedChunks(ui.plainTextEditRecvCmd, chunks, hex);
}
}  // namespace

void Widget::onBytesReaded(QByteArray bytes) { showInMode(*ui, {bytes}); }

void Widget::showPendingReceivedBytes() {
    bool more = false;
    showInMode(*ui, pendingReceivedBytes.take(kReceivedBytesPerTurn, &more));
    // The rest waits for the next turn; a click or a close comes in between.
    if (more) emit receivedBytesPending();
}
