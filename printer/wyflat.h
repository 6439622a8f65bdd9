// The shape that the flat receipt and page functions share.
#ifndef WY_FLAT_H
#define WY_FLAT_H

#include "wyhandle.h"

// Runs send(posPrinter) on a registered handle; cache(settings) runs only once every
// byte of the command went out.
template <typename Send, typename Cache>
int WyPosCommand(void* handle, Send&& send, Cache&& cache) {
    return WyWithHandle(handle, 0, [&](WyPrinterHandle& h) {
        if (!send(h.posPrinter)) return 0;
        cache(h.settings);
        return 1;
    });
}

template <typename Send>
int WyPosCommand(void* handle, Send&& send) {
    return WyPosCommand(handle, send, [](WyPrinterSettings&) {});
}

#endif
