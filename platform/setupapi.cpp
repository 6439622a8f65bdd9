/*
 * Builds device information sets on demand from the serial ports, parallel ports and USB printers
 * the platform reports, and hands each set out as a handle in the shared handle table.
 * SetupDiGetClassDevsA takes a snapshot into a DeviceSet that is never refreshed afterwards. Later
 * calls look the handle up and reach a device through the Reserved field of the caller's record.
 * SetupDiEnumDeviceInfo stores a device index there; SetupDiEnumDeviceInterfaces stores a packed
 * device and interface index, which SetupDiGetDeviceInterfaceDetailA unpacks. The set lives until
 * SetupDiDestroyDeviceInfoList removes it.
 */
#ifndef _WIN32

// Device information sets built from sysfs: the present serial and parallel ports (setup
// class Ports, and the serial ports also as the serial bus enumerator interface class)
// and the present USB printers with their printer interfaces.
#include "setupapi.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "handletable.h"
#include "kernel32.h"
#include "linuxdevices.h"

namespace {

// The setup class of ports; the same value is the serial bus enumerator interface class.
const GUID kPortsGuid = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
// In this file this GUID is both the class of each USB printer device and the class of its one
// interface.
const GUID kUsbPrintGuid = {0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

// Compares the two GUIDs byte for byte over the whole struct.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// The path is what SetupDiGetDeviceInterfaceDetailA copies out as DevicePath.
struct Interface {
    GUID guid;
    std::string path;
};

// description answers SPDRP_DEVICEDESC and friendlyName answers SPDRP_FRIENDLYNAME; an empty
// friendlyName means the device has no friendly name property.
struct Device {
    GUID classGuid;
    std::string description;
    std::string friendlyName;
    std::vector<Interface> interfaces;
};

// The position of a device in devices is the index that caller records carry in Reserved, so the
// vector must not be reordered once the handle is handed out.
class DeviceSet : public wyplatform::Object {
public:
    // Tells the handle table that CloseHandle must not close this object, so a set is ended
    // through SetupDiDestroyDeviceInfoList.
    bool ClosableByCloseHandle() const override { return false; }
    std::vector<Device> devices;
};

// Each port becomes one Ports-class device with one interface of the same GUID. For example, port
// number 3 gives the friendly name "<description> (COM3)" and the interface path \\.\COM3.
void AddSerialPorts(DeviceSet& set) {
    for (const wyplatform::SerialPortInfo& port : wyplatform::PresentSerialPorts()) {
        std::string com = "COM" + std::to_string(port.number);
        set.devices.push_back(
            {kPortsGuid, port.description, port.description + " (" + com + ")", {{kPortsGuid, "\\\\.\\" + com}}});
    }
}

// Parallel ports get no interfaces, so they appear in the setup-class listing and never in an
// interface listing; port 1 gives "Printer Port (LPT1)".
void AddParallelPorts(DeviceSet& set) {
    for (int n : wyplatform::PresentParallelPorts()) {
        std::string lpt = "LPT" + std::to_string(n);
        set.devices.push_back({kPortsGuid, "Printer Port", "Printer Port (" + lpt + ")", {}});
    }
}

void AddUsbPrinters(DeviceSet& set) {
    // The class of the USB printer devices themselves is not needed: their interfaces are.
    for (const wyplatform::UsbPrinterInfo& printer : wyplatform::PresentUsbPrinters())
        set.devices.push_back({kUsbPrintGuid, "USB Printing Support", "", {{kUsbPrintGuid, printer.interfacePath}}});
}

// Sets the thread's last error and returns FALSE, so each failing path is a single return.
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The set and the device a caller's record names, or null with the error set.
std::shared_ptr<DeviceSet> FindSet(HDEVINFO handle) {
    // Holding the returned shared_ptr keeps the set alive for the whole call; a null result from
    // the lookup becomes ERROR_INVALID_HANDLE.
    auto set = wyplatform::Find<DeviceSet>(handle);
    if (!set) SetLastError(ERROR_INVALID_HANDLE);
    return set;
}

// The record must have the exact cbSize and a Reserved index below this set's device count, as
// SetupDiEnumDeviceInfo wrote it. A null record, a wrong size or an index out of range fails with
// ERROR_INVALID_PARAMETER.
const Device* FindDevice(const DeviceSet& set, const SP_DEVINFO_DATA* data) {
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->Reserved >= set.devices.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return &set.devices[data->Reserved];
}

// Interface records carry the device index and the interface index within the device.
constexpr ULONG_PTR kInterfaceShift = 16;

}  // namespace

// With DIGCF_DEVICEINTERFACE the GUID names an interface class; otherwise it names a setup class,
// and only Ports yields devices. A GUID that matches nothing still returns a valid handle to an
// empty set. Flags other than these two, such as DIGCF_PRESENT, change nothing.
HDEVINFO SetupDiGetClassDevsA(const GUID* ClassGuid, PCSTR Enumerator, HWND, DWORD Flags) {
    if (!ClassGuid || (Flags & DIGCF_ALLCLASSES) || Enumerator) {
        SetLastError(ERROR_INVALID_PARAMETER);  // only single classes are listed here
        return INVALID_HANDLE_VALUE;
    }
    auto set = std::make_shared<DeviceSet>();
    if (Flags & DIGCF_DEVICEINTERFACE) {
        if (SameGuid(*ClassGuid, kPortsGuid)) AddSerialPorts(*set);
        if (SameGuid(*ClassGuid, kUsbPrintGuid)) AddUsbPrinters(*set);
    } else if (SameGuid(*ClassGuid, kPortsGuid)) {
        AddSerialPorts(*set);
        AddParallelPorts(*set);
    }
    // The handle table takes ownership of the set, and the returned handle is the key every later
    // call uses to find it.
    return wyplatform::AddObject(std::move(set));
}

// Callers step MemberIndex up from 0 until ERROR_NO_MORE_ITEMS. DevInst is the index plus 1, so it
// is never 0.
BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return FALSE;
    if (!DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA))
        return Fail(ERROR_INVALID_USER_BUFFER);
    if (MemberIndex >= set->devices.size()) return Fail(ERROR_NO_MORE_ITEMS);
    DeviceInfoData->ClassGuid = set->devices[MemberIndex].classGuid;
    DeviceInfoData->DevInst = MemberIndex + 1;
    DeviceInfoData->Reserved = MemberIndex;
    return TRUE;
}

// SPDRP_DEVICEDESC and SPDRP_FRIENDLYNAME are the only properties answered, both as REG_SZ. A USB
// printer has an empty friendly name, so asking it for SPDRP_FRIENDLYNAME gives
// ERROR_INVALID_DATA.
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                       DWORD Property, PDWORD PropertyRegDataType,
                                       PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                       PDWORD RequiredSize) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return FALSE;
    const Device* device = FindDevice(*set, DeviceInfoData);
    if (!device) return FALSE;
    const std::string* value = nullptr;
    if (Property == SPDRP_FRIENDLYNAME && !device->friendlyName.empty()) value = &device->friendlyName;
    if (Property == SPDRP_DEVICEDESC) value = &device->description;
    if (!value) return Fail(ERROR_INVALID_DATA);
    // The count includes the terminating NUL: "Printer Port (LPT1)" has 19 characters, so 20 bytes
    // are needed.
    DWORD needed = static_cast<DWORD>(value->size() + 1);
    // RequiredSize and the type are written before the buffer check, so a first call with a null
    // buffer learns the size for the second call.
    if (RequiredSize) *RequiredSize = needed;
    if (PropertyRegDataType) *PropertyRegDataType = REG_SZ;
    if (!PropertyBuffer || PropertyBufferSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(PropertyBuffer, value->c_str(), needed);
    return TRUE;
}

// MemberIndex counts only interfaces whose class matches. The scan covers every device, or just
// the one named by DeviceInfoData; with two serial ports, index 1 selects the second port's
// interface.
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                 const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                 PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return FALSE;
    if (!InterfaceClassGuid) return Fail(ERROR_INVALID_PARAMETER);
    if (!DeviceInterfaceData || DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
        return Fail(ERROR_INVALID_USER_BUFFER);
    size_t first = 0;
    size_t last = set->devices.size();
    if (DeviceInfoData) {
        // The record is validated before its Reserved field bounds the scan.
        if (!FindDevice(*set, DeviceInfoData)) return FALSE;
        first = DeviceInfoData->Reserved;
        last = first + 1;
    }
    DWORD seen = 0;
    for (size_t d = first; d < last; ++d) {
        const std::vector<Interface>& interfaces = set->devices[d].interfaces;
        for (size_t i = 0; i < interfaces.size(); ++i) {
            if (!SameGuid(interfaces[i].guid, *InterfaceClassGuid)) continue;
            if (seen++ != MemberIndex) continue;
            DeviceInterfaceData->InterfaceClassGuid = interfaces[i].guid;
            DeviceInterfaceData->Flags = SPINT_ACTIVE;
            // The low 16 bits hold the interface index and the bits above hold the device index;
            // device 2, interface 0 gives 0x20000.
            DeviceInterfaceData->Reserved = (d << kInterfaceShift) | i;
            return TRUE;
        }
    }
    return Fail(ERROR_NO_MORE_ITEMS);
}

BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO DeviceInfoSet,
                                      PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
                                      DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                      PSP_DEVINFO_DATA DeviceInfoData) {
    auto set = FindSet(DeviceInfoSet);
    if (!set) return FALSE;
    if (!DeviceInterfaceData || DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t d = DeviceInterfaceData->Reserved >> kInterfaceShift;
    size_t i = DeviceInterfaceData->Reserved & ((ULONG_PTR(1) << kInterfaceShift) - 1);
    if (d >= set->devices.size() || i >= set->devices[d].interfaces.size())
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string& path = set->devices[d].interfaces[i].path;
    // For \\.\COM3, an 8-character path, this is the offset of DevicePath plus 9.
    DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
    if (RequiredSize) *RequiredSize = needed;
    // A null buffer with size 0 is the size query and fails with ERROR_INSUFFICIENT_BUFFER after
    // RequiredSize is set.
    if (!DeviceInterfaceDetailData)
        return Fail(DeviceInterfaceDetailDataSize == 0 ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_USER_BUFFER);
    // cbSize must be the size of the fixed struct, not the size of the whole buffer.
    if (DeviceInterfaceDetailData->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A))
        return Fail(ERROR_INVALID_USER_BUFFER);
    if (DeviceInterfaceDetailDataSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(DeviceInterfaceDetailData->DevicePath, path.c_str(), path.size() + 1);
    // Filled in the way SetupDiEnumDeviceInfo fills it for device d, so it can be passed straight
    // to SetupDiGetDeviceRegistryPropertyA.
    if (DeviceInfoData) {
        if (DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
        DeviceInfoData->ClassGuid = set->devices[d].classGuid;
        DeviceInfoData->DevInst = static_cast<DWORD>(d + 1);
        DeviceInfoData->Reserved = d;
    }
    return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    // The handle must name a DeviceSet before removal, so other kinds of handle are not removed
    // through this call.
    if (!wyplatform::Find<DeviceSet>(DeviceInfoSet) || !wyplatform::RemoveObject(DeviceInfoSet))
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

#endif  // _WIN32
