/*
 * Opens a file port on data.bin in a temporary folder and reads that file back after closing the
 * port.
 */
#include "wyfileprinter.h"

#include <stdexcept>

#include "wyprinter.h"

namespace wytest {

// dir is declared before path, so the folder exists when path is built.
FilePrinter::FilePrinter() : path(dir.File("data.bin")) {
    handle = WyPort_OpenFile(path.c_str());
    if (!handle) throw std::runtime_error("cannot open the file port");
}

FilePrinter::~FilePrinter() {
    if (handle) WyPort_Close(handle);
}

std::string FilePrinter::Output() {
    if (handle) {
        WyPort_Close(handle);
        handle = nullptr;
    }
    return ReadFile(path);
}

}  // namespace wytest
