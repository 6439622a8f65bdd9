// Writes what a catalogue item sends on a file port opened directly, for the whole-window
// test to compare with what the window wrote: ticketreference FILE CATEGORY ITEM.
#include <QApplication>

#include <cstdio>

#include "functiontestcatalogue.h"
#include "wyprinter.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);  // a test may show a box
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE CATEGORY ITEM\n", argv[0]);
        return 2;
    }
    for (const FunctionTestEntry& entry : buildFunctionTestEntries()) {
        if (entry.category != QString::fromLocal8Bit(argv[2]) || entry.item != QString::fromLocal8Bit(argv[3]))
            continue;
        void* printer = WyPort_OpenFile(argv[1]);
        if (!printer) return 1;
        entry.callback(printer);
        WyPort_Close(printer);
        return 0;
    }
    std::fprintf(stderr, "%s: no item %s in %s\n", argv[0], argv[3], argv[2]);
    return 1;
}
