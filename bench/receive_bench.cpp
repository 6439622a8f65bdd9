// Cost of showing one chunk in the window's receive box as the box fills: a chunk of 115
// bytes with 0, 1, 5 and 10 minutes of a printer talking at 115200 baud (11520 bytes a
// second) already shown, in hex and in text. It stays flat when the box grows. And the
// cost of one turn of the event loop that hands received bytes to the box while a printer
// streams faster than the box shows: it stays flat however many bytes wait, and however
// much a printer that sends text without line ends or blanks has already shown. Runs
// without a display (offscreen platform unless one is set).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QString>

#include "receivedbytes.h"

namespace {

constexpr int kChunk = 115;
constexpr int kBytesPerMinute = 11520 * 60;

QByteArray Chunk(int n, bool hex) {
    QByteArray bytes(kChunk, '\0');
    for (int i = 0; i < kChunk; ++i)
        bytes[i] = hex ? static_cast<char>((n * 131 + i * 7) & 0xFF) : "OK\r\nstatus 0x12 "[(n + i) % 16];
    return bytes;
}

// args: minutes already shown, hex (1) or text (0)
void BM_ReceiveBoxChunk(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    const bool hex = state.range(1) != 0;
    QPlainTextEdit box;
    box.resize(640, 240);
    box.show();
    // What the box shows after that long, chunk by chunk, added in one go.
    ReceivedTextDecoder text;
    const auto shownOf = [&](const QByteArray& chunk) { return hex ? hexDumpText(chunk) : text.decode(chunk); };
    QString shown;
    const int chunks = minutes * kBytesPerMinute / kChunk;
    for (int n = 0; n < chunks; ++n) shown += shownOf(Chunk(n, hex));
    appendToReceiveBox(&box, shown);
    QApplication::processEvents();
    int n = chunks;
    for (auto _ : state) {
        appendToReceiveBox(&box, shownOf(Chunk(n++, hex)));
        // Layout and painting of the new text happen here, as in the window's event loop.
        QApplication::processEvents();
    }
    state.counters["shown_chars"] = static_cast<double>(box.document()->characterCount());
}
BENCHMARK(BM_ReceiveBoxChunk)->ArgsProduct({{0, 1, 5, 10}, {1, 0}})->ArgNames({"minutes", "hex"})
    ->Unit(benchmark::kMillisecond);

// One hand-over of the window: what one turn takes from the pending bytes, shown, laid out
// and painted, with chunks of 1024 bytes (a TCP or serial reader's) waiting.
// args: chunks waiting, hex (1) or text (0)
void BM_ReceiveHandOverTurn(benchmark::State& state) {
    const int waiting = static_cast<int>(state.range(0));
    const bool hex = state.range(1) != 0;
    QPlainTextEdit box;
    box.resize(640, 240);
    box.show();
    QByteArray chunk(1024, '\0');
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = hex ? static_cast<char>(i * 7) : "OK\r\nstatus 0x12 "[i % 16];
    const int perTurn = kReceivedBytesPerTurn / chunk.size();
    // Never more than the limit, so that no add waits.
    PendingReceivedBytes pending;
    ReceivedTextDecoder text;
    for (int n = perTurn; n < waiting; ++n) pending.add(chunk.constData(), chunk.size());
    QApplication::processEvents();
    for (auto _ : state) {
        // As much as a turn takes comes in again (the reader's share of the cost is small).
        for (int n = 0; n < perTurn; ++n) pending.add(chunk.constData(), chunk.size());
        bool more = false;
        showReceivedChunks(&box, pending.take(kReceivedBytesPerTurn, &more), hex, text);
        QApplication::processEvents();
    }
    state.counters["waiting_bytes"] = static_cast<double>(pending.bytes());
}
BENCHMARK(BM_ReceiveHandOverTurn)
    ->ArgsProduct({{32, 1024, static_cast<long>(kPendingReceivedBytesLimit / 1024)}, {1, 0}})
    ->ArgNames({"waiting", "hex"})
    ->Unit(benchmark::kMillisecond);

// One hand-over of text without line ends or blanks (no word to wrap at), chunks of 1024
// bytes, after that many characters of it were shown: the box's last line is laid out
// again for each hand-over.
// args: characters already shown
void BM_ReceiveUnbrokenTextTurn(benchmark::State& state) {
    const int shown = static_cast<int>(state.range(0));
    QPlainTextEdit box;
    box.resize(640, 240);
    box.show();
    static const char letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray text(shown + kReceivedBytesPerTurn, '\0');
    for (int i = 0; i < text.size(); ++i) text[i] = letters[(i * 7 + i / 62) % 62];
    ReceivedTextDecoder decoder;
    appendToReceiveBox(&box, decoder.decode(text.left(shown)));
    QApplication::processEvents();
    QList<ReceivedChunk> turn;
    for (int at = shown; at < text.size(); at += 1024) turn.append({text.mid(at, 1024)});
    for (auto _ : state) {
        showReceivedChunks(&box, turn, false, decoder);
        QApplication::processEvents();
    }
    state.counters["last_line_chars"] = static_cast<double>(box.document()->lastBlock().length() - 1);
}
BENCHMARK(BM_ReceiveUnbrokenTextTurn)->Arg(0)->Arg(256 * 1024)->Arg(4 << 20)->ArgNames({"shown"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
