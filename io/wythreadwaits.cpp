#include "wythreadwaits.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<std::uint64_t> lastThreadNumber{0};

thread_local std::uint64_t threadNumber = 0;
thread_local const WyIO* servedPort = nullptr;

// One per waiting thread, in a list of all of them. A thread waits for one thread at a
// time, and its entry leaves the list before its wait returns, so the entries, which
// belong to their threads, need no allocation. The list is only touched for a moment at
// the start and end of a wait (never while a callback runs), under its own lock.
struct Wait {
    std::uint64_t thread = 0;
    std::uint64_t awaited = 0;
    Wait* next = nullptr;
    bool listed = false;
};

thread_local Wait ownWait;
std::mutex waitsMutex;
Wait* waits = nullptr;

void UnlistLocked(Wait* wait) {
    for (Wait** link = &waits; *link; link = &(*link)->next) {
        if (*link == wait) {
            *link = wait->next;
            break;
        }
    }
    wait->listed = false;
}

std::uint64_t AwaitedByLocked(std::uint64_t thread) {
    for (const Wait* w = waits; w; w = w->next)
        if (w->thread == thread) return w->awaited;
    return 0;
}

}  // namespace

std::uint64_t WyThreadNumber() {
    if (threadNumber == 0) threadNumber = lastThreadNumber.fetch_add(1) + 1;
    return threadNumber;
}

const WyIO* WyPortServedByThisThread() { return servedPort; }

void WyServePortOnThisThread(const WyIO* port) { servedPort = port; }

namespace wythreadwaits {

bool Await(std::uint64_t awaited) {
    const std::uint64_t self = WyThreadNumber();
    std::lock_guard<std::mutex> lock(waitsMutex);
    if (ownWait.listed) UnlistLocked(&ownWait);
    // Every wait is listed only after this check, so the list never holds a ring and the
    // walk ends.
    for (std::uint64_t t = awaited; t != 0; t = AwaitedByLocked(t))
        if (t == self) return false;
    ownWait.thread = self;
    ownWait.awaited = awaited;
    ownWait.next = waits;
    ownWait.listed = true;
    waits = &ownWait;
    return true;
}

void Done() {
    std::lock_guard<std::mutex> lock(waitsMutex);
    if (ownWait.listed) UnlistLocked(&ownWait);
}

}  // namespace wythreadwaits
