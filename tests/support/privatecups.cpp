/*
 * Builds CUPS endpoints for the spooler tests and a TCP sink that stands for the printer.
 * LoopbackPrinter binds a free loopback port, and a server thread keeps each connection's bytes as
 * one job until the destructor sets stopping. PrivateCups writes a configuration tree into its
 * temporary folder, starts cupsd on a Unix socket there and points libcups at that socket through
 * CUPS_SERVER. AddRawQueue then routes a queue to a LoopbackPrinter's port, and Jobs and
 * WaitUntilIdle query that queue through libcups. SilentCupsServer only listens, while
 * MisbehavingCupsServer forks a child that feeds every connection a fixed script of wrong replies.
 * Each of the three server classes clears CUPS_SERVER and libcups' cached server when destroyed.
 */
#include "privatecups.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "wyprogram.h"

namespace wytest {

// The zeroed port lets the kernel pick a free one, which getsockname then reads back. Any failed
// step throws before the server thread exists.
LoopbackPrinter::LoopbackPrinter() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback listener");
    port = ntohs(address.sin_port);
    // The thread starts last, once listener and port are set, because Serve reads them.
    server = std::thread([this] { Serve(); });
}

// Serve checks stopping after each 20 ms poll that finds nothing. The join comes before the close,
// so the thread never polls a closed descriptor.
LoopbackPrinter::~LoopbackPrinter() {
    stopping.store(true);
    server.join();
    ::close(listener);
}

// Connections are served one at a time. A job ends when the peer closes or a read fails, or when
// stopping is set while the connection is idle. A connection that sent nothing still adds an empty
// job.
void LoopbackPrinter::Serve() {
    while (!stopping.load()) {
        struct pollfd p = {listener, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::string bytes;
        char buffer[4096];
        for (;;) {
            struct pollfd c = {connection, POLLIN, 0};
            // An idle connection is kept open for as long as the peer is, unless the object is
            // being destroyed.
            if (::poll(&c, 1, 20) <= 0) {
                if (stopping.load()) break;
                continue;
            }
            ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        ::close(connection);
        // The lock is held only for the push, because WaitForJobs reads jobs from the test's
        // thread.
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(bytes);
    }
}

// Returns a copy of every job so far, checked every 5 ms. With count 2 and timeoutMs 1000, it
// returns once a second job is kept, or after about a second with however many came.
std::vector<std::string> LoopbackPrinter::WaitForJobs(size_t count, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (jobs.size() >= count || std::chrono::steady_clock::now() > end) return jobs;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {

// Points libcups at a server socket for the calling process.
void UseCupsServer(const std::string& socketPath) {
    ::setenv("CUPS_SERVER", socketPath.c_str(), 1);
    cupsSetServer(nullptr);  // forget a server libcups may have cached for this thread
}

// A listening socket at path, or -1.
int ListenAt(const std::string& path) {
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // The backlog of 64 lets that many connections complete without any accept, which is all that
    // SilentCupsServer offers.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0) {
        if (listener >= 0) ::close(listener);
        return -1;
    }
    return listener;
}

// Clearing the variable alone would leave libcups using the server it already looked up.
void ForgetCupsServer() {
    ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

// A successful connect shows that something listens at the path; the probe socket is closed at
// once.
bool Accepts(const std::string& socketPath) {
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

// Each name is the string that WaitUntilIdle compares. Any state not listed, completed included,
// reads as "completed".
const char* JobState(ipp_jstate_t state) {
    switch (state) {
    case IPP_JSTATE_PENDING: return "pending";
    case IPP_JSTATE_HELD: return "held";
    case IPP_JSTATE_PROCESSING: return "processing";
    case IPP_JSTATE_STOPPED: return "stopped";
    case IPP_JSTATE_CANCELED: return "canceled";
    case IPP_JSTATE_ABORTED: return "aborted";
    default: return "completed";
    }
}

}  // namespace

// Nothing here throws. Failures land in error and return early, leaving pid at -1, so Running() is
// false.
PrivateCups::PrivateCups(const std::string& extraConfig) {
    const std::string& t = dir.Path();
    // A scheduler started by root runs the backends as user lp: they must reach the
    // spooled files. One started by an ordinary user can change to no other user, so it
    // is told to stay the user and group it is, and administers itself as that group.
    const bool root = ::getuid() == 0;
    std::string identity = "SystemGroup root\n";
    if (!root) {
        struct passwd* user = ::getpwuid(::getuid());
        struct group* group = ::getgrgid(::getgid());
        if (!user || !group) {
            error = "the running user or its group has no name";
            return;
        }
        identity = std::string("User ") + user->pw_name + "\nGroup " + group->gr_name +
                   "\nSystemGroup " + group->gr_name + "\n";
    }
    ::chmod(t.c_str(), 0755);
    // These are the folders that cups-files.conf names below.
    for (const char* sub : {"/etc", "/spool", "/spool/tmp", "/run", "/cache", "/log"})
        std::filesystem::create_directories(t + sub);
    // Only under root does the spool go to group lp; the uid of -1 keeps its owner. Mode 0710 then
    // lets that group enter the spool without listing it.
    if (struct group* lp = root ? ::getgrnam("lp") : nullptr) {
        if (::chown((t + "/spool").c_str(), static_cast<uid_t>(-1), lp->gr_gid) != 0) error = "chown failed";
    }
    ::chmod((t + "/spool").c_str(), 0710);
    ::chmod((t + "/spool/tmp").c_str(), 01777);
    // Every path the scheduler writes lies under the temporary folder. The user and group lines
    // come last.
    WriteFile(t + "/etc/cups-files.conf",
              "ServerRoot " + t + "/etc\nRequestRoot " + t + "/spool\nTempDir " + t +
                  "/spool/tmp\nStateDir " + t + "/run\nCacheDir " + t + "/cache\nErrorLog " + t +
                  "/log/error_log\nAccessLog " + t + "/log/access_log\nPageLog " + t +
                  "/log/page_log\n" + identity);
    // This one path is what Listen names, what Accepts probes and what CUPS_SERVER will hold.
    socketPath = t + "/run/cups.sock";
    // extraConfig goes before the Location and Policy blocks. The policy's Order deny,allow with
    // no Deny line lets every operation through.
    WriteFile(t + "/etc/cupsd.conf",
              "Listen " + socketPath +
                  "\nBrowsing No\nWebInterface No\nLogLevel warn\n" + extraConfig +
                  "<Location />\nOrder allow,deny\nAllow from @LOCAL\n</Location>\n"
                  "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");

    // -f keeps cupsd in the foreground, so pid is the scheduler itself and Stop can signal and
    // reap it.
    pid = StartProgram(SystemProgramFolders(),
                       {"cupsd", "-f", "-c", t + "/etc/cupsd.conf", "-s", t + "/etc/cups-files.conf"},
                       false, error);
    // When the start fails, libcups is never pointed at the socket.
    if (pid <= 0) return;
    // CUPS_SERVER is set before readiness is known. A start that times out leaves pid set, so
    // Running() is true while Error() is not empty.
    UseCupsServer(socketPath);

    // Ready once its socket takes connections.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (Accepts(socketPath)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error = "cupsd did not start: " + ReadFile(t + "/log/error_log");
}

// The scheduler stops first, then libcups forgets its socket.
PrivateCups::~PrivateCups() {
    Stop();
    ForgetCupsServer();
}

// The blocking waitpid reaps the scheduler. Resetting pid turns a second Stop, or the
// destructor's, into nothing.
void PrivateCups::Stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// -E enables the queue and lets it accept jobs, and -v gives it a socket device on the loopback
// port.
bool PrivateCups::AddRawQueue(const std::string& name, int port) {
    std::string failure;
    // The tool's own report on standard output would only clutter the test output.
    int status = RunProgram(SystemProgramFolders(),
                            {"lpadmin", "-p", name, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port)},
                            true, failure);
    // For example, exit status 1 sets error to "lpadmin failed with exit status 1: " followed by
    // the scheduler's log.
    if (status == 0) return true;
    // A tool that never ran has nothing to do with what the scheduler logged.
    if (status < 0)
        error = failure;
    else
        error = "lpadmin failed with exit status " + std::to_string(status) + ": " +
                ReadFile(dir.Path() + "/log/error_log");
    return false;
}

std::vector<CupsJob> PrivateCups::Jobs(const std::string& queue) {
    std::vector<CupsJob> result;
    cups_job_t* jobs = nullptr;
    // CUPS_HTTP_DEFAULT uses the server that CUPS_SERVER names. 0 asks for every user's jobs, and
    // CUPS_WHICHJOBS_ALL includes finished ones.
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    // A failed request gives a count below one, so the loop adds nothing. A job without a title
    // gets an empty one.
    for (int i = 0; i < n; ++i) result.push_back({jobs[i].id, jobs[i].title ? jobs[i].title : "", JobState(jobs[i].state)});
    cupsFreeJobs(n, jobs);
    return result;
}

// Held and stopped jobs do not count as busy. An empty list, or a failed request, counts as idle.
// Even with timeoutMs 0 the queue is looked at once.
bool PrivateCups::WaitUntilIdle(const std::string& queue, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool busy = false;
        for (const CupsJob& job : Jobs(queue)) busy = busy || job.state == "pending" || job.state == "processing";
        if (!busy) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Nothing ever accepts, so clients connect and wait. CUPS_SERVER is set only when listening
// worked, which Ok() reports.
SilentCupsServer::SilentCupsServer() {
    std::string path = dir.Path() + "/cups.sock";
    listener = ListenAt(path);
    if (listener >= 0) UseCupsServer(path);
}

SilentCupsServer::~SilentCupsServer() {
    if (listener >= 0) ::close(listener);
    ForgetCupsServer();
}

namespace {

using Answer = MisbehavingCupsServer::Answer;

// What the server sends on each connection: `first` at once, then `again` whenever
// everything before it has gone (every everyMs when that is set), for as long as the
// client stays; or, with hangUp, nothing more and an orderly close once `first` has gone.
struct Script {
    std::string first;
    std::string again;
    // 0 queues again as soon as the previous copy has gone; 500 gives Trickle one byte each half
    // second.
    int everyMs = 0;
    bool hangUp = false;
};

// EndlessContinue sends 100 interim replies per round, and EndlessBody one-byte chunks 1000 at a
// time. The final empty script sends nothing and never hangs up.
Script ScriptFor(Answer answer) {
    // No line end anywhere, so no part of it can pass for a line of an HTTP reply.
    const std::string junk(64 * 1024, '#');
    auto times = [](const std::string& s, int n) {
        std::string all;
        for (int i = 0; i < n; ++i) all += s;
        return all;
    };
    switch (answer) {
    case Answer::JunkThenHangUp: return {junk, "", 0, true};
    case Answer::EndlessJunk: return {junk, junk, 0, false};
    case Answer::Trickle: return {"", "#", 500, false};
    case Answer::EndlessContinue: return {"", times("HTTP/1.1 100 Continue\r\n\r\n", 100), 0, false};
    case Answer::EndlessBody:
        return {"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nTransfer-Encoding: chunked\r\n\r\n",
                times("1\r\n#\r\n", 1000), 0, false};
    case Answer::RedirectThenHangUp:
        return {"HTTP/1.1 301 Moved Permanently\r\nLocation: /\r\nContent-Length: 0\r\n\r\n", "", 0, true};
    case Answer::PasswordDemand:
        return {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"CUPS\"\r\n"
                "Content-Length: 0\r\n\r\n",
                "", 0, false};
    }
    return {};
}

// out holds the bytes not yet sent, and next is the earliest time that again may be queued. shut
// marks a write side already shut down.
struct Peer {
    int fd;
    std::string out;
    std::chrono::steady_clock::time_point next;
    bool shut = false;
};

// Serves every connection at once until killed. It reads whatever the client sends, so
// that a hang-up reaches the client as an end of its reply and not as a reset.
[[noreturn]] void Serve(int listener, const Script& script) {
    std::vector<Peer> peers;
    char scratch[65536];
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        for (Peer& p : peers) {
            // A peer gets again only when it is not shut, has nothing left to send and has reached
            // next.
            if (p.shut || !p.out.empty() || script.again.empty() || now < p.next) continue;
            p.out = script.again;
            p.next = now + std::chrono::milliseconds(script.everyMs);
        }
        // fds[0] is the listener and fds[i + 1] matches peers[i]. New peers are added only after
        // the loop, so this pairing holds.
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const Peer& p : peers)
            fds.push_back({p.fd, static_cast<short>(POLLIN | (p.out.empty() ? 0 : POLLOUT)), 0});
        ::poll(fds.data(), fds.size(), 10);
        std::vector<Peer> kept;
        for (size_t i = 0; i < peers.size(); ++i) {
            Peer& p = peers[i];
            bool gone = false;
            if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))
                gone = ::recv(p.fd, scratch, sizeof scratch, MSG_DONTWAIT) == 0;
            if (!gone && !p.out.empty() && (fds[i + 1].revents & POLLOUT)) {
                // MSG_NOSIGNAL keeps a vanished client from killing the child with SIGPIPE. A
                // partial send removes only the bytes that went.
                ssize_t n = ::send(p.fd, p.out.data(), p.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) p.out.erase(0, static_cast<size_t>(n));
                else if (n < 0 && errno != EAGAIN && errno != EINTR) gone = true;
            }
            // Shutting only the write side gives the client an end of reply while the server still
            // reads, until the client closes.
            if (!gone && script.hangUp && p.out.empty() && !p.shut) {
                ::shutdown(p.fd, SHUT_WR);
                p.shut = true;
            }
            if (gone) ::close(p.fd);
            else kept.push_back(p);
        }
        peers.swap(kept);
        if (fds[0].revents & POLLIN) {
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            // next is now, so again may follow as soon as first has drained.
            if (fd >= 0) peers.push_back({fd, script.first, std::chrono::steady_clock::now(), false});
        }
    }
}

}  // namespace

// fflush keeps buffered output from being written twice after the fork. The child enters Serve and
// never returns. The parent closes its copy of the listener, so only the child holds it. A failed
// fork leaves CUPS_SERVER unset and Ok() false.
MisbehavingCupsServer::MisbehavingCupsServer(Answer answer) {
    std::string path = dir.Path() + "/cups.sock";
    int listener = ListenAt(path);
    if (listener < 0) return;
    Script script = ScriptFor(answer);
    std::fflush(nullptr);
    pid = ::fork();
    if (pid == 0) Serve(listener, script);
    ::close(listener);
    if (pid > 0) UseCupsServer(path);
}

// SIGKILL is the only end for Serve's endless loop; waitpid reaps the child.
MisbehavingCupsServer::~MisbehavingCupsServer() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ForgetCupsServer();
}

}  // namespace wytest
