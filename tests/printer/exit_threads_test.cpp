// A caller's main returns while other threads of it wait, query or call back inside the
// SDK: the process must end at once all the same, and without a crash. Each case runs
// exit_child, a plain caller of the shared library, and times its exit from the moment it
// says its main returns.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "devicetest.h"
#include "exit_child.h"
#include "wypeer.h"
#include "wytest.h"

namespace {

using Clock = std::chrono::steady_clock;

// exit_child with its standard output on a pipe; killed if it is still there at the end.
class ExitChild {
public:
    explicit ExitChild(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) return;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(WY_EXIT_CHILD));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The thread sanitizer pauses a second at exit for threads to finish, whatever the
        // program does; the time measured is the program's own.
        std::vector<std::string> environment;
        bool tsanOptions = false;
        for (char** e = environ; *e; ++e) {
            environment.emplace_back(*e);
            if (environment.back().rfind("TSAN_OPTIONS=", 0) == 0) {
                environment.back() += ":atexit_sleep_ms=0";
                tsanOptions = true;
            }
        }
        if (!tsanOptions) environment.emplace_back("TSAN_OPTIONS=atexit_sleep_ms=0");
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execve(WY_EXIT_CHILD, argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        output = out[0];
    }
    ~ExitChild() {
        if (pid > 0 && !ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (output >= 0) ::close(output);
    }
    ExitChild(const ExitChild&) = delete;
    ExitChild& operator=(const ExitChild&) = delete;

    // Whether the child printed line within timeoutMs (the SDK's own traces may come
    // between).
    bool Says(const std::string& line, int timeoutMs) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::size_t eol;
            while ((eol = pending.find('\n')) != std::string::npos) {
                std::string got = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                if (got == line) return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{output, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[512];
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Waits up to timeoutMs for the child to end: true with its wait status.
    bool Ends(int timeoutMs, int& status) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (Clock::now() < end);
        return false;
    }

    bool Started() const { return pid > 0 && output >= 0; }

private:
    pid_t pid = -1;
    int output = -1;
    bool ended = false;
    std::string pending;
};

std::string Describe(int status) {
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        std::string text = "exit code " + std::to_string(code);
        switch (code) {
        case exitchild::kNotOpened: return text + ": the handle did not open";
        case exitchild::kNoCallback: return text + ": the callback never began";
        case exitchild::kDidNotWait: return text + ": the waiting call returned before main did";
        default: return text;
        }
    }
    if (WIFSIGNALED(status)) return std::string("killed by ") + ::strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// What the printer does once the child's handle is open.
enum class Printer { SendsAByte, HangsUp, StaysSilent };

struct ExitCase {
    const char* name;  // the child's case
    bool serial;       // on a pseudo-terminal instead of TCP
    Printer printer;
};

const ExitCase kExitCases[] = {
    // A close waits for a read callback that sleeps 60 s.
    {"tcp-read-callback", false, Printer::SendsAByte},
    {"serial-read-callback", true, Printer::SendsAByte},
    // A second close waits for a close under way whose closed callback sleeps 60 s.
    {"close-under-way", false, Printer::StaysSilent},
    // The owner's close waits for the closing thread, whose closed callback sleeps 60 s.
    {"lost-connection", false, Printer::HangsUp},
    // A status query waits 60 s for a reply that never comes.
    {"query", false, Printer::StaysSilent},
    // A close waits for a read callback that, as exit runs, keeps calling into the SDK on
    // its closed handle and on file handles it opens and closes.
    {"calls-go-on", false, Printer::SendsAByte},
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitWhileInsideTheSdkTest : public ::testing::TestWithParam<ExitCase> {};

}  // namespace

TEST_P(ExitWhileInsideTheSdkTest, TheProcessEndsWithinTwoSecondsOfMainReturning) {
    const ExitCase& c = GetParam();
    if (!c.serial) WY_REQUIRE_PRIVATE_NETWORK();
    wytest::TempDir dir;
    wytest::PtyPair line;
    wytest::TcpListener listener;
    wytest::TcpPeer connection;
    const std::string port = c.serial ? line.DeviceName() : std::to_string(listener.Port());
    ExitChild child({c.name, port, dir.File("busy.bin")});
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.Says(exitchild::kOpenLine, 10000)) << "the child did not open its handle";
    if (!c.serial) {
        connection = listener.Accept();
        ASSERT_TRUE(connection.Ok());
    }
    if (c.printer == Printer::SendsAByte) {
        if (c.serial) {
            line.Write("x");
        } else {
            ASSERT_TRUE(connection.Send("x"));
        }
    } else if (c.printer == Printer::HangsUp) {
        connection.Close();
    }
    int status = 0;
    if (!child.Says(exitchild::kReturnsLine, 10000)) {
        ASSERT_TRUE(child.Ends(10000, status)) << "the child neither got to its end nor ended";
        FAIL() << "the child ended before its main returned: " << Describe(status);
    }
    const Clock::time_point returned = Clock::now();
    const bool ended = child.Ends(10000, status);
    const double seconds = std::chrono::duration<double>(Clock::now() - returned).count();
    ASSERT_TRUE(ended) << "still running 10 s after its main returned";
    EXPECT_LT(seconds, 2.0) << "the process ended " << seconds << " s after its main returned";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
    std::printf("%s: ended %.3f s after main returned\n", c.name, seconds);
}

INSTANTIATE_TEST_SUITE_P(, ExitWhileInsideTheSdkTest, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });
