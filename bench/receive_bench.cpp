// Cost of showing one chunk in the window's receive box as the box fills: a chunk of 115
// bytes with 0, 1, 5 and 10 minutes of a printer talking at 115200 baud (11520 bytes a
// second) already shown, in hex and in text. It stays flat when the box grows. Runs
// without a display (offscreen platform unless one is set).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QPlainTextEdit>
#include <QString>

#include <cstdlib>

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
    QString shown;
    const int chunks = minutes * kBytesPerMinute / kChunk;
    for (int n = 0; n < chunks; ++n) shown += receivedText(Chunk(n, hex), hex);
    appendToReceiveBox(&box, shown);
    QApplication::processEvents();
    int n = chunks;
    for (auto _ : state) {
        appendToReceiveBox(&box, receivedText(Chunk(n++, hex), hex));
        // Layout and painting of the new text happen here, as in the window's event loop.
        QApplication::processEvents();
    }
    state.counters["shown_chars"] = static_cast<double>(box.document()->characterCount());
}
BENCHMARK(BM_ReceiveBoxChunk)->ArgsProduct({{0, 1, 5, 10}, {1, 0}})->ArgNames({"minutes", "hex"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
