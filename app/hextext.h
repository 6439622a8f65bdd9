// The Cmd tab's hexadecimal send mode: text such as "1B 40" or "1b40" to bytes.
#ifndef BRINDLE_HEXTEXT_H
#define BRINDLE_HEXTEXT_H

// Reads pairs of hex digits (0-9, A-F, a-f) from length bytes of text and writes one byte
// per pair to out, which has room for length bytes; returns the count written. A byte
// that is not a digit is skipped where a pair would start; a digit followed by a
// non-digit makes a byte of its own and takes the non-digit with it; a lone digit at the
// very end makes one more byte.
int parseHexText(const char* text, int length, unsigned char* out);

#endif
