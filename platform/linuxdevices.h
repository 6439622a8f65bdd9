// Where the stand-in finds the machine's ports on Linux: the device-name table of the
// serial, parallel and USB printer ports, and the sysfs facts the enumeration reports.
// The sysfs and /dev roots can be pointed at a test tree.
#ifndef WY_PLATFORM_LINUXDEVICES_H
#define WY_PLATFORM_LINUXDEVICES_H

#ifndef _WIN32

#include <string>
#include <vector>

// Test seam: null restores "/sys" and "/dev".
void WyPlatform_SetSysfsRoot(const char* root);
void WyPlatform_SetDevRoot(const char* root);

namespace wyplatform {

std::string SysfsPath(const std::string& relative);
std::string DevPath(const std::string& relative);

// COM1-32 are ttyS0-31, COM33-64 ttyUSB0-31, COM65-96 ttyACM0-31; LPTn is lp(n-1).
// Empty for a number outside the table.
std::string ComNode(int n);
std::string LptNode(int n);

struct SerialPortInfo {
    int number;               // n of COMn
    std::string description;  // what the friendly name shows before " (COMn)"
};
std::vector<SerialPortInfo> PresentSerialPorts();
std::vector<int> PresentParallelPorts();  // n of LPTn

struct UsbPrinterInfo {
    int minor;                  // N of /dev/usb/lpN
    unsigned vendorId;
    unsigned productId;
    std::string interfacePath;  // "\\?\usb#vid_%04x&pid_%04x#<instance>#{GUID_DEVINTERFACE_USBPRINT}"
};
std::vector<UsbPrinterInfo> PresentUsbPrinters();

// The /dev node (relative to the /dev root, e.g. "usb/lp0") named by an interface path
// from PresentUsbPrinters; false when the text is not such a path.
bool UsbPrinterNodeFromPath(const char* path, std::string* node);

}  // namespace wyplatform

#endif  // _WIN32
#endif
