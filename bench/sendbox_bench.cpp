// Cost of a paste into the Cmd tab's send box until it shows: the text through the
// clipboard into the box of the window's form, laid out and painted. A hex string of
// 100 kB and 1 MB as one line without blanks (what a technician copies from elsewhere),
// and the same sizes as ordinary command lines. Runs without a display (offscreen platform
// unless one is set).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextLayout>
#include <QWidget>

#include "ui_widget.h"

namespace {

QString PastedText(int size, bool unbroken) {
    static const char digits[] = "0123456789ABCDEF";
    // Ordinary lines: "1B 40 1D 56 00 ..." with a line end after every 16th byte.
    QString text;
    text.reserve(size);
    for (int i = 0; text.size() < size; ++i) {
        text += QLatin1Char(digits[(i * 7) % 16]);
        text += QLatin1Char(digits[(i * 5 + 3) % 16]);
        if (!unbroken) text += QLatin1Char(i % 16 == 15 ? '\n' : ' ');
    }
    text.truncate(size);
    return text;
}

// args: characters pasted, one unbroken line (1) or ordinary lines (0)
void BM_SendBoxPaste(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const bool unbroken = state.range(1) != 0;
    QWidget window;
    Ui::Widget ui;
    ui.setupUi(&window);
    ui.tabWidgetContent->setCurrentWidget(ui.tabContentCmd);
    window.show();
    QPlainTextEdit* box = ui.plainTextEditSendCmd;
    box->setFocus();
    QApplication::clipboard()->setText(PastedText(size, unbroken));
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        box->clear();
        QApplication::processEvents();
        state.ResumeTiming();
        box->paste();
        QApplication::processEvents();
        box->grab();
    }
    if (box->toPlainText().size() != size) state.SkipWithError("the paste did not arrive whole");
    // The box lays out only the lines in view; the paste leaves its last line there.
    state.counters["last_line_display_lines"] = box->textCursor().block().layout()->lineCount();
}
BENCHMARK(BM_SendBoxPaste)
    ->ArgsProduct({{100 * 1000, 1000 * 1000}, {1, 0}})
    ->ArgNames({"chars", "unbroken"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
