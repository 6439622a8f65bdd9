/*
 * Each enumerator builds a WyNameListWriter over the caller's buffer, appends one name per item it
 * finds, and returns the writer's count while reporting its needed size through the optional
 * needed pointer. Serial and parallel port names are cut out of the friendly names of ports-class
 * devices. USB printers come from the USB print interface class, either as device paths or as
 * vendor and product ids read from those paths. Spooler queues come from the local printer list,
 * and addresses from resolving the host's own name. Every device list and buffer taken is released
 * before returning.
 */
#include "wyenumerators_win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel32.h"
#include "platform/setupapi.h"
#include "platform/winsock.h"
#include "platform/winspool.h"

namespace {

// The setup class of ports, also the serial bus enumerator interface class.
const GUID kPortsClassGuid = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
// GUID_DEVINTERFACE_USBPRINT
const GUID kUsbPrintGuid = {0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

// Lists the port names found in the friendly names of the ports-class devices that flags selects;
// a device whose friendly name cannot be read, or that holds no marker, adds nothing.
void ListPorts(DWORD flags, const char* marker, WyNameListWriter& list) {
    HDEVINFO set = SetupDiGetClassDevsA(&kPortsClassGuid, nullptr, nullptr, flags);
    if (set == INVALID_HANDLE_VALUE) return;
    SP_DEVINFO_DATA device;
    std::memset(&device, 0, sizeof device);
    device.cbSize = sizeof(SP_DEVINFO_DATA);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        char friendlyName[260];
        std::memset(friendlyName, 0, sizeof friendlyName);
        DWORD type = 0;
        DWORD required = 0;
        // The size passed is one below the zeroed buffer, so the last byte stays zero and the name
        // is terminated even when the property fills the rest.
        if (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_FRIENDLYNAME, &type,
                                               reinterpret_cast<PBYTE>(friendlyName),
                                               sizeof friendlyName - 1, &required))
            continue;
        if (const char* name = WyPortNameInFriendlyName(friendlyName, marker)) list.Append(name);
    }
    SetupDiDestroyDeviceInfoList(set);
}

// Calls visit with the device interface path of every present USB printer.
template <typename Visit>
void ForEachUsbPrinterPath(Visit visit) {
    HDEVINFO set = SetupDiGetClassDevsA(&kUsbPrintGuid, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return;
    SP_DEVINFO_DATA device;
    std::memset(&device, 0, sizeof device);
    device.cbSize = sizeof(SP_DEVINFO_DATA);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        SP_DEVICE_INTERFACE_DATA record;
        std::memset(&record, 0, sizeof record);
        record.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
        for (DWORD member = 0;
             SetupDiEnumDeviceInterfaces(set, &device, &kUsbPrintGuid, member, &record); ++member) {
            DWORD required = 0;
            // This first call, with no buffer, only fills required with the size of the detail
            // record and its path. The cbSize set below is the fixed record size, as the API
            // expects, not required.
            SetupDiGetDeviceInterfaceDetailA(set, &record, nullptr, 0, &required, nullptr);
            auto* detail = static_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(std::malloc(required));
            if (!detail) continue;
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
            if (SetupDiGetDeviceInterfaceDetailA(set, &record, detail, required, &required, nullptr))
                visit(detail->DevicePath);
            std::free(detail);
        }
    }
    SetupDiDestroyDeviceInfoList(set);
}

int Finish(const WyNameListWriter& list, int* needed) {
    if (needed) *needed = list.Needed();
    return list.Count();
}

}  // namespace

// Worked: in "Communications Port (COM1)" close lies five bytes past open, so the ")" becomes a
// zero and "COM1" is returned. "(COM)" gives a gap of 4, and a ")" before the marker gives a
// negative gap; both return null.
const char* WyPortNameInFriendlyName(char* friendlyName, const char* marker) {
    char* open = std::strstr(friendlyName, marker);
    char* close = std::strchr(friendlyName, ')');
    if (!open || !close || close - open <= 4) return nullptr;
    *close = '\0';
    return open + 1;
}

int WyComIOEnumerator_win::Enumerate(char* buffer, unsigned size, int* needed) {
    WyNameListWriter list(buffer, size);
    ListPorts(DIGCF_PRESENT | DIGCF_DEVICEINTERFACE, "(COM", list);
    return Finish(list, needed);
}

int WyLptIOEnumerator_win::Enumerate(char* buffer, unsigned size, int* needed) {
    WyNameListWriter list(buffer, size);
    ListPorts(DIGCF_PRESENT, "(LPT", list);
    return Finish(list, needed);
}

int WyUsbIOEnumerator_win::Enumerate(char* buffer, unsigned size, int* needed) {
    WyNameListWriter list(buffer, size);
    ForEachUsbPrinterPath([&](const char* path) { list.Append(path); });
    return Finish(list, needed);
}

int WyPrnIOEnumerator_win::Enumerate(char* buffer, unsigned size, int* needed) {
    WyNameListWriter list(buffer, size);
    DWORD required = 0;
    DWORD returned = 0;
    // The first call only asks for the size of the level 2 records; a buffer is taken and the call
    // repeated only when it fails for want of space, and any other outcome leaves the list empty.
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &required, &returned) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        auto* records = static_cast<BYTE*>(std::malloc(required));
        if (records) {
            if (EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, records, required, &required, &returned)) {
                auto* printers = reinterpret_cast<PRINTER_INFO_2A*>(records);
                for (DWORD i = 0; i < returned; ++i)
                    if (printers[i].pPrinterName) list.Append(printers[i].pPrinterName);
            }
            std::free(records);
        }
    }
    return Finish(list, needed);
}

int WyUsbVidPidEnumerator_win::Enumerate(char* buffer, unsigned size, int* needed) {
    WyNameListWriter list(buffer, size);
    ForEachUsbPrinterPath([&](const char* path) {
        // With no filters set every path is kept; otherwise a path is listed only when
        // MatchesFilter accepts it.
        if (filterCount != 0 && !MatchesFilter(path)) return;
        char text[100];
        std::memset(text, 0, sizeof text);
        const char* vid = std::strstr(path, "vid_");
        const char* pid = std::strstr(path, "pid_");
        if (!vid || !pid) return;
        // strtol reads hex digits up to the first other character and the mask keeps 16 bits:
        // "vid_04b8&pid_0202" yields "VID:0x04B8,PID:0x0202".
        unsigned vendor = static_cast<unsigned>(std::strtol(vid + 4, nullptr, 16)) & 0xFFFFu;
        unsigned product = static_cast<unsigned>(std::strtol(pid + 4, nullptr, 16)) & 0xFFFFu;
        std::snprintf(text, sizeof text, "VID:0x%04X,PID:0x%04X", vendor, product);
        list.Append(text);
    });
    return Finish(list, needed);
}

int WyHostIPEnumerator_win::Enumerate(char* buffer, unsigned size, int* needed) {
    WyNameListWriter list(buffer, size);
    char host[300];
    std::memset(host, 0, sizeof host);
    // A failed gethostname or lookup leaves the list empty; each entry address is copied into an
    // in_addr and appended in dotted form.
    if (gethostname(host, sizeof host) == 0) {
        if (struct hostent* entry = gethostbyname(host)) {
            for (char** address = entry->h_addr_list; *address; ++address) {
                struct in_addr ip;
                std::memcpy(&ip, *address, sizeof ip);
                list.Append(inet_ntoa(ip));
            }
        }
    }
    return Finish(list, needed);
}
