/*
 * Starts a program by name from a fixed list of folders with posix_spawn, trying each folder in
 * turn and keeping the first useful reason for failure. RunProgram adds a blocking wait for the
 * child's exit status. The child inherits this process's environment and, when asked, has its
 * standard output sent to /dev/null.
 */
#include "wyprogram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace wytest {

const std::vector<std::string>& SystemProgramFolders() {
    static const std::vector<std::string> folders = {"/usr/sbin", "/sbin"};
    return folders;
}

pid_t StartProgram(const std::vector<std::string>& folders, const std::vector<std::string>& args,
                   bool quietOutput, std::string& error) {
    // at(0) throws std::out_of_range when args is empty.
    const std::string& name = args.at(0);
    std::vector<char*> argv;
    // The pointers stay valid while args lives; the const_cast only fits posix_spawn's char*
    // argument array.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens /dev/null as descriptor 1 in the child only; the parent's output is untouched.
    if (quietOutput) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // As a shell's search does, a file that cannot be run does not end the search; the
    // first such file is the reason given when no folder has one that runs.
    std::string reason;
    pid_t pid = -1;
    for (const std::string& folder : folders) {
        std::string path = folder + "/" + name;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0) {
            // A missing file or a path part that is not a folder stays quiet; any other stat error
            // becomes the reason, but only if none was kept yet.
            if (errno != ENOENT && errno != ENOTDIR && reason.empty())
                reason = path + ": " + std::strerror(errno);
            continue;
        }
        // The full path is spawned directly, with no PATH search.
        int failed = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
        if (failed == 0) break;
        pid = -1;
        if (reason.empty())
            reason = failed == EACCES ? path + " is not executable"
                                      : path + " cannot be run: " + std::strerror(failed);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (pid > 0) return pid;
    // With no reason, no folder held the file; for folders {"/usr/sbin", "/sbin"} the error ends
    // in "not found in /usr/sbin, /sbin".
    if (reason.empty()) {
        reason = "not found in";
        for (size_t i = 0; i < folders.size(); ++i) reason += (i ? ", " : " ") + folders[i];
    }
    error = "cannot start " + name + ": " + reason;
    return -1;
}

int RunProgram(const std::vector<std::string>& folders, const std::vector<std::string>& args,
               bool quietOutput, std::string& error) {
    pid_t child = StartProgram(folders, args, quietOutput, error);
    if (child < 0) return -1;
    int status = 0;
    // A wait cut short by a signal (EINTR) is simply repeated.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            error = args[0] + ": waiting for it failed: " + std::strerror(errno);
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    error = args[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
}

}  // namespace wytest
