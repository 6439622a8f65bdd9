/*
 * Brindle printer SDK: the result codes and callback types of the port layer, which the
 * flat functions of wyprinter.h pass on to their callers. Installed next to wyprinter.h.
 */
#ifndef WY_IOTYPES_H
#define WY_IOTYPES_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the byte-moving port operations: a count of 0 or more, or one of these. */
typedef enum WyIOResult {
    WyIOResultFailed = -1,      /* not open, not readable/writable, or the transport failed */
    WyIOResultShortWrite = -2,  /* fewer request bytes written than asked */
    WyIOResultReadFailed = -3,  /* a read failed inside a composite read or query */
    WyIOResultTimeout = -4      /* no reply before the deadline */
} WyIOResult;

/* Called with every chunk read (on a threaded port: on its reader thread). */
typedef void (*WyReadCallback)(const char* data, int length, void* user);
/* Called once when an open port closes. */
typedef void (*WyClosedCallback)(void* user);

/* Network discovery: called on the discovering thread once per accepted printer reply,
 * with the local address the reply came in on (null when the host listed no address), the
 * printer's MAC address, its IPv4 address and its name; the texts live only during the call. */
typedef void (*WyNetPrinterFoundCallbackA)(const char* local_ip, const char* discovered_mac,
                                           const char* discovered_ip, const char* discovered_name,
                                           void* user);
typedef void (*WyNetPrinterFoundCallbackW)(const wchar_t* local_ip, const wchar_t* discovered_mac,
                                           const wchar_t* discovered_ip,
                                           const wchar_t* discovered_name, void* user);

#ifdef __cplusplus
}
#endif

#endif
