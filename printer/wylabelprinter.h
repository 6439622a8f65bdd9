// Label printer commands.
#ifndef WY_LABELPRINTER_H
#define WY_LABELPRINTER_H

#include "wyprinterbase.h"

class WyLabelPrinter : public WyPrinter {
public:
    ~WyLabelPrinter() override;
};

#endif
