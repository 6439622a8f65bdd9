// Cost of WyPort_Write against the plain system call on the same connection: send() on a
// loopback TCP listener, write() on a pseudo-terminal. Each iteration moves the same
// bytes both ways, the plain call first; the manual time is the port's, and the "ratio"
// counter is the port's throughput over the plain call's, measured in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wynetns.h"
#include "wypeer.h"
#include "wyprinter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTimeoutMs = 10000;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times peer() and ours() in turn, each moving bytesPerCall bytes.
void Compare(benchmark::State& state, long long bytesPerCall, const std::function<bool()>& peer,
             const std::function<bool()>& ours) {
    double peerTotal = 0, oursTotal = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        bool peerOk = peer();
        auto t1 = Clock::now();
        bool oursOk = ours();
        auto t2 = Clock::now();
        if (!peerOk || !oursOk) {
            state.SkipWithError(peerOk ? "port write failed" : "plain write failed");
            return;
        }
        peerTotal += Seconds(t1 - t0);
        oursTotal += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t2 - t1));
    }
    const double bytes = static_cast<double>(bytesPerCall) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["peer_MB/s"] = bytes / peerTotal / 1e6;
    state.counters["ratio"] = peerTotal / oursTotal;
}

// Reads and drops everything that comes on a set of descriptors, on its own thread. The
// descriptors stay their owners'; they must outlive the drain.
class Drain {
public:
    Drain() : thread([this] { Run(); }) {}
    ~Drain() {
        stop.store(true);
        thread.join();
    }
    void Add(int fd) {
        std::lock_guard<std::mutex> lock(mutex);
        fds.push_back(fd);
    }

private:
    void Run() {
        std::vector<char> buffer(1 << 20);
        while (!stop.load()) {
            std::vector<pollfd> set;
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (int fd : fds) set.push_back({fd, POLLIN, 0});
            }
            if (set.empty() || ::poll(set.data(), set.size(), 20) <= 0) {
                if (set.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            for (const pollfd& p : set)
                if (p.revents & POLLIN) (void)!::read(p.fd, buffer.data(), buffer.size());
        }
    }

    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<int> fds;
    std::thread thread;
};

// Moves data in chunks of chunk bytes through call, which returns the bytes it took.
bool InChunks(const std::vector<char>& data, long long chunk,
              const std::function<long long(const char*, int)>& call) {
    for (size_t done = 0; done < data.size();) {
        int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(chunk), data.size() - done));
        long long r = call(data.data() + done, n);
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

// The plain call against WyPort_Write on handle, both moving data in chunks.
void CompareWithPort(benchmark::State& state, const std::vector<char>& data, long long chunk,
                     void* handle, const std::function<long long(const char*, int)>& plain) {
    Compare(
        state, static_cast<long long>(data.size()), [&] { return InChunks(data, chunk, plain); },
        [&] {
            return InChunks(data, chunk, [&](const char* p, int n) {
                return static_cast<long long>(WyPort_Write(handle, p, n, kTimeoutMs));
            });
        });
}

// arg: chunk size. 8 MiB per call, to the same loopback listener.
void BM_TcpWrite(benchmark::State& state) {
    if (!wytest::InPrivateNetwork()) {
        state.SkipWithError("needs a private network namespace (scripts/in-netns.sh)");
        return;
    }
    const long long chunk = state.range(0);
    std::vector<char> data(8 << 20, 'x');
    wytest::TcpListener listener;
    wytest::TcpPeer plain = wytest::ConnectTo(listener.Port());
    wytest::TcpPeer plainFarEnd = listener.Accept();
    void* handle = WyPort_OpenTcp("127.0.0.1", listener.Port(), 3000);
    wytest::TcpPeer portFarEnd = listener.Accept();
    Drain drain;
    drain.Add(plainFarEnd.Fd());
    drain.Add(portFarEnd.Fd());
    if (!plain.Ok() || !plainFarEnd.Ok() || !handle || !portFarEnd.Ok()) {
        state.SkipWithError("no loopback connection");
    } else {
        CompareWithPort(state, data, chunk, handle, [&](const char* p, int n) {
            return static_cast<long long>(::send(plain.Fd(), p, static_cast<size_t>(n), MSG_NOSIGNAL));
        });
    }
    if (handle) WyPort_Close(handle);
}
BENCHMARK(BM_TcpWrite)->Arg(4096)->Arg(65536)->ArgName("chunk")->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// args: port kind (0 serial, 1 parallel), chunk size. 4 MiB per call to one
// pseudo-terminal, whose master a thread drains.
void BM_PtyWrite(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const long long chunk = state.range(1);
    std::vector<char> data(4 << 20, 'x');
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::string slave = ::ptsname(master);
    auto drain = std::make_unique<Drain>();
    drain->Add(master);
    // The plain descriptor is opened first: the port then holds the line exclusively.
    int plain = ::open(slave.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    std::string name = "\\\\.\\" + slave;
    void* handle = kind == 0 ? WyPort_OpenCom(name.c_str(), 115200, 8, 0, 0, 0)
                             : WyPort_OpenLpt(name.c_str());
    if (plain < 0 || !handle) {
        state.SkipWithError("cannot open the pseudo-terminal");
    } else {
        CompareWithPort(state, data, chunk, handle, [&](const char* p, int n) {
            return static_cast<long long>(::write(plain, p, static_cast<size_t>(n)));
        });
    }
    if (handle) WyPort_Close(handle);
    if (plain >= 0) ::close(plain);
    drain.reset();
    ::close(master);
}
BENCHMARK(BM_PtyWrite)->ArgsProduct({{0, 1}, {4096, 1 << 20}})->ArgNames({"kind", "chunk"})
    ->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
