#include "wyposprinter.h"

WyPosPrinter::~WyPosPrinter() = default;
