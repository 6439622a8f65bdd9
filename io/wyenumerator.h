// Port enumerators: each lists the names of one kind of port present now, as a name list
// (names one after another, each ended by a NUL, and one more NUL after the last),
// narrow or wide.
#ifndef WY_ENUMERATOR_H
#define WY_ENUMERATOR_H

#include <cstdint>

// Appends names to a caller's narrow buffer by the list rules: a name goes in only with
// room for itself, its NUL and the list's final NUL; a name that does not fit is skipped
// (later, shorter names may still fit); the needed size counts every name.
class WyNameListWriter {
public:
    WyNameListWriter(char* buffer, unsigned size);
    void Append(const char* name);
    int Count() const { return count; }
    int Needed() const { return needed; }

private:
    char* next;
    unsigned room;
    int count = 0;
    int needed = 0;
};

class WyEnumerator {
public:
    virtual ~WyEnumerator();
    // Writes the narrow list into buffer (at most size bytes) and returns the number of
    // names written; stores the needed size through needed when it is not null. A null
    // buffer with size 0 only counts.
    virtual int Enumerate(char* buffer, unsigned size, int* needed) = 0;
    virtual int EnumerateA(char* buffer, unsigned size, int* needed);
    // The wide list; sizeBytes is the buffer's size in bytes.
    virtual int EnumerateW(wchar_t* buffer, unsigned sizeBytes, int* needed);
};

class WyComIOEnumerator : public WyEnumerator {};
class WyLptIOEnumerator : public WyEnumerator {};
class WyUsbIOEnumerator : public WyEnumerator {};
class WyPrnIOEnumerator : public WyEnumerator {};
class WyHostIPEnumerator : public WyEnumerator {};

// A vendor and product id pair; a value outside 0..0xFFFE matches any id.
struct WyVidPidFilter {
    std::int32_t vid;
    std::int32_t pid;
};

class WyUsbVidPidEnumerator : public WyEnumerator {
public:
    // With no pairs every device is listed. The pairs are not copied.
    explicit WyUsbVidPidEnumerator(int filterCount = 0, const WyVidPidFilter* filters = nullptr);
    bool MatchesFilter(const char* devicePath) const;

protected:
    std::int32_t filterCount;
    const WyVidPidFilter* filters;
};

#endif
