/*
 * Base port behaviour shared by every device: a replaceable seconds clock, the whole-second
 * deadline of the composite operations, WyIO's default operations, the holder that forwards to a
 * port, and the narrow and wide text copies. A subclass supplies Open, IsOpened, Close, WriteOnce
 * and ReadOnce. Write and Read wrap them with the monitor callbacks. ReadUntilByte,
 * ReadUntilPattern, ReadExact, WriteAll and the two queries loop on those until the count is
 * reached, the deadline passes, the port closes or a call fails.
 */
#include "wyio.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

namespace {

// The default clock: time() in whole seconds, widened to 64 bits.
std::int64_t CLibrarySeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Atomic, so a test can swap the clock while port threads read it.
std::atomic<WySecondsClock> secondsClock{&CLibrarySeconds};

// setlocale is not thread-safe, and every conversion would set the same user default, so
// it is set once for the whole process on the first conversion. Only whether it named a
// locale is kept: the name it returns belongs to the C library, which frees it when the
// locale is changed again.
bool UserLocaleSet() {
    static std::once_flag once;
    static bool named = false;
    std::call_once(once, [] {
        const char* name = std::setlocale(LC_ALL, "");
        named = name != nullptr && *name != '\0';
    });
    return named;
}

}  // namespace

std::int64_t WyNowSeconds() { return secondsClock.load(std::memory_order_acquire)(); }

void WySetSecondsClock(WySecondsClock clock) {
    // A null clock restores the default, so the loaded pointer is never null.
    secondsClock.store(clock ? clock : &CLibrarySeconds, std::memory_order_release);
}

WyDeadline::WyDeadline(int timeoutMs)
    : limitSeconds((static_cast<std::uint32_t>(timeoutMs) + 999u) / 1000u), start(WyNowSeconds()) {}

bool WyDeadline::Passed() const {
    // Strictly greater: with limit 2 it passes only once the clock reads 3 or more seconds past
    // start, and with limit 0 it passes at the first tick.
    return WyNowSeconds() - start > static_cast<std::int64_t>(limitSeconds);
}

// ---------------------------------------------------------------------------------------
// WyIO

WyIO::~WyIO() = default;

bool WyIO::Open(const char*) { return false; }

bool WyIO::OpenA(const char* name) { return Open(name); }

bool WyIO::OpenW(const wchar_t* name) {
    return WyWithNarrow(name, [&](const char* n) { return Open(n); });
}

bool WyIO::IsOpened() { return false; }
// Both default to IsOpened, so a subclass that overrides only IsOpened is readable and writable
// whenever it is open.
bool WyIO::IsReadable() { return IsOpened(); }
bool WyIO::IsWritable() { return IsOpened(); }
void WyIO::Close() {}

void WyIO::CloseAndNotify() {
    // TryBegin lets one caller become the closer; every other caller takes the wait below.
    if (!closing.TryBegin()) {
        // Another close is under way. Its closed callback may still be running, and the
        // caller may free that callback's user data as soon as this returns.
        WyAwait(closing);
        return;
    }
    // The guard ends the activity on every way out, an exception from Close or the callback
    // included, so that waiters are released.
    struct EndOfClose {
        WyActivity& closing;
        ~EndOfClose() { closing.End(); }
    } end{closing};
    // A port that is already closed gets no second Close and no callback, so the callback runs
    // once for each change from open to closed.
    if (IsOpened()) {
        Close();
        void* user = nullptr;
        // Load reads the pair under its sequence counter, so the callback gets the user pointer
        // stored with it.
        if (WyClosedCallback cb = closedCallback.Load(&user)) cb(user);
    }
}

bool WyIO::HoldUntilThreadsEnd(WyRelease) { return false; }

void WyIO::SleepMs(int) {}
void WyIO::ClearReceiveBuffer() {}
int WyIO::Flush() { return 0; }

int WyIO::WriteOnce(const char*, int, int) {
    if (!IsOpened()) return WyIOResultFailed;
    if (!IsWritable()) return WyIOResultFailed;
    // An open, writable port with no device code reports a short write rather than success.
    return WyIOResultShortWrite;
}

void WyIO::NotifyWrite(const char* data, int length) {
    // Negative results and empty writes are not reported to the monitor.
    if (length <= 0) return;
    void* user = nullptr;
    if (WyWriteCallback cb = writeCallback.Load(&user)) cb(data, length, user);
}

void WyIO::NotifyRead(const char* data, int length) {
    if (length <= 0) return;
    void* user = nullptr;
    if (WyReadCallback cb = readCallback.Load(&user)) cb(data, length, user);
}

int WyIO::Write(const char* data, int length, int timeoutMs) {
    if (!IsOpened() || !IsWritable()) return WyIOResultFailed;
    // WriteOnce's result is passed as the length, so only a positive count reaches the monitor.
    int n = WriteOnce(data, length, timeoutMs);
    NotifyWrite(data, n);
    return n;
}

int WyIO::ReadOnce(char*, int, int, const char*) {
    if (!IsOpened()) return WyIOResultFailed;
    if (!IsReadable()) return WyIOResultFailed;
    return WyIOResultReadFailed;
}

int WyIO::ReadOnceMonitored(char* buffer, int length, int timeoutMs, const char* cancelFlag) {
    if (!IsOpened() || !IsReadable()) return WyIOResultFailed;
    int n = ReadOnce(buffer, length, timeoutMs, cancelFlag);
    NotifyRead(buffer, n);
    return n;
}

int WyIO::Read(char* buffer, int length, int timeoutMs) {
    // A flag that is never set, so this read cannot be cancelled.
    const char neverCancel = 0;
    return ReadOnceMonitored(buffer, length, timeoutMs, &neverCancel);
}

int WyIO::Read2(char* buffer, int length, int timeoutMs) { return Read(buffer, length, timeoutMs); }

int WyIO::ReadUntilByte(char* buffer, int maxLength, int timeoutMs, char terminator) {
    if (!IsOpened() || !IsReadable()) return WyIOResultFailed;
    WyDeadline deadline(timeoutMs);
    if (!IsOpened()) return 0;
    int count = 0;
    while (count != maxLength) {
        if (deadline.Passed()) break;
        // Each byte gets the full timeoutMs; the whole-second deadline is checked only between
        // bytes.
        int r = Read(buffer + count, 1, timeoutMs);
        // A result of 0 leaves count unchanged, and the loop goes on until the deadline passes or
        // the port closes.
        if (r < 0) return r;
        if (r == 1) {
            ++count;
            if (buffer[count - 1] == terminator) break;
        }
        // If another thread closes the port, the loop ends with the bytes read so far.
        if (!IsOpened()) break;
    }
    return count;
}

int WyIO::ReadUntilPattern(char* buffer, int maxLength, int timeoutMs, const char* pattern,
                           int patternLength, bool* found) {
    if (!IsOpened() || !IsReadable()) return WyIOResultFailed;
    WyDeadline deadline(timeoutMs);
    int count = 0;
    int matched = 0;
    if (!IsOpened()) {
        // matched is still 0 here, so found is true only for an empty pattern.
        if (found) *found = (matched == patternLength);
        return 0;
    }
    while (count != maxLength) {
        if (deadline.Passed()) break;
        char byte = 0;
        // A timeout, an error or a zero result ends the search with the bytes gathered so far.
        if (Read(&byte, 1, timeoutMs) != 1) break;
        buffer[count++] = byte;
        // On a mismatch the match restarts and counts the byte only if it begins the pattern: for
        // "OK\r", the input "OOK\r" gives 1, 1, 2, 3 and is found.
        if (byte == pattern[matched]) {
            ++matched;
        } else {
            matched = (byte == pattern[0]) ? 1 : 0;
        }
        if (matched == patternLength) {
            if (found) *found = true;
            return count;
        }
        if (!IsOpened()) break;
    }
    if (found) *found = (matched == patternLength);
    return count;
}

int WyIO::ReadExact(char* buffer, int length, int timeoutMs) {
    if (!IsOpened() || !IsReadable()) return WyIOResultFailed;
    WyDeadline deadline(timeoutMs);
    if (!IsOpened()) return 0;
    int got = 0;
    while (got != length) {
        if (deadline.Passed()) break;
        int r = Read(buffer + got, length - got, timeoutMs);
        // Any error becomes ReadFailed, and the bytes already read are not counted.
        if (r < 0) return WyIOResultReadFailed;
        // A zero result adds nothing, and the read is tried again on the next pass.
        got += r;
        if (!IsOpened()) break;
    }
    return got;
}

int WyIO::WriteAll(const char* data, int length, int timeoutMs) {
    if (!IsOpened() || !IsWritable()) return WyIOResultFailed;
    WyDeadline deadline(timeoutMs);
    if (!IsOpened()) return 0;
    int done = 0;
    while (done != length) {
        if (deadline.Passed()) break;
        // Checked again on every pass, since another thread can close the port between writes.
        if (!IsOpened() || !IsWritable()) return WyIOResultFailed;
        int n = WriteOnce(data + done, length - done, timeoutMs);
        // The monitor is told before the error check; NotifyWrite ignores a negative count.
        NotifyWrite(data + done, n);
        if (n < 0) return n;
        done += n;
        if (!IsOpened()) break;
    }
    return done;
}

int WyIO::QueryByte(const char* request, int length, int timeoutMs) {
    if (!IsOpened() || !IsWritable() || !IsReadable()) return WyIOResultFailed;
    // Held until return, so the mark covers the clear, every write and every read below.
    WyQueryScope query(this);
    // Emptied first, so the byte read below answers this request and not earlier traffic.
    ClearReceiveBuffer();
    WyDeadline deadline(timeoutMs);
    for (;;) {
        if (!IsOpened()) return WyIOResultFailed;
        if (deadline.Passed()) return WyIOResultTimeout;
        if (!IsOpened() || !IsWritable()) return WyIOResultFailed;
        // Each pass sends the whole request again; a pass whose one-second read brings no byte
        // repeats it until the deadline passes.
        int n = WriteOnce(request, length, timeoutMs);
        NotifyWrite(request, n);
        if (n < 0) return n;
        if (n != length) return WyIOResultShortWrite;
        unsigned char reply = 0;
        int r = Read(reinterpret_cast<char*>(&reply), 1, 1000);
        if (r < 0) return WyIOResultReadFailed;
        // The reply is read as unsigned char, so byte 0xFF returns 255, never one of the negative
        // result codes.
        if (r == 1) return reply;
    }
}

int WyIO::QueryExact(const char* request, int requestLength, char* reply, int replyLength,
                     int timeoutMs) {
    if (!IsOpened() || !IsWritable() || !IsReadable()) return WyIOResultFailed;
    WyQueryScope query(this);
    ClearReceiveBuffer();
    // The qualified calls run WyIO's own Write and ReadExact even where a subclass overrides them.
    // The write still reaches the monitor, and the returned count can fall short on a timeout.
    int n = WyIO::Write(request, requestLength, timeoutMs);
    if (n < 0) return n;
    if (n != requestLength) return WyIOResultShortWrite;
    return WyIO::ReadExact(reply, replyLength, timeoutMs);
}

void WyIO::SetReadCallback(WyReadCallback callback, void* user) { readCallback.Store(callback, user); }
void WyIO::SetWriteCallback(WyWriteCallback callback, void* user) { writeCallback.Store(callback, user); }
void WyIO::SetClosedCallback(WyClosedCallback callback, void* user) { closedCallback.Store(callback, user); }

// ---------------------------------------------------------------------------------------
// WyIOHolder

WyIOHolder::~WyIOHolder() = default;

void WyIOHolder::SetIO(WyIO* port) { io = port; }
WyIO* WyIOHolder::GetIO() { return io; }
bool WyIOHolder::Open(const char* name) { return io ? io->Open(name) : false; }
// OpenA forwards to the port's Open, not its OpenA.
bool WyIOHolder::OpenA(const char* name) { return io ? io->Open(name) : false; }

bool WyIOHolder::OpenW(const wchar_t* name) {
    if (!io) return false;
    return WyWithNarrow(name, [&](const char* n) { return io->Open(n); });
}

bool WyIOHolder::IsOpened() { return io ? io->IsOpened() : false; }
void WyIOHolder::CloseAndNotify() { if (io) io->CloseAndNotify(); }
void WyIOHolder::SleepMs(int ms) { if (io) io->SleepMs(ms); }

int WyIOHolder::WriteOnce(const char* data, int length, int timeoutMs) {
    return io ? io->WriteOnce(data, length, timeoutMs) : WyIOResultFailed;
}
int WyIOHolder::Read(char* buffer, int length, int timeoutMs) {
    return io ? io->Read(buffer, length, timeoutMs) : WyIOResultFailed;
}
void WyIOHolder::ClearReceiveBuffer() { if (io) io->ClearReceiveBuffer(); }
void WyIOHolder::ClearReceiveBuffer2() { ClearReceiveBuffer(); }
int WyIOHolder::Write(const char* data, int length, int timeoutMs) {
    return io ? io->Write(data, length, timeoutMs) : WyIOResultFailed;
}
int WyIOHolder::Read2(char* buffer, int length, int timeoutMs) {
    // Read2 forwards to the port's Read.
    return io ? io->Read(buffer, length, timeoutMs) : WyIOResultFailed;
}
int WyIOHolder::ReadUntilByte(char* buffer, int maxLength, int timeoutMs, char terminator) {
    return io ? io->ReadUntilByte(buffer, maxLength, timeoutMs, terminator) : WyIOResultFailed;
}
int WyIOHolder::ReadUntilPattern(char* buffer, int maxLength, int timeoutMs, const char* pattern,
                                 int patternLength, bool* found) {
    return io ? io->ReadUntilPattern(buffer, maxLength, timeoutMs, pattern, patternLength, found)
              : WyIOResultFailed;
}
int WyIOHolder::ReadExact(char* buffer, int length, int timeoutMs) {
    return io ? io->ReadExact(buffer, length, timeoutMs) : WyIOResultFailed;
}
int WyIOHolder::WriteAll(const char* data, int length, int timeoutMs) {
    return io ? io->WriteAll(data, length, timeoutMs) : WyIOResultFailed;
}
int WyIOHolder::QueryByte(const char* request, int length, int timeoutMs) {
    return io ? io->QueryByte(request, length, timeoutMs) : WyIOResultFailed;
}
int WyIOHolder::QueryExact(const char* request, int requestLength, char* reply, int replyLength,
                           int timeoutMs) {
    return io ? io->QueryExact(request, requestLength, reply, replyLength, timeoutMs)
              : WyIOResultFailed;
}
void WyIOHolder::SetReadCallback(WyReadCallback callback, void* user) {
    if (io) io->SetReadCallback(callback, user);
}
void WyIOHolder::SetWriteCallback(WyWriteCallback callback, void* user) {
    if (io) io->SetWriteCallback(callback, user);
}

// ---------------------------------------------------------------------------------------
// Text helpers

char* WyText_StrDup(const char* s) {
    if (!s) return nullptr;
    std::size_t n = std::strlen(s);
    // calloc zeroes the block, so the terminator is already in place after the copy.
    char* copy = static_cast<char*>(std::calloc(n + 1, 1));
    if (!copy) return nullptr;
    std::memcpy(copy, s, n);
    return copy;
}

wchar_t* WyWcsDup(const wchar_t* text) {
    if (!text) return nullptr;
    std::size_t n = std::wcslen(text);
    wchar_t* copy = static_cast<wchar_t*>(std::calloc(n + 1, sizeof(wchar_t)));
    if (!copy) return nullptr;
    std::wmemcpy(copy, text, n);
    return copy;
}

wchar_t* WyMbsToWcsDup(const char* text) {
    if (!text) return nullptr;
    // One wide unit per byte is enough, since a multibyte conversion never yields more units than
    // bytes.
    std::size_t units = std::strlen(text) + 1;
    wchar_t* work = static_cast<wchar_t*>(std::calloc(units, sizeof(wchar_t)));
    if (!work) return nullptr;
    if (UserLocaleSet()) {
        std::mbstowcs(work, text, units);
        // The last slot is forced to NUL, so work stays a string even when mbstowcs stops at an
        // invalid sequence.
        work[units - 1] = L'\0';
    } else {
        // No locale: every byte becomes one unit, taken as a signed 8-bit value.
        for (std::size_t i = 0; i + 1 < units; ++i)
            work[i] = static_cast<wchar_t>(static_cast<signed char>(text[i])) & 0xFFFF;
    }
    // The copy is sized to the text's real length, and the oversized work block is freed.
    wchar_t* result = WyWcsDup(work);
    std::free(work);
    return result;
}

char* WyWcsToMbsDup(const wchar_t* text) {
    if (!text) return nullptr;
    // Four bytes per wide unit plus four: "abc" gets 16 bytes.
    std::size_t bytes = 4 * std::wcslen(text) + 4;
    char* work = static_cast<char*>(std::calloc(bytes, 1));
    if (!work) return nullptr;
    if (UserLocaleSet()) {
        std::wcstombs(work, text, bytes);
        work[bytes - 1] = '\0';
    } else {
        // Without a locale, each unit keeps only its low byte, so L'A' gives 'A'.
        for (std::size_t i = 0; text[i] != L'\0'; ++i) work[i] = static_cast<char>(text[i] & 0xFF);
    }
    // The copy is sized to the string's length, and the work block is freed.
    char* result = WyText_StrDup(work);
    std::free(work);
    return result;
}
