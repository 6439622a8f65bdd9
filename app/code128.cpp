/*
 * Encodes a byte string as Code 128 symbol values and derives the width of its barcode.
 * encodeCode128Symbols picks a starting code set from the head of the text. It then walks the
 * bytes, either switching between sets A, B and C or shifting for a single byte, depending on what
 * the following bytes need. Last it appends the modulo-103 check value, the stop symbol and the
 * end marks. code128ModuleWidth runs the encoder on a padded copy and counts the symbols up to the
 * end mark.
 */
#include "code128.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Symbol values of the shift, set-change, start and stop symbols.
const unsigned char kShift = 98;
const unsigned char kCodeC = 99;
const unsigned char kCodeB = 100;
const unsigned char kCodeA = 101;
const unsigned char kStartA = 103;
const unsigned char kStartB = 104;
const unsigned char kStartC = 105;
const unsigned char kStop = 106;

enum class CodeSet { A, B, C };

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isControl(unsigned char c) { return c < 0x20; }
bool isLowerBlock(unsigned char c) { return c >= 0x60 && c <= 0x7F; }

// The text as the encoder looks at it: the byte at a position, and the terminating 00
// past its end.
class Text {
public:
    Text(const unsigned char* bytes, unsigned length) : bytes(bytes), length(length) {}
    unsigned char at(unsigned i) const { return i < length ? bytes[i] : 0; }
    // Counts the consecutive digits from i, stopping at the end of the text.
    unsigned digitsFrom(unsigned i) const {
        unsigned k = 0;
        while (i + k < length && isDigit(bytes[i + k])) ++k;
        return k;
    }
    unsigned size() const { return length; }

private:
    const unsigned char* bytes;
    unsigned length;
};

// Worked cases: "12345" (five digits) and "12" (all digits) start in C; "12" followed by byte 01
// starts in A; "12a" starts in B. An empty text reads the 00 past its end, which is a control
// byte, so it starts in A.
CodeSet startSet(const Text& text) {
    const unsigned char first = text.at(0);
    if (isControl(first)) return CodeSet::A;
    if (!isDigit(first)) return CodeSet::B;
    const unsigned k = text.digitsFrom(0);
    if (k >= 4 || k == text.size()) return CodeSet::C;
    return isControl(text.at(k)) ? CodeSet::A : CodeSet::B;
}

}  // namespace

// 128..134 (the function codes FNC3, FNC2, Shift, Code C, Code B/FNC4, FNC4/Code A, FNC1)
// fall into byte - 32 like the printable bytes.
int code128SymbolValue(unsigned char byte) { return byte <= 31 ? byte + 64 : byte - 32; }

// Every byte is checked before anything is written, so a rejected text leaves symbols and rawText
// untouched.
int encodeCode128Symbols(char* rawText, unsigned char* symbols, unsigned length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(rawText);
    for (unsigned i = 0; i < length; ++i)
        if (bytes[i] >= 0x80) return -1;
    const Text text(bytes, length);

    unsigned count = 0;
    auto emit = [&](unsigned char value) { symbols[count++] = value; };

    CodeSet set = startSet(text);
    emit(set == CodeSet::A ? kStartA : set == CodeSet::B ? kStartB : kStartC);

    unsigned i = 0;
    while (i < length) {
        const unsigned char c = text.at(i);
        const unsigned char next = text.at(i + 1);
        if (set == CodeSet::C) {
            // A single remaining byte cannot form a C pair, so the encoder changes to B. For
            // "12345" this gives the pairs 12 and 34, then Code B, then '5' as value 21.
            if (length - i == 1) {
                emit(kCodeB);
                set = CodeSet::B;
            } else if (isDigit(c) && isDigit(next)) {
                // Two digits make one symbol: "47" gives 4 * 10 + 7 = 47.
                emit(static_cast<unsigned char>((c - '0') * 10 + (next - '0')));
                i += 2;
            } else if (isControl(c) && isControl(next)) {
                emit(kCodeA);
                set = CodeSet::A;
            } else {
                emit(kCodeB);
                set = CodeSet::B;
            }
            continue;
        }
        // A run of four or more digits moves to C. An odd run first sends its leading digit in the
        // current set so that the rest pairs up: "a12345" sends '1' as 17, then Code C, then 23
        // and 45.
        const unsigned k = text.digitsFrom(i);
        if (k >= 4) {
            if (k % 2 == 1) {
                emit(static_cast<unsigned char>(c - 32));
                ++i;
            }
            emit(kCodeC);
            set = CodeSet::C;
        } else if (set == CodeSet::A && isLowerBlock(c)) {
            if (isControl(next)) {
                emit(kShift);
                emit(static_cast<unsigned char>(c - 32));
                ++i;
            } else {
                emit(kCodeB);
                set = CodeSet::B;
            }
        } else if (set == CodeSet::B && isControl(c)) {
            if (isLowerBlock(next)) {
                emit(kShift);
                // The shifted control byte takes its set A value, byte + 64, as code128SymbolValue
                // gives for 0..31.
                emit(static_cast<unsigned char>(c + 64));
                ++i;
            } else {
                emit(kCodeA);
                set = CodeSet::A;
            }
        } else {
            emit(static_cast<unsigned char>(code128SymbolValue(c)));
            ++i;
        }
    }

    // The start symbol has weight 1 and each later symbol is weighted by its position. Start B
    // (104) plus "A" (33) gives (104 + 33) % 103 = 34.
    unsigned long long check = symbols[0] % 103;
    for (unsigned position = 1; position < count; ++position)
        check = (check + static_cast<unsigned long long>(position) * symbols[position]) % 103;
    emit(static_cast<unsigned char>(check));
    emit(kStop);
    // Both end marks are written past the data, so rawText needs length + 1 writable bytes.
    symbols[count] = kCode128End;
    rawText[length] = static_cast<char>(kCode128End);
    return 0;
}

// Worked case: "A" gives start, data, check and stop, so 4 symbols and 11 * 4 + 2 = 46 modules.
int code128ModuleWidth(const char* text) {
    const std::size_t length = std::strlen(text);
    try {
        // Set changes and shifts never give more than two symbols per byte on average.
        std::vector<char> copy(2 * length + 10, '\0');
        // Both buffers are larger than the encoder requires, and symbols starts filled with end
        // marks.
        std::vector<unsigned char> symbols(2 * length + 10, kCode128End);
        std::memcpy(copy.data(), text, length);
        // A byte of 0x80 or above makes the width 0.
        if (encodeCode128Symbols(copy.data(), symbols.data(), static_cast<unsigned>(length)) != 0) return 0;
        std::size_t count = 0;
        while (symbols[count] != kCode128End) ++count;
        // Every symbol is 11 modules wide, the stop symbol 13.
        return static_cast<int>(11 * count + 2);
    } catch (const std::bad_alloc&) {
        // A failed allocation also gives 0, so callers cannot tell it apart from an unencodable
        // text.
        return 0;
    }
}
