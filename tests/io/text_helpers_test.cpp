// The narrow/wide helpers of the port layer, in a UTF-8 user locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>

#include "wyio.h"

namespace {

// The helpers take the user's locale from the environment on their first conversion.
struct Utf8Locale : ::testing::Environment {
    void SetUp() override { ::setenv("LC_ALL", "C.UTF-8", 1); }
};
const auto* const utf8Locale = ::testing::AddGlobalTestEnvironment(new Utf8Locale);

void ExpectUtf8RoundTrip() {
    wchar_t* wide = WyMbsToWcsDup("COM3 \xE4\xB8\xAD");
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide, L"COM3 \u4E2D");
    char* narrow = WyWcsToMbsDup(wide);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "COM3 \xE4\xB8\xAD");
    std::free(wide);
    std::free(narrow);
}

}  // namespace

TEST(TextHelpersTest, NullGivesNull) {
    EXPECT_EQ(WyMbsToWcsDup(nullptr), nullptr);
    EXPECT_EQ(WyWcsDup(nullptr), nullptr);
    EXPECT_EQ(WyWcsToMbsDup(nullptr), nullptr);
    EXPECT_EQ(WyText_StrDup(nullptr), nullptr);
}

TEST(TextHelpersTest, EmptyTextGivesOnlyTheTerminator) {
    wchar_t* wide = WyMbsToWcsDup("");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], L'\0');
    std::free(wide);
    char* narrow = WyWcsToMbsDup(L"");
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow[0], '\0');
    std::free(narrow);
}

TEST(TextHelpersTest, RoundTripsThroughTheUserCodePage) { ExpectUtf8RoundTrip(); }

TEST(TextHelpersTest, UnrepresentableTextGivesWhatConvertedNeverNull) {
    const wchar_t text[] = {L'a', L'b', static_cast<wchar_t>(0xD800), L'c', 0};
    char* narrow = WyWcsToMbsDup(text);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "ab");
    std::free(narrow);
}

TEST(TextHelpersTest, WcsDupCopiesTextAndTerminator) {
    wchar_t* copy = WyWcsDup(L"LPT1");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, L"LPT1");
    std::free(copy);
}

TEST(TextHelpersTest, ConversionsStaySoundWhenTheLocaleIsChangedAfterTheFirst) {
    std::free(WyMbsToWcsDup("first"));  // the user's locale is set now
    // Another part of the process changes the locale: the C library frees the name it
    // returned for the user's default.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    ExpectUtf8RoundTrip();
}
