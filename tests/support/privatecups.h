// A private CUPS server for the spooler tests: its own configuration, spool and socket in
// a temporary folder, raw queues whose device is a loopback listener of the test. While
// it runs, CUPS_SERVER names its socket, so libcups (and the SDK through it) talks to it.
#ifndef WY_PRIVATECUPS_H
#define WY_PRIVATECUPS_H

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wytest.h"

namespace wytest {

// Accepts connections on 127.0.0.1 and keeps the bytes of each one: a raw job that the
// server's socket backend sends.
class LoopbackPrinter {
public:
    LoopbackPrinter();
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    int Port() const { return port; }
    // The finished connections' bytes, once count of them have come or timeoutMs passed.
    std::vector<std::string> WaitForJobs(size_t count, int timeoutMs);

private:
    void Serve();

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<std::string> jobs;
    std::thread server;
};

struct CupsJob {
    int id;
    std::string title;
    std::string state;  // "pending", "processing", "completed", "canceled", ...
};

class PrivateCups {
public:
    // extraConfig: further cupsd.conf lines, each ended by a newline.
    explicit PrivateCups(const std::string& extraConfig = "");
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    bool Running() const { return pid > 0; }
    // Stops the server as an administrator would, in the middle of whatever it does.
    void Stop();
    const std::string& Error() const { return error; }
    // A raw queue whose jobs go to 127.0.0.1:port; false, with Error() saying why, when
    // lpadmin cannot be started or fails.
    bool AddRawQueue(const std::string& name, int port);
    std::vector<CupsJob> Jobs(const std::string& queue);
    // Waits until no job of the queue is pending or processing.
    bool WaitUntilIdle(const std::string& queue, int timeoutMs);

private:
    TempDir dir;
    std::string socketPath;
    pid_t pid = -1;
    std::string error;
};

// A CUPS socket that takes connections and never answers: the kernel completes each
// connection into the listener's backlog, and nobody ever reads it. While it lives,
// CUPS_SERVER names it. No thread serves it, so a test may fork while it lives.
class SilentCupsServer {
public:
    SilentCupsServer();
    ~SilentCupsServer();
    SilentCupsServer(const SilentCupsServer&) = delete;
    SilentCupsServer& operator=(const SilentCupsServer&) = delete;

    bool Ok() const { return listener >= 0; }

private:
    TempDir dir;
    int listener = -1;
};

// A CUPS socket whose server answers every connection, however often the client comes
// back, in one wrong way. While it lives, CUPS_SERVER names it. The server is a process
// of its own, so a test may fork while it lives.
class MisbehavingCupsServer {
public:
    enum class Answer {
        JunkThenHangUp,      // 64 KiB that is not HTTP, then an orderly hang-up
        EndlessJunk,         // bytes that are not HTTP, without end
        Trickle,             // one byte that is not HTTP every half second
        EndlessContinue,     // "100 Continue", over and over
        EndlessBody,         // a reply whose body never ends
        RedirectThenHangUp,  // a redirect to the same place, then an orderly hang-up
        PasswordDemand,      // a demand for a password that someone would have to type
    };

    explicit MisbehavingCupsServer(Answer answer);
    ~MisbehavingCupsServer();
    MisbehavingCupsServer(const MisbehavingCupsServer&) = delete;
    MisbehavingCupsServer& operator=(const MisbehavingCupsServer&) = delete;

    bool Ok() const { return pid > 0; }

private:
    TempDir dir;
    pid_t pid = -1;
};

}  // namespace wytest

#endif
