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
//
// The record is never destroyed: the process may exit while threads still wait on it or
// end the activities they wait for, and destroying a condition variable waits until every
// waiter has left.
class WyWaitRecord {
public:
    struct Wait {
        std::uint64_t thread;
        const WyActivity* activity;
        Wait* next;
        bool listed;
    };

    std::mutex mutex;
    std::condition_variable changed;
    Wait* waits = nullptr;

    static WyWaitRecord& The() {
        static WyWaitRecord* const record = new WyWaitRecord;
        return *record;
    }

    const Wait* WaitOf(std::uint64_t thread) const {
        for (const Wait* w = waits; w; w = w->next)
            if (w->thread == thread) return w;
        return nullptr;
    }

    // Whether the thread running activity is self, or waits, through the listed waits, for
    // an activity that self runs. Each thread has at most one wait listed.
    bool LeadsTo(const WyActivity& activity, std::uint64_t self) const {
        for (std::uint64_t t = activity.runner.load(); t != 0;) {
            if (t == self) return true;
            const Wait* w = WaitOf(t);
            if (!w) return false;
            t = w->activity->runner.load();
        }
        return false;
    }

    void Unlist(Wait& wait) {
        for (Wait** link = &waits; *link; link = &(*link)->next) {
            if (*link == &wait) {
                *link = wait.next;
                break;
            }
        }
        wait.listed = false;
    }

    // Ends activity's run: its waits leave the record and their threads wake.
    void EndLocked(WyActivity& activity) {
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

bool WyActivity::TryBegin() {
    const std::uint64_t self = WyThreadNumber();
    std::lock_guard<std::mutex> lock(WyWaitRecord::The().mutex);
    if (runner.load() != 0) return false;
    runner.store(self);
    return true;
}

void WyActivity::End() {
    WyWaitRecord& record = WyWaitRecord::The();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.EndLocked(*this);
}

bool WyAwait(const WyActivity& activity, const std::atomic<bool>* orUntilSet) {
    const std::uint64_t self = WyThreadNumber();
    auto flagSet = [orUntilSet] { return orUntilSet && orUntilSet->load(); };
    WyWaitRecord& record = WyWaitRecord::The();
    std::unique_lock<std::mutex> lock(record.mutex);
    if (activity.runner.load() == 0 || flagSet()) return true;
    if (record.LeadsTo(activity, self)) return false;
    static thread_local WyWaitRecord::Wait own;
    own = WyWaitRecord::Wait{self, &activity, record.waits, true};
    record.waits = &own;
    record.changed.wait(lock, [&] { return !own.listed || flagSet(); });
    if (own.listed) record.Unlist(own);
    return true;
}

void WyWakeWaiters() {
    WyWaitRecord& record = WyWaitRecord::The();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.changed.notify_all();
}

void WyThreadLives::Begin(WyActivity& life) {
    const std::uint64_t self = WyThreadNumber();
    std::lock_guard<std::mutex> lock(WyWaitRecord::The().mutex);
    life.runner.store(self);
    ++living;
}

WyRelease WyThreadLives::End(WyActivity& life, std::atomic<std::int32_t>& exits) {
    WyWaitRecord& record = WyWaitRecord::The();
    std::lock_guard<std::mutex> lock(record.mutex);
    WyRelease release;
    if (--living == 0) {
        release = held;
        held = WyRelease{};
    }
    record.EndLocked(life);
    exits.fetch_add(1);
    return release;
}

bool WyThreadLives::Hold(WyRelease release) {
    std::lock_guard<std::mutex> lock(WyWaitRecord::The().mutex);
    if (living == 0) return false;
    held = release;
    return true;
}
