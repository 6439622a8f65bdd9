// The label tab's own Code 128 width computation: the symbol values of a text and the
// width of its barcode in modules, so that the tab can centre each barcode on its label.
#ifndef BRINDLE_CODE128_H
#define BRINDLE_CODE128_H

// The end mark after the last symbol value.
const unsigned char kCode128End = 0xFF;

// Width in modules of the Code 128 symbol of a NUL-terminated byte string (start, data,
// check and stop symbols); 0 when it cannot be encoded.
int code128ModuleWidth(const char* text);

// Writes the symbol values of the first length bytes of text to symbols, followed by
// kCode128End, and also writes kCode128End over the text's terminator. symbols must hold
// 2 x length + 4 values. 0 on success, -1 when a byte is 0x80 or above.
int encodeCode128Symbols(char* text, unsigned char* symbols, unsigned length);

// The value of a byte in code set A or B: 0..31 give byte + 64, 128..134 give 96..102,
// every other byte gives byte - 32.
int code128SymbolValue(unsigned char byte);

#endif
