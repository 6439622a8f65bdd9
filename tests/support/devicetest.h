// Test devices for the device ports: a pseudo-terminal pair standing for a serial line,
// USB printer or parallel port, a fake sysfs and /dev tree that the stand-in is pointed
// at, a look at the operations a port has pending on its device, and a thread-safe
// recorder of a port's read and closed callbacks.
#ifndef WY_DEVICETEST_H
#define WY_DEVICETEST_H

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "wytest.h"

namespace wytest {

// The line settings of a tty as the kernel holds them. A pseudo-terminal keeps every
// setting but the character size and the parity-enable bit (its driver forces 8 bits
// without parity), so the parity is read from the input check and the parity kind bits.
struct LineSettings {
    unsigned baud = 0;
    bool otherRate = false;  // the rate is set through the arbitrary-rate interface
    char parity = '?';  // N, O, E, M (mark) or S (space)
    int stopBits = 0;   // 1 or 2 (CSTOPB)
    bool xonXoffOutput = false;
    bool xonXoffInput = false;
    bool rtsCts = false;
    unsigned char xonChar = 0;
    unsigned char xoffChar = 0;
    bool raw = false;  // no canonical input, echo, signals or output processing
    bool localAndRead = false;  // CLOCAL and CREAD
};

// A pseudo-terminal pair. The slave is what a port opens; the test talks through the
// master. The slave starts in raw mode.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath; }
    std::string DeviceName() const { return "\\\\.\\" + slavePath; }  // \\.\/dev/pts/N
    int Master() const { return master; }

    void Write(const std::string& bytes);
    // Reads from the master until count bytes came or timeoutMs passed.
    std::string Read(size_t count, int timeoutMs);
    void CloseMaster();
    LineSettings Settings() const;
    int BytesWaitingAtSlave() const;
    // Stops (or restarts) the slave's output, so that the device takes no more bytes.
    void StopOutput(bool stop);

private:
    int master = -1;
    int slave = -1;  // the test's own descriptor of the slave, for settings and flow
    std::string slavePath;
};

// A temporary sysfs and /dev tree; the stand-in looks there while the object lives.
class FakeDeviceTree {
public:
    FakeDeviceTree();
    ~FakeDeviceTree();
    FakeDeviceTree(const FakeDeviceTree&) = delete;
    FakeDeviceTree& operator=(const FakeDeviceTree&) = delete;

    std::string DevPath(const std::string& node) const { return dir.Path() + "/dev/" + node; }
    // dev/<node> as a link to a real device (a pseudo-terminal slave).
    void LinkDevice(const std::string& node, const std::string& target);
    void MakeFifo(const std::string& node);
    void MakeRegularFile(const std::string& node);
    // sys/class/tty/<name> with a device behind it; type is the 8250 "type" attribute.
    void AddSerialPort(const std::string& ttyName, const char* type = nullptr);
    void AddVirtualTty(const std::string& ttyName);  // no device behind it
    void AddParallelPort(int minor);
    // sys/class/usbmisc/lp<minor> on an interface of a USB device with these ids.
    void AddUsbPrinter(int minor, unsigned vid, unsigned pid, const std::string& serial = "");

private:
    void MakeDirs(const std::string& path);
    TempDir dir;
};

// The overlapped writes (or reads) that the device behind handle holds pending now. A
// thread whose operation is counted here is waiting inside it: a close from now on meets
// that wait, not a call that has yet to begin.
int PendingOperations(HANDLE handle, bool writes);

// Records a port's read and closed callbacks from any thread.
class PortRecorder {
public:
    static void OnRead(const char* data, int length, void* user);
    static void OnClosed(void* user);

    std::string Bytes();
    std::vector<int> ChunkLengths();
    int ClosedCalls() const { return closedCalls.load(); }

private:
    std::mutex mutex;
    std::string bytes;
    std::vector<int> chunkLengths;
    std::atomic<int> closedCalls{0};
};

// Polls a condition every millisecond until it holds or timeoutMs passed.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

// Milliseconds that a call took.
long long ElapsedMs(const std::function<void()>& call);

}  // namespace wytest

#endif
