/*
 * Prints a small receipt through the Brindle printer SDK.
 *
 *   receipt tcp HOST [PORT]   on a network printer (port 9100 unless given)
 *   receipt file PATH         into a file: the bytes a printer would receive
 *
 * Built against the installed SDK with pkg-config (see README.md):
 *   cc -std=c99 -o receipt examples/receipt.c $(pkg-config --cflags --libs wyprinter)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "wyprinter.h"

/* 1 when every command was written completely; the first failure stops the receipt. */
static int print_receipt(void* printer)
{
    return WyPos_ResetPrinter(printer)
        && WyPos_SetAlignment(printer, WyAlignCenter)
        && WyPos_SetCharSize(printer, 1, 1)
        && WyPos_PrintTextA(printer, "BRINDLE\n")
        && WyPos_SetCharSize(printer, 0, 0)
        && WyPos_PrintTextA(printer, "Test receipt\n")
        && WyPos_SetAlignment(printer, WyAlignLeft)
        && WyPos_PrintTextA(printer, "1 x Coffee            2.50\n")
        && WyPos_PrintTextA(printer, "1 x Croissant         1.80\n")
        && WyPos_SetEmphasized(printer, 1)
        && WyPos_PrintTextA(printer, "Total                 4.30\n")
        && WyPos_SetEmphasized(printer, 0)
        && WyPos_SetAlignment(printer, WyAlignCenter)
        && WyPos_PrintQRCode(printer, 4, WyQrLevelM, "Receipt 0042")
        && WyPos_FeedLines(printer, 3)
        && WyPos_FeedAndHalfCutPaper(printer);
}

int main(int argc, char** argv)
{
    void* printer = NULL;
    int printed;

    if (argc >= 3 && argc <= 4 && strcmp(argv[1], "tcp") == 0)
        printer = WyPort_OpenTcp(argv[2], argc == 4 ? atoi(argv[3]) : 9100, 5000);
    else if (argc == 3 && strcmp(argv[1], "file") == 0)
        printer = WyPort_OpenFile(argv[2]);
    else {
        fprintf(stderr, "usage: %s tcp HOST [PORT] | %s file PATH\n", argv[0], argv[0]);
        return 2;
    }
    if (!printer) {
        fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[2]);
        return 1;
    }
    printed = print_receipt(printer);
    WyPort_EndJob(printer);
    WyPort_Close(printer);
    if (!printed) {
        fprintf(stderr, "%s: the printer did not take the whole receipt\n", argv[0]);
        return 1;
    }
    return 0;
}
