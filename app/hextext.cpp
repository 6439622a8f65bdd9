/*
 * Turns typed hex text into bytes. It scans from left to right and counts the characters still
 * unread, so no read goes past length, including the second digit of a pair.
 */
#include "hextext.h"

namespace {
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

int parseHexText(const char* text, int length, unsigned char* out) {
    int written = 0;
    int position = 0;
    int remaining = length;
    while (remaining >= 2) {
        int value = hexDigitValue(text[position]);
        if (value < 0) {
            ++position;
            --remaining;
            continue;
        }
        // For example, "1B 40" gives 0x1B, skips the blank and gives 0x40, while "1G" gives 0x01
        // and consumes the G.
        const int next = hexDigitValue(text[position + 1]);
        if (next >= 0) value = 16 * value + next;
        out[written++] = static_cast<unsigned char>(value);
        position += 2;
        remaining -= 2;
    }
    if (remaining == 1) {
        const int value = hexDigitValue(text[position]);
        if (value >= 0) out[written++] = static_cast<unsigned char>(value);
    }
    return written;
}
