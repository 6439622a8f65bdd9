// The enumerators of the serial, parallel, USB printer and spooler ports, of the USB
// printers' vendor and product ids, and of the host's own addresses.
#ifndef WY_ENUMERATORS_WIN_H
#define WY_ENUMERATORS_WIN_H

#include "wyenumerator.h"

class WyComIOEnumerator_win : public WyComIOEnumerator {
public:
    int Enumerate(char* buffer, unsigned size, int* needed) override;
};

class WyLptIOEnumerator_win : public WyLptIOEnumerator {
public:
    int Enumerate(char* buffer, unsigned size, int* needed) override;
};

class WyUsbIOEnumerator_win : public WyUsbIOEnumerator {
public:
    int Enumerate(char* buffer, unsigned size, int* needed) override;
};

class WyPrnIOEnumerator_win : public WyPrnIOEnumerator {
public:
    int Enumerate(char* buffer, unsigned size, int* needed) override;
};

class WyUsbVidPidEnumerator_win : public WyUsbVidPidEnumerator {
public:
    using WyUsbVidPidEnumerator::WyUsbVidPidEnumerator;
    int Enumerate(char* buffer, unsigned size, int* needed) override;
};

// The host's IPv4 addresses in dotted form. The caller has started Windows sockets.
class WyHostIPEnumerator_win : public WyHostIPEnumerator {
public:
    int Enumerate(char* buffer, unsigned size, int* needed) override;
};

// The port name inside a friendly name such as "Communications Port (COM1)", where marker
// is "(COM" or "(LPT": cuts the friendly name at its first ")" and returns the text after
// the "(", or null when the name holds no such port name.
const char* WyPortNameInFriendlyName(char* friendlyName, const char* marker);

#endif
