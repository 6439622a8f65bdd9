/*
 * Shared enumerator pieces: the writer that fills a caller's narrow name list, the wide listing
 * built on a subclass's narrow Enumerate, and the id filter of the USB vendor-and-product
 * enumerator. EnumerateW first asks for the needed narrow size and fills a heap copy of that size.
 * It then converts the copy name by name, under the same fit rule the writer uses.
 */
#include "wyenumerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "wyio.h"

WyNameListWriter::WyNameListWriter(char* buffer, unsigned size)
    : next(buffer), room(buffer ? size : 0) {}

void WyNameListWriter::Append(const char* name) {
    unsigned length = static_cast<unsigned>(std::strlen(name));
    // Each name adds its length plus two (its NUL and a final NUL), so "COM1" adds 6 even when it
    // is skipped.
    needed += static_cast<int>(length) + 2;
    // The test is strict: "COM1" (4 characters) needs room of at least 6, for its NUL and the
    // final one written below.
    if (length + 1 < room) {
        std::memcpy(next, name, length + 1);
        next[length + 1] = '\0';  // the list's end, until the next name overwrites it
        next += length + 1;
        room -= length + 1;
        ++count;
    }
}

WyEnumerator::~WyEnumerator() = default;

int WyEnumerator::EnumerateA(char* buffer, unsigned size, int* needed) {
    return Enumerate(buffer, size, needed);
}

int WyEnumerator::EnumerateW(wchar_t* buffer, unsigned sizeBytes, int* needed) {
    int narrowSize = 0;
    // A counting pass; its needed size, when positive, sizes the narrow copy allocated next.
    Enumerate(nullptr, 0, &narrowSize);
    if (needed) *needed = 0;
    if (narrowSize <= 0) return 0;
    char* narrow = static_cast<char*>(std::calloc(static_cast<size_t>(narrowSize), 1));
    if (!narrow) return 0;
    Enumerate(narrow, static_cast<unsigned>(narrowSize), nullptr);

    // Each wide unit takes sizeof(wchar_t) bytes.
    const unsigned unit = sizeof(wchar_t);
    unsigned room = buffer ? sizeBytes : 0;
    wchar_t* next = buffer;
    int count = 0;
    int total = 0;
    for (const char* name = narrow; *name; name += std::strlen(name) + 1) {
        wchar_t* wide = WyMbsToWcsDup(name);
        if (!wide) continue;  // a name that does not convert is left out entirely
        unsigned w = static_cast<unsigned>(std::wcslen(wide));
        // Counted in bytes for every converted name, fitted or not: with a 2-byte wchar_t, "COM1"
        // adds 12.
        total += static_cast<int>(unit * (w + 2));
        // Room is checked for the name, its NUL and the final NUL, but only the name and its NUL
        // are consumed, so the next name overwrites that final NUL.
        if (unit * (w + 2) <= room) {
            std::memcpy(next, wide, unit * (w + 1));
            next[w + 1] = L'\0';
            next += w + 1;
            room -= unit * (w + 1);
            ++count;
        }
        std::free(wide);
    }
    std::free(narrow);
    if (needed) *needed = total;
    return count;
}

WyUsbVidPidEnumerator::WyUsbVidPidEnumerator(int filterCount, const WyVidPidFilter* filters)
    : filterCount(filters ? filterCount : 0), filters(filters) {}

bool WyUsbVidPidEnumerator::MatchesFilter(const char* devicePath) const {
    for (int i = 0; i < filterCount; ++i) {
        char vidText[100];
        char pidText[100];
        std::memset(vidText, 0, sizeof vidText);
        std::memset(pidText, 0, sizeof pidText);
        if (filters[i].vid >= 0 && filters[i].vid < 0xFFFF)
            std::snprintf(vidText, sizeof vidText, "vid_%04x", static_cast<unsigned>(filters[i].vid));
        if (filters[i].pid >= 0 && filters[i].pid < 0xFFFF)
            std::snprintf(pidText, sizeof pidText, "pid_%04x", static_cast<unsigned>(filters[i].pid));
        // An empty text means that id is out of range and matches any path: the pair {0x1A2B, -1}
        // matches every path that holds "vid_1a2b".
        bool vidMatches = vidText[0] == '\0' || std::strstr(devicePath, vidText);
        bool pidMatches = pidText[0] == '\0' || std::strstr(devicePath, pidText);
        if (vidMatches && pidMatches) return true;
    }
    return false;
}
