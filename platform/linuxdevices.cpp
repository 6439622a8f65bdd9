/*
 * Finds the serial, parallel and USB printer ports of a Linux machine from sysfs, and maps port
 * numbers and USB interface paths to /dev node names. Both roots sit in one never-destroyed record
 * behind a mutex, so every path builder reads them under the lock and a test can repoint them at
 * any time. PresentUsbPrinters builds each interface path from the parent USB device's ids and
 * serial number, and UsbPrinterNodeFromPath reads only the trailing lpN of the instance back out,
 * so the two must keep the same format.
 */
#ifndef _WIN32

#include "linuxdevices.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace {

// Never destroyed: the process may exit while another thread enumerates or opens a device.
struct Roots {
    // Guards both roots; every reader copies them out under it, so a root can change while paths
    // are being built.
    std::mutex mutex;
    std::string sysfs = "/sys";
    std::string dev = "/dev";
};

Roots& TheRoots() {
    // Allocated once and never deleted, so no destructor runs at exit; C++ makes this first-call
    // initialisation safe when threads race to it.
    static Roots* const roots = new Roots;
    return *roots;
}

// Closes every interface path that PresentUsbPrinters builds, and UsbPrinterNodeFromPath requires
// it, compared case-insensitively.
const char kUsbPrintGuidText[] = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// First line of a small sysfs attribute, without its line end; empty when unreadable.
std::string ReadAttribute(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::string();
    // getline has already dropped '\n'; this strips a trailing '\r' and spaces, so "0 \r" reads as
    // "0".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Numbers N of the directory entries named prefix + N, in ascending order.
std::vector<int> NumberedEntries(const std::string& dir, const char* prefix) {
    std::vector<int> numbers;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return numbers;
    size_t prefixLength = std::strlen(prefix);
    while (struct dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (std::strncmp(name, prefix, prefixLength) != 0) continue;
        const char* digits = name + prefixLength;
        // A bare prefix or more than four digits is skipped, which keeps atoi within 9999.
        if (*digits == '\0' || std::strlen(digits) > 4) continue;
        bool allDigits = true;
        for (const char* p = digits; *p; ++p) allDigits = allDigits && std::isdigit(static_cast<unsigned char>(*p));
        if (allDigits) numbers.push_back(std::atoi(digits));
    }
    ::closedir(d);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The USB device's own serial number as an instance name: only characters that cannot
// be mistaken for the path's separators.
std::string InstanceText(const std::string& serial, int minor) {
    std::string instance;
    for (char c : serial.substr(0, 64)) {
        bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        // Each other byte becomes '_', so serial "AB#1 2" with minor 0 gives "AB_1_2&lp0"; no '#'
        // ever reaches the instance, which the parser relies on.
        instance += plain ? c : '_';
    }
    // An empty serial leaves plain "lp0", without '&', which UsbPrinterNodeFromPath also accepts.
    if (!instance.empty()) instance += '&';
    return instance + "lp" + std::to_string(minor);
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) !=
            std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

}  // namespace

void WyPlatform_SetSysfsRoot(const char* root) {
    Roots& roots = TheRoots();
    std::lock_guard<std::mutex> lock(roots.mutex);
    roots.sysfs = root ? root : "/sys";
}

void WyPlatform_SetDevRoot(const char* root) {
    Roots& roots = TheRoots();
    std::lock_guard<std::mutex> lock(roots.mutex);
    roots.dev = root ? root : "/dev";
}

namespace wyplatform {

std::string SysfsPath(const std::string& relative) {
    Roots& roots = TheRoots();
    std::lock_guard<std::mutex> lock(roots.mutex);
    return roots.sysfs + "/" + relative;
}

std::string DevPath(const std::string& relative) {
    Roots& roots = TheRoots();
    std::lock_guard<std::mutex> lock(roots.mutex);
    return roots.dev + "/" + relative;
}

std::string ComNode(int n) {
    if (n >= 1 && n <= 32) return "ttyS" + std::to_string(n - 1);
    if (n >= 33 && n <= 64) return "ttyUSB" + std::to_string(n - 33);
    if (n >= 65 && n <= 96) return "ttyACM" + std::to_string(n - 65);
    return std::string();
}

std::string LptNode(int n) {
    if (n >= 1 && n <= 256) return "lp" + std::to_string(n - 1);
    return std::string();
}

std::vector<SerialPortInfo> PresentSerialPorts() {
    std::vector<SerialPortInfo> ports;
    // Every number from 1 to 96 is tried in turn, so the list comes out ascending by COM number.
    for (int n = 1; n <= 96; ++n) {
        std::string node = ComNode(n);
        std::string dir = SysfsPath("class/tty/" + node);
        // A tty without a device behind it is a virtual line, not a port.
        if (!Exists(dir + "/device")) continue;
        const char* description;
        if (n <= 32) {
            // The 8250 driver registers all its lines; type 0 means no UART answered.
            std::string type = ReadAttribute(dir + "/type");
            // An unreadable type attribute reads as "" and keeps the port.
            if (type == "0") continue;
            description = "Communications Port";
        } else if (n <= 64) {
            description = "USB Serial Port";
        } else {
            description = "USB Serial Device";
        }
        ports.push_back({n, description});
    }
    return ports;
}

std::vector<int> PresentParallelPorts() {
    std::vector<int> ports;
    for (int minor : NumberedEntries(SysfsPath("class/printer"), "lp")) ports.push_back(minor + 1);
    return ports;
}

std::vector<UsbPrinterInfo> PresentUsbPrinters() {
    std::vector<UsbPrinterInfo> printers;
    std::string classDir = SysfsPath("class/usbmisc");
    for (int minor : NumberedEntries(classDir, "lp")) {
        // lpN/device is the printer interface; the USB device with its ids is its parent.
        std::string link = classDir + "/lp" + std::to_string(minor) + "/device";
        char resolved[PATH_MAX];
        // realpath resolves the link to the interface directory; an entry whose link cannot be
        // resolved is skipped.
        if (!::realpath(link.c_str(), resolved)) continue;
        std::string usbDevice = resolved;
        size_t slash = usbDevice.rfind('/');
        if (slash == std::string::npos || slash == 0) continue;
        usbDevice.resize(slash);
        std::string vid = ReadAttribute(usbDevice + "/idVendor");
        std::string pid = ReadAttribute(usbDevice + "/idProduct");
        if (vid.empty() || pid.empty()) continue;
        UsbPrinterInfo info;
        info.minor = minor;
        // sysfs gives the ids as hex text; "1234" yields 0x1234, and the mask keeps 16 bits so
        // %04x prints exactly four digits.
        info.vendorId = static_cast<unsigned>(std::strtoul(vid.c_str(), nullptr, 16)) & 0xFFFFu;
        info.productId = static_cast<unsigned>(std::strtoul(pid.c_str(), nullptr, 16)) & 0xFFFFu;
        char head[64];
        std::snprintf(head, sizeof head, "\\\\?\\usb#vid_%04x&pid_%04x#", info.vendorId, info.productId);
        info.interfacePath = std::string(head) +
                             InstanceText(ReadAttribute(usbDevice + "/serial"), minor) + "#" +
                             kUsbPrintGuidText;
        printers.push_back(std::move(info));
    }
    return printers;
}

bool UsbPrinterNodeFromPath(const char* path, std::string* node) {
    if (!path || !StartsWithNoCase(path, "\\\\?\\usb#")) return false;
    std::string text = path;
    size_t guidLength = std::strlen(kUsbPrintGuidText);
    // The size test comes first so the subtraction below cannot wrap; the tail must be '#'
    // followed by the GUID.
    if (text.size() < guidLength + 1 ||
        !StartsWithNoCase(text.c_str() + text.size() - guidLength - 1,
                          (std::string("#") + kUsbPrintGuidText).c_str()))
        return false;
    text.resize(text.size() - guidLength - 1);
    size_t idsEnd = text.find('#', 8);
    if (idsEnd == std::string::npos) return false;
    std::string instance = text.substr(idsEnd + 1);
    if (instance.find('#') != std::string::npos) return false;
    // Only the text after the last '&' names the node: "AB_1_2&lp0" gives "lp0".
    size_t amp = instance.rfind('&');
    std::string last = amp == std::string::npos ? instance : instance.substr(amp + 1);
    // "lp" plus one to four digits, the same bound NumberedEntries applies, so "lp12345" is
    // refused.
    if (last.size() < 3 || last.size() > 6 || last.compare(0, 2, "lp") != 0) return false;
    for (size_t i = 2; i < last.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(last[i]))) return false;
    *node = "usb/" + last;
    return true;
}

}  // namespace wyplatform

#endif  // _WIN32
