// Spooler printer port: raw documents on a printer queue.
#ifndef WY_PRNIO_WIN_H
#define WY_PRNIO_WIN_H

#include "wydeviceio.h"

class WyPrnIO_win : public WyPrnIO {
public:
    ~WyPrnIO_win() override { StopThreads(); }
};

#endif
