/*
 * Fills and checks the fixed-size text fields of the port record: a text goes in only whole and
 * NUL-terminated, and portTextsEnd confirms that each field holds a terminator.
 */
#include "portconfiguration.h"

#include <QByteArray>

#include <cstring>

bool copyPortText(char* field, int fieldSize, const QString& text) {
    if (fieldSize <= 0) return false;
    const QByteArray bytes = text.toLocal8Bit();
    // A cut name is the name of another port or file, one the user never typed.
    if (bytes.size() > fieldSize - 1) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
    field[bytes.size()] = '\0';
    return true;
}

bool portTextsEnd(const WyIOPortConfiguration& port) {
    // sizeof on the array reference gives the field's full length, for example 300 for tcpAddress.
    auto ends = [](const auto& field) { return std::memchr(field, '\0', sizeof field) != nullptr; };
    return ends(port.comPortName) && ends(port.tcpAddress) && ends(port.usbPortName) &&
           ends(port.lptPortName) && ends(port.fileName) && ends(port.printerName) &&
           ends(port.bt2Address) && ends(port.bt4Address) && ends(port.usbVidPid);
}
