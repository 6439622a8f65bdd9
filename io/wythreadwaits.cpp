#include "wythreadwaits.h"

#include <condition_variable>
#include <mutex>

namespace {

std::atomic<std::uint64_t> lastThreadNumber{0};

thread_local std::uint64_t threadNumber = 0;
thread_local const WyIO* servedPort = nullptr;

}  // namespace

std::uint64_t WyThreadNumber() {
    if (threadNumber == 0) threadNumber = lastThreadNumber.fetch_add(1) + 1;
    return threadNumber;
}

const WyIO* WyPortServedByThisThread() { return servedPort; }

void WyServePortOnThisThread(const WyIO* port) { servedPort = port; }

// The record: one entry per wait in progress, each the waiting thread's own. An entry is
// listed only while its thread is inside WyAwait, which returns only once the entry is
// out, so the record never points at a thread that has ended.
class WyWaitRecord {
public:
    struct Wait {
        std::uint64_t thread;
        const WyActivity* activity;
        Wait* next;
        bool listed;
    };

    static std::mutex mutex;
    static std::condition_variable changed;
    static Wait* waits;

    static const Wait* WaitOf(std::uint64_t thread) {
        for (const Wait* w = waits; w; w = w->next)
            if (w->thread == thread) return w;
        return nullptr;
    }

    // Whether the thread running activity is self, or waits, through the listed waits, for
    // an activity that self runs. Each thread has at most one wait listed.
    static bool LeadsTo(const WyActivity& activity, std::uint64_t self) {
        for (std::uint64_t t = activity.runner.load(); t != 0;) {
            if (t == self) return true;
            const Wait* w = WaitOf(t);
            if (!w) return false;
            t = w->activity->runner.load();
        }
        return false;
    }

    static void Unlist(Wait& wait) {
        for (Wait** link = &waits; *link; link = &(*link)->next) {
            if (*link == &wait) {
                *link = wait.next;
                break;
            }
        }
        wait.listed = false;
    }

    // Ends activity's run: its waits leave the record and their threads wake.
    static void EndLocked(WyActivity& activity) {
        activity.runner.store(0);
        bool woke = false;
        for (Wait** link = &waits; *link;) {
            Wait* w = *link;
            if (w->activity == &activity) {
                *link = w->next;
                w->listed = false;
                woke = true;
            } else {
                link = &w->next;
            }
        }
        if (woke) changed.notify_all();
    }
};

std::mutex WyWaitRecord::mutex;
std::condition_variable WyWaitRecord::changed;
WyWaitRecord::Wait* WyWaitRecord::waits = nullptr;

bool WyActivity::TryBegin() {
    const std::uint64_t self = WyThreadNumber();
    std::lock_guard<std::mutex> lock(WyWaitRecord::mutex);
    if (runner.load() != 0) return false;
    runner.store(self);
    return true;
}

void WyActivity::End() {
    std::lock_guard<std::mutex> lock(WyWaitRecord::mutex);
    WyWaitRecord::EndLocked(*this);
}

bool WyAwait(const WyActivity& activity, const std::atomic<bool>* orUntilSet) {
    const std::uint64_t self = WyThreadNumber();
    auto flagSet = [orUntilSet] { return orUntilSet && orUntilSet->load(); };
    std::unique_lock<std::mutex> lock(WyWaitRecord::mutex);
    if (activity.runner.load() == 0 || flagSet()) return true;
    if (WyWaitRecord::LeadsTo(activity, self)) return false;
    static thread_local WyWaitRecord::Wait own;
    own = WyWaitRecord::Wait{self, &activity, WyWaitRecord::waits, true};
    WyWaitRecord::waits = &own;
    WyWaitRecord::changed.wait(lock, [&] { return !own.listed || flagSet(); });
    if (own.listed) WyWaitRecord::Unlist(own);
    return true;
}

void WyWakeWaiters() {
    std::lock_guard<std::mutex> lock(WyWaitRecord::mutex);
    WyWaitRecord::changed.notify_all();
}

void WyThreadLives::Begin(WyActivity& life) {
    const std::uint64_t self = WyThreadNumber();
    std::lock_guard<std::mutex> lock(WyWaitRecord::mutex);
    life.runner.store(self);
    ++living;
}

WyRelease WyThreadLives::End(WyActivity& life, std::atomic<std::int32_t>& exits) {
    std::lock_guard<std::mutex> lock(WyWaitRecord::mutex);
    WyRelease release;
    if (--living == 0) {
        release = held;
        held = WyRelease{};
    }
    WyWaitRecord::EndLocked(life);
    exits.fetch_add(1);
    return release;
}

bool WyThreadLives::Hold(WyRelease release) {
    std::lock_guard<std::mutex> lock(WyWaitRecord::mutex);
    if (living == 0) return false;
    held = release;
    return true;
}
