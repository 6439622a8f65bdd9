// Conversion of wide text to the printers' GBK and UTF-8 bytes.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "wytest.h"
#include "wytext.h"

using wytest::Bytes;
using wytest::Hex;

namespace {

// With converts false a case expects a null result and the failure message on standard output, and
// its bytes stay empty and unchecked.
struct Case {
    const char* name;
    std::wstring text;
    const char* tocode;
    bool converts;
    std::string bytes;
};

const wchar_t kEmoji = static_cast<wchar_t>(0x1F600);     // one unit of a 32-bit wchar_t
// Values from 0xD800 to 0xDFFF are surrogates and not characters on their own, so no case expects
// them to convert, not even to UTF-8.
const wchar_t kLoneSurrogate = static_cast<wchar_t>(0xD800);
const wchar_t kLowSurrogate = static_cast<wchar_t>(0xDFFF);
// The last code point still converts to a four-byte UTF-8 sequence, while the value one above it
// must fail.
const wchar_t kLastCodePoint = static_cast<wchar_t>(0x10FFFF);
// These cases put "A" before the bad value, so a converter that had already written the "A" must
// still give null rather than a partial text.
const wchar_t kBeyondUnicode = static_cast<wchar_t>(0x110000);

// Cases are built on each call, so every locale run gets fresh wide strings.
std::vector<Case> Cases() {
    return {
        {"U+4E2D to GBK", L"\u4E2D", "GBK", true, Bytes({0xD6, 0xD0})},
        {"U+4E2D to UTF-8", L"\u4E2D", "UTF-8", true, Bytes({0xE4, 0xB8, 0xAD})},
        {"ABC to GBK", L"ABC", "GBK", true, "ABC"},
        {"ABC to UTF-8", L"ABC", "UTF-8", true, "ABC"},
        {"empty to GBK", L"", "GBK", true, ""},
        {"empty to UTF-8", L"", "UTF-8", true, ""},
        {"emoji to GBK", std::wstring(1, kEmoji), "GBK", false, ""},
        {"emoji to UTF-8", std::wstring(1, kEmoji), "UTF-8", true, Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"lone surrogate to GBK", std::wstring(1, kLoneSurrogate), "GBK", false, ""},
        {"lone surrogate to UTF-8", std::wstring(1, kLoneSurrogate), "UTF-8", false, ""},
        {"low surrogate to UTF-8", std::wstring(1, kLowSurrogate), "UTF-8", false, ""},
        {"U+10FFFF to UTF-8", std::wstring(1, kLastCodePoint), "UTF-8", true, Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {"beyond U+10FFFF to UTF-8", L"A" + std::wstring(1, kBeyondUnicode), "UTF-8", false, ""},
        {"beyond U+10FFFF to GBK", L"A" + std::wstring(1, kBeyondUnicode), "GBK", false, ""},
        {"mixed text to GBK", L"A\u4E2D1", "GBK", true, Bytes({0x41, 0xD6, 0xD0, 0x31})},
    };
}

// The conversion must not depend on the process locale: the printers' encodings are named
// explicitly, whatever the user's code page.
class TextConversionTest : public ::testing::TestWithParam<const char*> {
protected:
    // Setting the locale fails the test at once when the system lacks it, and TearDown puts back
    // "C" so later tests run as usual.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

}  // namespace

TEST_P(TextConversionTest, ConvertsWholeTextsOrNothing) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        // Standard output is captured around the call because a failed conversion prints its
        // message there, and a successful one must print nothing.
        char* result = WyText_ConvertWide(c.text.c_str(), c.tocode);
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (c.converts) {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(Hex(result), Hex(c.bytes));
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(result, nullptr);
            // The message names the target encoding and ends with a carriage return and line feed.
            EXPECT_EQ(out, std::string("iconv failed to convert str from WCHAR_T to ") + c.tocode +
                               ". errno 84\r\n");
        }
        // The caller owns the result, and std::free on a null result does nothing, so both
        // branches free it.
        std::free(result);
    }
}

// Each conversion case runs once in the "C" locale and once in "C.UTF-8", so the same bytes must
// come out in both.
INSTANTIATE_TEST_SUITE_P(Locales, TextConversionTest, ::testing::Values("C", "C.UTF-8"));

TEST(TextConversionFailures, NullTextAndUnknownEncodingGiveNullSilently) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(WyText_ConvertWide(nullptr, "GBK"), nullptr);
    EXPECT_EQ(WyText_ConvertWide(L"ABC", "NO-SUCH-ENCODING"), nullptr);
    // A null text, an unknown encoding and a null encoding give null without printing the message
    // that a failed conversion prints.
    EXPECT_EQ(WyText_ConvertWide(L"ABC", nullptr), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(TextConversionFailures, ResultIsAlwaysTerminatedEvenForOversizedWideValues) {
    // A 32-bit wide value beyond Unicode has a six-byte UTF-8 form: two of them would fill
    // the whole output buffer and leave no terminator for the copy.
    const wchar_t big = static_cast<wchar_t>(0x7FFFFFFF);
    // Two oversized values followed by the terminator.
    const wchar_t oversized[] = {big, big, 0};
    ::testing::internal::CaptureStdout();
    char* result = WyText_ConvertWide(oversized, "UTF-8");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(out, "iconv failed to convert str from WCHAR_T to UTF-8. errno 84\r\n");
    std::free(result);
}

TEST(TextConversionFailures, StrDupOfAnEmptyTextIsANewTerminator) {
    const char empty[] = "";
    // An empty text must still come back as a separate allocation holding only the terminator.
    char* copy = WyText_StrDup(empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, empty);
    EXPECT_EQ(copy[0], '\0');
    std::free(copy);
}
