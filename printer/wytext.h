// Conversion of the caller's wide text into the byte encodings the printers take.
#ifndef WY_TEXT_H
#define WY_TEXT_H

#include <cwchar>

#include "wyio.h"  // WyText_StrDup, the copy routine shared with the port layer

// A NUL-terminated heap copy of text in tocode ("GBK", "UTF-8"), for the C library's
// free; null for a null text, an unknown encoding, a text that cannot be converted as a
// whole, or when memory runs out. Never a partial result.
char* WyText_ConvertWide(const wchar_t* text, const char* tocode);

#endif
