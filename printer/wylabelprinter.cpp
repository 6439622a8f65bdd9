#include "wylabelprinter.h"

WyLabelPrinter::~WyLabelPrinter() = default;
