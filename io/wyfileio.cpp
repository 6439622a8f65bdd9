/*
 * Two write-only ports with no device behind them. WyFileIO wraps a C stdio stream opened to write
 * ("wb+") or to append ("ab+"), and its plain Open means write. WyMemoryIO appends into one heap
 * block whose size Open takes as decimal text, and it refuses any write that would pass the
 * block's end. Both report themselves unreadable, so the base reads and queries fail on them.
 */
#include "wyfileio.h"

#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------------------
// WyFileIO

WyFileIO::~WyFileIO() = default;

bool WyFileIO::OpenWithMode(const char* path, const char* mode, int whence) {
    if (!path) return false;
    // A second open replaces the stream it held rather than leaking it.
    if (file) Close();
    file = std::fopen(path, mode);
    // The stream starts at the beginning for a write and at the end for an append; in "ab+" mode
    // writes go to the end in any case.
    if (file) std::fseek(file, 0, whence);
    return file != nullptr;
}

bool WyFileIO::OpenWrite(const char* path) { return OpenWithMode(path, "wb+", SEEK_SET); }
bool WyFileIO::OpenWriteA(const char* path) { return OpenWrite(path); }

bool WyFileIO::OpenWriteW(const wchar_t* path) {
    return WyWithNarrow(path, [&](const char* p) { return OpenWrite(p); });
}

bool WyFileIO::OpenAppend(const char* path) { return OpenWithMode(path, "ab+", SEEK_END); }
bool WyFileIO::OpenAppendA(const char* path) { return OpenAppend(path); }

bool WyFileIO::OpenAppendW(const wchar_t* path) {
    return WyWithNarrow(path, [&](const char* p) { return OpenAppend(p); });
}

bool WyFileIO::Open(const char* name) { return OpenWrite(name); }
bool WyFileIO::IsOpened() { return file != nullptr; }
bool WyFileIO::IsReadable() { return false; }

void WyFileIO::Close() {
    if (!file) return;
    std::fclose(file);
    file = nullptr;
}

int WyFileIO::WriteOnce(const char* data, int length, int) {
    if (!file) return WyIOResultFailed;
    // A zero length writes nothing and answers 0; a negative length fails.
    if (length <= 0) return length < 0 ? WyIOResultFailed : 0;
    // fwrite's count can fall short of length on a stream error, and that short count is what is
    // returned.
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(length), file));
}

// ---------------------------------------------------------------------------------------
// WyMemoryIO

WyMemoryIO::~WyMemoryIO() = default;

bool WyMemoryIO::Allocate(int size) {
    // Size 0 only asks whether a block is held; the block and its contents are kept.
    if (size == 0) return buffer != nullptr;
    // A new block replaces the one held rather than leaking it.
    Close();
    if (size < 0) return false;
    buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
    if (buffer) {
        capacity = size;
        length = 0;
    }
    return buffer != nullptr;
}

char* WyMemoryIO::GetBuffer() { return buffer; }
int WyMemoryIO::GetLength() { return length; }
void WyMemoryIO::ResetLength() { length = 0; }

bool WyMemoryIO::Open(const char* text) {
    if (!text) return false;
    long n = std::atol(text);
    // atol reads a leading decimal number: "4096" allocates 4096 bytes, while "abc" reads as 0 and
    // is refused.
    if (n < 1 || n > 0x7FFFFFFFL) return false;
    return Allocate(static_cast<int>(n));
}

bool WyMemoryIO::IsOpened() { return buffer != nullptr; }
bool WyMemoryIO::IsReadable() { return false; }

void WyMemoryIO::Close() {
    if (!buffer) return;
    std::free(buffer);
    buffer = nullptr;
    capacity = 0;
    length = 0;
}

int WyMemoryIO::WriteOnce(const char* data, int n, int) {
    if (!buffer) return WyIOResultFailed;
    // Compared as room left, so that length + n cannot overflow.
    if (n < 0 || n > capacity - length) return WyIOResultFailed;
    if (n > 0) std::memcpy(buffer + length, data, static_cast<std::size_t>(n));
    length += n;
    return n;
}
