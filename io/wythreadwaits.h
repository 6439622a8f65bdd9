// The waits of the port layer's threads for one another, and their one rule.
//
// A thread waits for another only for an activity of a port: a close of it under way (its
// closed callback included), or the life of its reader or closing thread (whose callbacks
// run as long as the caller's code likes, and may close any handle). Every such wait goes
// through WyAwait, and the record of waits holds exactly the waits in progress: a wait is
// listed when it begins, and the thread that ends the activity takes every wait for it out
// of the record, under the record's lock, as it ends, and wakes the waiters.
//
// The rule: a wait for an activity that the calling thread runs itself, or that a thread
// runs which waits, directly or through other waits, for an activity the calling thread
// runs, is never begun. As each wait is checked against the record before it is listed,
// the record never holds a ring: of waits that would form one, exactly one (the one that
// would close it) is refused, and the others end after it.
//
// A handle's port is destroyed only once its threads have ended (WyThreadLives holds the
// last reference until then), so the destructor's wait for them is over at once and a
// destruction never waits for a callback. The other waits of the port layer (for a new
// thread to be entered, for a writer to leave a socket that was shut down under it) are for
// a few instructions of a thread that waits for nobody, and poll.
#ifndef WY_THREADWAITS_H
#define WY_THREADWAITS_H

#include <atomic>
#include <cstdint>

class WyIO;

// The calling thread's number: never 0, and never the number of another thread of the
// process.
std::uint64_t WyThreadNumber();

// The port whose reader or closing thread the calling thread is, or null.
const WyIO* WyPortServedByThisThread();
void WyServePortOnThisThread(const WyIO* port);

// Something one thread runs at a time that others may wait for. Its object outlives every
// run (a port keeps its activities, and is destroyed only once they have ended).
class WyActivity {
public:
    WyActivity() = default;
    WyActivity(const WyActivity&) = delete;
    WyActivity& operator=(const WyActivity&) = delete;

    // Begins a run on the calling thread; false, changing nothing, while a run is under way.
    bool TryBegin();
    // Ends the run: every wait for it ends now.
    void End();

private:
    friend class WyWaitRecord;
    friend class WyThreadLives;
    friend bool WyAwait(const WyActivity& activity, const std::atomic<bool>* orUntilSet);
    std::atomic<std::uint64_t> runner{0};  // written under the record's lock
};

// Waits until the run of activity under way, if any, has ended, or, given a flag, until the
// flag is set: whoever sets it then calls WyWakeWaiters. False at once, having waited for
// nothing, under the rule above.
bool WyAwait(const WyActivity& activity, const std::atomic<bool>* orUntilSet = nullptr);
// Makes the waits look at their flags again.
void WyWakeWaiters();

// What a destruction leaves with a port's threads: release(arg), run once.
struct WyRelease {
    void (*release)(void*) = nullptr;
    void* arg = nullptr;
    void operator()() const {
        if (release) release(arg);
    }
};

// The lives of a port's reader and closing thread. A new thread is begun only while another
// one lives (the reader starts the closing thread and waits until it has begun) or by an
// open, so once neither lives none will until the port is opened again.
class WyThreadLives {
public:
    WyActivity reader;
    WyActivity closer;

    // On the thread whose life it is.
    void Begin(WyActivity& life);
    // Ends that life and counts the thread out in exits, the last it touches of the port (a
    // wait for the life sees the count), and hands back what Hold left when it was the last
    // one: the caller runs it once it has done with the port, which may be destroyed by it.
    WyRelease End(WyActivity& life, std::atomic<std::int32_t>& exits);
    // While a thread lives, keeps release for the end of the last one and returns true;
    // otherwise false, keeping nothing.
    bool Hold(WyRelease release);

private:
    int living = 0;  // under the record's lock
    WyRelease held;
};

#endif
