#include "wytext.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// glibc's iconv writes a wide value beyond the last code point (up to 0x7FFFFFFF) as a
// five- or six-byte sequence that is no UTF-8 at all; surrogates are no characters either.
bool IsCharacter(wchar_t unit) {
    const std::uint32_t v = static_cast<std::uint32_t>(unit);
    return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
}

}  // namespace

char* WyText_ConvertWide(const wchar_t* text, const char* tocode) {
    if (!text || !tocode) return nullptr;
    iconv_t cd = iconv_open(tocode, "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;

    const std::size_t units = std::wcslen(text);
    const std::size_t sourceBytes = units * sizeof(wchar_t);
    // Four bytes per unit plus four exceed any GBK or UTF-8 result.
    const std::size_t outputBytes = 4 * units + 4;
    char* output = static_cast<char*>(std::calloc(outputBytes, 1));
    if (!output) {
        iconv_close(cd);
        return nullptr;
    }

    char* in = const_cast<char*>(reinterpret_cast<const char*>(text));
    std::size_t inLeft = sourceBytes;
    char* out = output;
    // The last byte stays out of iconv's reach so the copy below always finds a
    // terminator, whatever length the encoding gives a character.
    std::size_t outLeft = outputBytes - 1;
    char* result = nullptr;
    // Refused as iconv refuses a character that the encoding cannot hold, whatever the
    // encoding.
    const bool characters = std::all_of(text, text + units, IsCharacter);
    if (!characters || iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        std::printf("iconv failed to convert str from %s to %s. errno %d\r\n", "WCHAR_T", tocode,
                    characters ? errno : EILSEQ);
    } else if (inLeft != 0) {
        std::printf("iconv incomplete convert str from %s to %s. srcbyteslen:%d inbytesleft: %d",
                    "WCHAR_T", tocode, static_cast<int>(sourceBytes), static_cast<int>(inLeft));
    } else {
        result = WyText_StrDup(output);
    }
    std::free(output);
    iconv_close(cd);
    return result;
}
