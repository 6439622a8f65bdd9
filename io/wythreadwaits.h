// Which port a thread of the port layer serves, and the waits of one thread for another
// that a close makes: for the callbacks of the port it closes, and for a close of that
// port already under way on another thread. Such waits can meet in a ring (two ports whose
// read callbacks close each other at the same moment); the wait that would close the ring
// is never begun, so in every ring one thread goes on and the others' waits end after it.
#ifndef WY_THREADWAITS_H
#define WY_THREADWAITS_H

#include <chrono>
#include <cstdint>
#include <thread>

class WyIO;

// The calling thread's number: never 0, and never the number of another thread of the
// process.
std::uint64_t WyThreadNumber();

// The port whose reader or closing thread the calling thread is, or null.
const WyIO* WyPortServedByThisThread();
void WyServePortOnThisThread(const WyIO* port);

namespace wythreadwaits {
// Records that the calling thread waits for thread `awaited`, in place of what it waited
// for before. False, with nothing recorded, when `awaited` waits, itself or through
// others, for the calling thread.
bool Await(std::uint64_t awaited);
// The calling thread waits for nobody any more.
void Done();
}  // namespace wythreadwaits

// Polls every millisecond while busy() holds, as a wait for the thread numbered awaited()
// (read again at each poll; 0 while it is not known yet). Returns at once, busy or not,
// when that thread waits for the calling one, directly or through others.
template <typename Awaited, typename Busy>
void WyWaitForThread(Awaited awaited, Busy busy) {
    std::uint64_t recorded = 0;
    while (busy()) {
        const std::uint64_t thread = awaited();
        if (thread != recorded) {
            if (!wythreadwaits::Await(thread)) return;
            recorded = thread;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (recorded != 0) wythreadwaits::Done();
}

#endif
