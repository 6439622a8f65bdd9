// A caller whose main returns while other threads of it are still inside the SDK, started
// by exit_threads_test as: exit_child <case> <port> [<file>]. <port> is a TCP port on
// 127.0.0.1, or a serial device name for the serial case; <file> is where the busy case's
// file handles write.
//
// It prints kOpenLine once its handle is open (the test's printer then acts: sends a byte,
// hangs up or stays silent, as the case needs), and kReturnsLine as the last thing before
// main returns (exit_child.h).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "exit_child.h"
#include "wyprinter.h"

using namespace exitchild;

namespace {

std::atomic<bool> entered{false};
std::atomic<bool> waitReturned{false};
std::atomic<bool> exiting{false};
void* handle = nullptr;
const char* filePath = nullptr;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void SleepLong() { std::this_thread::sleep_for(std::chrono::seconds(60)); }

void SleepingRead(const char*, int, void*) {
    entered = true;
    SleepLong();
}

void SleepingClosed(void*) {
    entered = true;
    SleepLong();
}

// Once main is about to return, keeps calling into the SDK for as long as the process
// lives: on its own handle (which its first close closes) and on file handles it opens.
void BusyRead(const char*, int, void*) {
    entered = true;
    while (!exiting.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (;;) {
        WyPort_Write(handle, "x", 1, 10);
        WyPos_QueryPrinterStatus(handle, 1);
        WyPort_SetReadCallback(handle, &BusyRead, nullptr);
        WyPort_Close(handle);
        if (void* file = WyPort_OpenFile(filePath)) {
            WyPort_Write(file, "y", 1, 10);
            WyPort_Close(file);
        }
    }
}

bool WaitFor(const std::atomic<bool>& flag, int ms) {
    for (int i = 0; i < ms && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

// Runs wait on a thread of its own, which the process leaves behind when it exits.
template <typename F>
void StartWaiting(F wait) {
    std::thread([wait] {
        wait();
        waitReturned = true;
    }).detach();
}

void CloseHandle() { WyPort_Close(handle); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return kUsage;
    const std::string what = argv[1];
    filePath = argc > 3 ? argv[3] : "/dev/null";
    handle = what == "serial-read-callback" ? WyPort_OpenCom(argv[2], 9600, 8, 0, 0, 0)
                                            : WyPort_OpenTcp("127.0.0.1", std::atoi(argv[2]), 2000);
    if (!handle) return kNotOpened;

    if (what == "tcp-read-callback" || what == "serial-read-callback") {
        WyPort_SetReadCallback(handle, &SleepingRead, nullptr);
        Say(kOpenLine);
        if (!WaitFor(entered, 10000)) return kNoCallback;
        StartWaiting(&CloseHandle);
    } else if (what == "close-under-way") {
        WyPort_SetClosedCallback(handle, &SleepingClosed, nullptr);
        Say(kOpenLine);
        StartWaiting(&CloseHandle);  // its closed callback sleeps on this thread
        if (!WaitFor(entered, 10000)) return kNoCallback;
        StartWaiting(&CloseHandle);
    } else if (what == "lost-connection") {
        WyPort_SetClosedCallback(handle, &SleepingClosed, nullptr);
        Say(kOpenLine);
        if (!WaitFor(entered, 10000)) return kNoCallback;  // on the port's closing thread
        StartWaiting(&CloseHandle);
    } else if (what == "query") {
        Say(kOpenLine);
        StartWaiting([] { WyPos_QueryPrinterStatus(handle, 60000); });
    } else if (what == "calls-go-on") {
        WyPort_SetReadCallback(handle, &BusyRead, nullptr);
        Say(kOpenLine);
        if (!WaitFor(entered, 10000)) return kNoCallback;
        StartWaiting(&CloseHandle);
    } else {
        return kUsage;
    }
    // Long enough for the waiting thread to be inside its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (waitReturned.load()) return kDidNotWait;
    exiting = true;
    Say(kReturnsLine);
    return 0;
}
