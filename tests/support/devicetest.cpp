// The termios2 interface reads arbitrary rates; it cannot be mixed with <termios.h>.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "devicetest.h"
#include "platform/devicefile.h"
#include "platform/linuxdevices.h"

namespace wytest {

PtyPair::PtyPair() {
    // The master must be granted and unlocked before its slave can be opened, and any failure
    // throws so no half-built pair is used.
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slavePath = ::ptsname(master);
    // O_NOCTTY keeps the slave from becoming the test process's controlling terminal.
    slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) throw std::runtime_error("cannot open " + slavePath);
    struct termios2 t;
    ::ioctl(slave, TCGETS2, &t);
    // Clearing the input, output and local flags, with VMIN 1 and VTIME 0, lets bytes pass
    // unchanged and makes a read return once one byte is there.
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::ioctl(slave, TCSETS2, &t);
}

PtyPair::~PtyPair() {
    // Output on the slave is resumed before closing, which undoes a StopOutput(true) the test may
    // have left in place.
    if (slave >= 0) {
        ::ioctl(slave, TCXONC, TCOON);
        ::close(slave);
    }
    CloseMaster();
}

void PtyPair::Write(const std::string& bytes) {
    size_t done = 0;
    // write may take fewer bytes than offered, so the loop keeps going until all are sent and
    // throws on a zero or failed write.
    while (done < bytes.size()) {
        ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
        done += static_cast<size_t>(n);
    }
}

std::string PtyPair::Read(size_t count, int timeoutMs) {
    std::string got;
    // The deadline is fixed once, so each poll waits only for the time left: with a 100 ms timeout
    // and 4 bytes read at 30 ms, the next poll waits about 70 ms.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        struct pollfd p = {master, POLLIN, 0};
        // A poll that times out or fails loops back to the deadline check instead of reading.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        // At most the bytes still wanted are read, so Read never returns more than count, and it
        // returns fewer on timeout or end of input.
        ssize_t n = ::read(master, buf, std::min(sizeof buf, count - got.size()));
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

void PtyPair::CloseMaster() {
    // Setting master to -1 makes a second call, and the later one from the destructor, close
    // nothing.
    if (master >= 0) ::close(master);
    master = -1;
}

LineSettings PtyPair::Settings() const {
    struct termios2 t;
    if (::ioctl(slave, TCGETS2, &t) != 0) throw std::runtime_error("TCGETS2 failed");
    LineSettings s;
    // An arbitrary rate is flagged by BOTHER with the rate in c_ospeed, and the listed standard
    // constants then replace baud with their numeric rate, while unlisted constants keep c_ospeed.
    s.otherRate = (t.c_cflag & CBAUD) == BOTHER;
    s.baud = t.c_ospeed;
    switch (t.c_cflag & CBAUD) {
    case B1200: s.baud = 1200; break;
    case B2400: s.baud = 2400; break;
    case B9600: s.baud = 9600; break;
    case B19200: s.baud = 19200; break;
    case B115200: s.baud = 115200; break;
    default: break;
    }
    // Without INPCK parity reads as 'N'; CMSPAR turns odd and even into mark ('M') and space
    // ('S').
    if (!(t.c_iflag & INPCK)) s.parity = 'N';
    else if (t.c_cflag & CMSPAR) s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
    else s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    s.xonXoffOutput = t.c_iflag & IXON;
    s.xonXoffInput = t.c_iflag & IXOFF;
    s.rtsCts = t.c_cflag & CRTSCTS;
    s.xonChar = t.c_cc[VSTART];
    s.xoffChar = t.c_cc[VSTOP];
    // The line counts as raw only when none of the listed line, output or input processing flags
    // is set.
    s.raw = !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_oflag & OPOST) &&
            !(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP));
    s.localAndRead = (t.c_cflag & CLOCAL) && (t.c_cflag & CREAD);
    return s;
}

int PtyPair::BytesWaitingAtSlave() const {
    int n = 0;
    ::ioctl(slave, FIONREAD, &n);
    return n;
}

// TCOOFF suspends output on the slave and TCOON resumes it.
void PtyPair::StopOutput(bool stop) { ::ioctl(slave, TCXONC, stop ? TCOOFF : TCOON); }

// ---------------------------------------------------------------------------------------

FakeDeviceTree::FakeDeviceTree() {
    MakeDirs(dir.Path() + "/dev/usb");
    MakeDirs(dir.Path() + "/sys/class");
    // The platform's sysfs and dev roots point into the temporary directory until the destructor
    // sets them back to nullptr.
    WyPlatform_SetSysfsRoot((dir.Path() + "/sys").c_str());
    WyPlatform_SetDevRoot((dir.Path() + "/dev").c_str());
}

FakeDeviceTree::~FakeDeviceTree() {
    WyPlatform_SetSysfsRoot(nullptr);
    WyPlatform_SetDevRoot(nullptr);
}

void FakeDeviceTree::MakeDirs(const std::string& path) { std::filesystem::create_directories(path); }

void FakeDeviceTree::LinkDevice(const std::string& node, const std::string& target) {
    // The node under the fake dev root becomes a symbolic link to target.
    std::filesystem::create_symlink(target, DevPath(node));
}

void FakeDeviceTree::MakeFifo(const std::string& node) {
    if (::mkfifo(DevPath(node).c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

void FakeDeviceTree::MakeRegularFile(const std::string& node) { WriteFile(DevPath(node), "data"); }

void FakeDeviceTree::AddSerialPort(const std::string& ttyName, const char* type) {
    std::string tty = dir.Path() + "/sys/class/tty/" + ttyName;
    MakeDirs(tty + "/device");
    // The type file is written only when a type is given, with a trailing newline.
    if (type) WriteFile(tty + "/type", std::string(type) + "\n");
}

void FakeDeviceTree::AddVirtualTty(const std::string& ttyName) {
    // Unlike AddSerialPort, a virtual tty gets no device subdirectory.
    MakeDirs(dir.Path() + "/sys/class/tty/" + ttyName);
}

void FakeDeviceTree::AddParallelPort(int minor) {
    MakeDirs(dir.Path() + "/sys/class/printer/lp" + std::to_string(minor));
}

void FakeDeviceTree::AddUsbPrinter(int minor, unsigned vid, unsigned pid, const std::string& serial) {
    // As in sysfs: the class entry's "device" link leads to the printer interface, whose
    // parent is the USB device with the ids.
    std::string usbDevice = dir.Path() + "/sys/devices/usb1/1-" + std::to_string(minor + 1);
    // With minor 0 the interface is usb1/1-1/1-1:1.0 under the USB device usb1/1-1.
    std::string interface = usbDevice + "/1-" + std::to_string(minor + 1) + ":1.0";
    MakeDirs(interface);
    char text[16];
    // Ids are written as four lower-case hex digits and a newline, so vid 0x1a2b gives "1a2b\n".
    std::snprintf(text, sizeof text, "%04x\n", vid);
    WriteFile(usbDevice + "/idVendor", text);
    std::snprintf(text, sizeof text, "%04x\n", pid);
    WriteFile(usbDevice + "/idProduct", text);
    if (!serial.empty()) WriteFile(usbDevice + "/serial", serial + "\n");
    std::string entry = dir.Path() + "/sys/class/usbmisc/lp" + std::to_string(minor);
    MakeDirs(entry);
    std::filesystem::create_symlink(interface, entry + "/device");
}

// ---------------------------------------------------------------------------------------

int PendingOperations(HANDLE handle, bool writes) {
    std::shared_ptr<wyplatform::DeviceFile> device = wyplatform::FindDevice(handle);
    // An unknown handle counts as no pending operations.
    if (!device) return 0;
    std::lock_guard<std::mutex> lock(device->mutex);
    int count = 0;
    // Passing writes true counts the operations that are not reads, and the device mutex is held
    // while the list is walked.
    for (const wyplatform::PendingOperation& op : device->pending)
        if (op.isRead != writes) ++count;
    return count;
}

// ---------------------------------------------------------------------------------------

void PortRecorder::OnRead(const char* data, int length, void* user) {
    auto* self = static_cast<PortRecorder*>(user);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->bytes.append(data, static_cast<size_t>(length));
    // Each callback's length is kept beside the bytes, so tests can see how the data was split
    // into chunks.
    self->chunkLengths.push_back(length);
}

void PortRecorder::OnClosed(void* user) { static_cast<PortRecorder*>(user)->closedCalls.fetch_add(1); }

// Bytes and ChunkLengths return copies taken under the lock, so the reader thread can keep
// appending.
std::string PortRecorder::Bytes() {
    std::lock_guard<std::mutex> lock(mutex);
    return bytes;
}

std::vector<int> PortRecorder::ChunkLengths() {
    std::lock_guard<std::mutex> lock(mutex);
    return chunkLengths;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        // After the deadline the condition is tested once more, so one that turns true right at
        // the end still counts as met.
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The call's wall time is measured on the steady clock and truncated to whole milliseconds.
long long ElapsedMs(const std::function<void()>& call) {
    auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace wytest
