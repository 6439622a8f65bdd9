// Cost of WyPort_Close of a TCP port whose reader waits in its receive, against its peer,
// the WyPort_OpenTcp that made the connection, measured in the same iterations. The
// manual time is the close's; the counters give the median and the longest of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "wynetns.h"
#include "wypeer.h"
#include "wyprinter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void BM_TcpCloseWithItsReaderWaiting(benchmark::State& state) {
    if (!wytest::InPrivateNetwork()) {
        state.SkipWithError("needs a private network namespace (scripts/in-netns.sh)");
        return;
    }
    wytest::TcpListener printer;
    if (!printer.Ok()) {
        state.SkipWithError("no loopback listener");
        return;
    }
    std::vector<double> opens, closes;
    for (auto _ : state) {
        auto t0 = Clock::now();
        void* h = WyPort_OpenTcp("127.0.0.1", printer.Port(), 2000);
        auto t1 = Clock::now();
        if (!h) {
            state.SkipWithError("open failed");
            return;
        }
        // The printer's end stays open until the close has been timed.
        wytest::TcpPeer connection = printer.Accept();
        // The reader is now well inside its receive, as it is on an idle connection.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto t2 = Clock::now();
        WyPort_Close(h);
        auto t3 = Clock::now();
        opens.push_back(Ms(t1 - t0));
        closes.push_back(Ms(t3 - t2));
        state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
    }
    state.counters["close_median_ms"] = Median(closes);
    state.counters["close_max_ms"] = *std::max_element(closes.begin(), closes.end());
    state.counters["open_median_ms"] = Median(opens);
    state.counters["open_max_ms"] = *std::max_element(opens.begin(), opens.end());
    state.counters["close_over_open"] = Median(closes) / Median(opens);
}

}  // namespace

BENCHMARK(BM_TcpCloseWithItsReaderWaiting)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
