#include "wychild.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace wytest {

bool LimitAddressSpace() {
    // The C library keeps the stacks of ended threads for reuse; threads that hold on to
    // them first make the next thread need a new stack.
    for (int i = 0; i < 8; ++i)
        std::thread([] { std::this_thread::sleep_for(std::chrono::seconds(20)); }).detach();
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (pages <= 0) return false;
    rlimit limit;
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (1 << 20);
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

int RunInChild(const std::function<int()>& body, unsigned limitSeconds) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::alarm(limitSeconds);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace wytest
