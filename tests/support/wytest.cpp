/*
 * Helpers for the SDK tests. TempDir makes and removes a scratch folder; the file, byte and hex
 * helpers build and pin test data. TestClock puts a settable static clock in place of the SDK's
 * seconds clock. ScriptedIO and Monitor stand in for a port's transport and its callbacks,
 * recording every write, read and close.
 */
#include "wytest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wytest {

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
    char templ[] = "/tmp/brindle-test-XXXXXX";
    const char* made = ::mkdtemp(templ);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path = made;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives an empty string.
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

std::uint64_t Digest(const std::string& bytes) {
    // The FNV-1a 64-bit offset basis and prime.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string Hex(const std::string& bytes) {
    std::string s;
    char part[4];
    for (unsigned char c : bytes) {
        // A space goes before every byte but the first; part holds " XX" and its terminator.
        std::snprintf(part, sizeof part, s.empty() ? "%02X" : " %02X", c);
        s += part;
    }
    return s;
}

std::atomic<std::int64_t> TestClock::now{1000000};

TestClock::TestClock() {
    // Reset on each construction so every test starts from the same time.
    now = 1000000;
    WySetSecondsClock(&TestClock::Now);
}
TestClock::~TestClock() { WySetSecondsClock(nullptr); }
void TestClock::Set(std::int64_t seconds) { now = seconds; }
void TestClock::Advance(std::int64_t seconds) { now += seconds; }
std::int64_t TestClock::Now() { return now.load(); }

int ScriptedIO::WriteOnce(const char* data, int length, int timeoutMs) {
    int base = WyIO::WriteOnce(data, length, timeoutMs);
    // The base class is asked first; its failure code passes through before the script is used.
    if (base == WyIOResultFailed) return base;
    int n = length;
    if (!writeResults.empty()) {
        n = writeResults.front();
        writeResults.pop_front();
    }
    // written takes only the scripted count while writes records the whole offer: length 5 with
    // script 2 adds 2 bytes to written and 5 to writes. A negative count adds nothing to written.
    if (n > 0) written.append(data, static_cast<std::size_t>(n));
    writes.emplace_back(data, static_cast<std::size_t>(length > 0 ? length : 0));
    return n;
}

int ScriptedIO::ReadOnce(char* buffer, int length, int, const char*) {
    if (!IsOpened() || !IsReadable()) return WyIOResultFailed;
    if (onRead) onRead();
    if (reads.empty()) return 0;
    ReadStep& step = reads.front();
    // An empty chunk returns its result (0 for silence, or the error code) and is used up.
    if (step.bytes.empty()) {
        int r = step.result;
        reads.pop_front();
        return r;
    }
    // A chunk larger than the buffer is handed out in parts: 10 bytes read with length 4 give 4
    // now and leave 6 for the next call.
    int n = static_cast<int>(step.bytes.size()) < length ? static_cast<int>(step.bytes.size()) : length;
    std::memcpy(buffer, step.bytes.data(), static_cast<std::size_t>(n));
    step.bytes.erase(0, static_cast<std::size_t>(n));
    if (step.bytes.empty()) reads.pop_front();
    return n;
}

void Monitor::OnWrite(const char* data, int length, void* user) {
    // user carries the Monitor that collects the reports.
    auto* m = static_cast<Monitor*>(user);
    m->written.append(data, static_cast<std::size_t>(length));
    m->writeLengths.push_back(length);
}

void Monitor::OnRead(const char* data, int length, void* user) {
    static_cast<Monitor*>(user)->read.append(data, static_cast<std::size_t>(length));
}

void Monitor::OnClosed(void* user) { ++static_cast<Monitor*>(user)->closedCalls; }

}  // namespace wytest
