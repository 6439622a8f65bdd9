/*
 * Windows USB port opened by vendor and product id. The text form of Open lets the portable base
 * parse the ids, and the base then calls OpenByVidPid here. That looks up the device's interface
 * path through the Windows USB enumerator, opens it, and once open sets a 64-byte chunk size and
 * starts the read thread.
 */
#include "wyusbvidpidio_win.h"

#include <cstdio>
#include <cstring>

#include "wyenumerators_win.h"

bool WyUsbBaseOnVidPidIO_win::Open(const char* text) { return WyUsbBaseOnVidPidIO::Open(text); }

bool WyUsbBaseOnVidPidIO_win::OpenByVidPid(int vid, int pid) {
    if (IsOpened()) return false;  // an open port keeps its device
    char path[260];
    std::memset(path, 0, sizeof path);
    // When no path is found, nothing is opened, so the check below answers false.
    if (FindDevicePath(vid, pid, path, sizeof path)) OpenDevice(path);
    if (IsOpened()) {
        SetChunkSizeDirect(64);
        StartReadThread();
    }
    return IsOpened();
}

bool WyUsbBaseOnVidPidIO_win::FindDevicePath(int vid, int pid, char* path, int pathSize) {
    char vidText[16];
    char pidText[16];
    // The ids are masked to 16 bits and written in lowercase hex, so 0x1A2B becomes "vid_1a2b" and
    // is sought as a substring of each listed name.
    std::snprintf(vidText, sizeof vidText, "vid_%04x", static_cast<unsigned>(vid) & 0xFFFFu);
    std::snprintf(pidText, sizeof pidText, "pid_%04x", static_cast<unsigned>(pid) & 0xFFFFu);

    char list[1000];
    std::memset(list, 0, sizeof list);
    WyUsbIOEnumerator_win enumerator;
    if (enumerator.Enumerate(list, sizeof list, nullptr) == 0 || list[0] == '\0') return false;
    for (const char* name = list; *name; name += std::strlen(name) + 1) {
        if (!std::strstr(name, vidText) || !std::strstr(name, pidText)) continue;
        // A cut path would name another device, or none.
        const std::size_t length = std::strlen(name);
        // With pathSize 260, a name of at most 259 characters fits with its NUL.
        if (pathSize <= 0 || length >= static_cast<std::size_t>(pathSize)) return false;
        std::memcpy(path, name, length + 1);
        return true;
    }
    return false;
}
