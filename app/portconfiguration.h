// The port choice that travels from the window to the worker thread, by value.
#ifndef BRINDLE_PORTCONFIGURATION_H
#define BRINDLE_PORTCONFIGURATION_H

#include <QMetaType>
#include <QString>

#include <cstdint>

// A plain record: copies are byte-for-byte, nothing to release. Texts are NUL-terminated
// in the local 8-bit code page. Only portType and the fields of that kind are filled;
// everything else stays zero. A choice whose text does not fit its field is sent as the
// all-zero record: no kind, nothing to open.
struct WyIOPortConfiguration {
    std::int32_t portType;  // a WyPortKind, 0 when no kind is chosen
    char comPortName[420];
    std::int32_t comBaudrate;
    std::int32_t comDataBits;
    std::int32_t comParity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::int32_t comStopBits;  // 0 one, 1 one and a half, 2 two
    std::int32_t comFlowControl;
    char tcpAddress[300];
    std::int32_t tcpPort;  // as typed; the open refuses a port outside 1..65535
    char usbPortName[300];
    char lptPortName[300];
    char fileName[300];
    std::int32_t fileOpenMode;  // the file port opens only when this is 0
    char printerName[300];
    char bt2Address[300];
    std::int32_t bt2ListenTimeout;
    char bt4Address[300];
    bool bt4HighSpeed;
    char usbVidPid[300];
};

Q_DECLARE_METATYPE(WyIOPortConfiguration)

// Copies text in the local 8-bit code page into field, NUL-terminated; false, with the
// field left empty, when it does not fit (it is never cut).
bool copyPortText(char* field, int fieldSize, const QString& text);

template <int N>
bool copyPortText(char (&field)[N], const QString& text) {
    return copyPortText(field, N, text);
}

// Whether every text of the record ends within its field.
bool portTextsEnd(const WyIOPortConfiguration& port);

#endif
