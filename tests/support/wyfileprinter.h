// A printer handle on the file port in a temporary folder: what a test sends through the
// flat functions lands in a file, and Output() returns those bytes.
#ifndef WY_FILEPRINTER_H
#define WY_FILEPRINTER_H

#include <string>

#include "wytest.h"

namespace wytest {

class FilePrinter {
public:
    FilePrinter();
    ~FilePrinter();  // closes the handle if Output() has not
    FilePrinter(const FilePrinter&) = delete;
    FilePrinter& operator=(const FilePrinter&) = delete;

    void* Handle() const { return handle; }
    // Closes the handle (once) and returns every byte the printer received.
    std::string Output();

private:
    TempDir dir;
    std::string path;
    void* handle = nullptr;
};

}  // namespace wytest

#endif
