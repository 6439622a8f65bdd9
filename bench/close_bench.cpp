// Cost of WyPort_Close of a TCP port whose reader waits in its receive, against its peer,
// the WyPort_OpenTcp that made the connection, measured in the same iterations. The
// manual time is the close's; the counters give the median and the longest of each.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "wynetns.h"
#include "wyprinter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// A printer on 127.0.0.1 that accepts every connection and reads until the other side
// has gone, on its own thread.
class Printer {
public:
    Printer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a;
        std::memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
            ::listen(fd, 64) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port = ntohs(a.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~Printer() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (fd >= 0) ::close(fd);
    }
    int Port() const { return port; }

private:
    void Serve() {
        std::vector<pollfd> set = {{fd, POLLIN, 0}};
        char buffer[4096];
        while (!stop) {
            if (::poll(set.data(), set.size(), 10) <= 0) continue;
            for (std::size_t i = set.size(); i-- > 1;) {
                if (set[i].revents == 0) continue;
                if (::recv(set[i].fd, buffer, sizeof buffer, 0) > 0) continue;
                ::close(set[i].fd);
                set.erase(set.begin() + static_cast<std::ptrdiff_t>(i));
            }
            if (set[0].revents & POLLIN) {
                int c = ::accept(fd, nullptr, nullptr);
                if (c >= 0) set.push_back({c, POLLIN, 0});
            }
        }
        for (std::size_t i = 1; i < set.size(); ++i) ::close(set[i].fd);
    }

    int fd = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

void BM_TcpCloseWithItsReaderWaiting(benchmark::State& state) {
    if (!wytest::InPrivateNetwork()) {
        state.SkipWithError("needs a private network namespace (scripts/in-netns.sh)");
        return;
    }
    Printer printer;
    if (printer.Port() == 0) {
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
