#ifndef _WIN32

// The spooler on CUPS: the printers are the server's queues; a document is a raw job
// whose bytes stream to the server as they are written. The job itself is created at the
// document's first write: the port keeps a document started between jobs, and the server
// gives up on a job, and on its connection, that waits long without data.
#include "winspool.h"

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "handletable.h"
#include "kernel32.h"

namespace {

class Printer : public wyplatform::Object {
public:
    ~Printer() override {
        if (http) httpClose(http);
    }
    bool ClosableByCloseHandle() const override { return false; }

    std::mutex mutex;  // a handle's calls may come from different threads, one at a time
    http_t* http = nullptr;  // the handle's own connection: a document streams over one
    std::string name;
    std::string title;
    int jobId = 0;  // 0 until the document's first bytes
    bool documentOpen = false;
    bool documentFailed = false;  // a write lost bytes: the document cannot end well
    DWORD documentNumber = 0;
};

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Every request to the server, and every write of a document, is bounded: a server that
// takes the connection and never answers must not hold the caller (the window lists the
// printers on its GUI thread) for the minutes libcups would wait by itself.
constexpr int kServerTimeoutMs = 3000;

int GiveUp(http_t*, void*) { return 0; }

http_t* Connect() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kServerTimeoutMs, nullptr);
    if (http) httpSetTimeout(http, kServerTimeoutMs / 1000.0, &GiveUp, nullptr);
    return http;
}

// Whether the server still holds the connection of a document in progress: while the
// document streams, the server sends nothing but an early error, and hangs up when it
// stops.
bool ConnectionAlive(http_t* http) {
    struct pollfd p = {httpGetFd(http), POLLIN | POLLRDHUP, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return false;
    if (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) return false;
    if (!(p.revents & POLLIN)) return true;
    char byte;
    return ::recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// A queue name as the server accepts it: printable characters without the ones that
// would change the request's path.
bool PlausibleQueueName(const char* name) {
    if (!name || !*name || std::strlen(name) > 127) return false;
    for (const char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c == 0x7F || c == '/' || c == '\\' || c == '#' || c == '?' || c == '\'' || c == '"')
            return false;
    }
    return true;
}

struct QueueInfo {
    std::string name, info, location, makeAndModel;
};

// The server's queues, in its order (by name). False when the server cannot be reached.
bool ListQueues(std::vector<QueueInfo>* queues) {
    static const char* const wanted[] = {"printer-name", "printer-info", "printer-location",
                                         "printer-make-and-model"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  sizeof wanted / sizeof wanted[0], nullptr, wanted);
    http_t* http = Connect();
    if (!http) {
        ippDelete(request);
        return false;
    }
    ipp_t* response = cupsDoRequest(http, request, "/");
    httpClose(http);
    if (!response) return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;  // no queues at all
    QueueInfo current;
    auto flush = [&] {
        if (!current.name.empty()) queues->push_back(current);
        current = QueueInfo();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* attrName = ippGetName(a);
        if (!attrName) {  // the separator between two printers
            flush();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER) continue;
        const char* value = ippGetString(a, 0, nullptr);
        if (!value) continue;
        if (!std::strcmp(attrName, "printer-name")) current.name = value;
        else if (!std::strcmp(attrName, "printer-info")) current.info = value;
        else if (!std::strcmp(attrName, "printer-location")) current.location = value;
        else if (!std::strcmp(attrName, "printer-make-and-model")) current.makeAndModel = value;
    }
    flush();
    ippDelete(response);
    return true;
}

// The server's own name of a queue (names match without regard to case), asked in one
// bounded request: ERROR_INVALID_PRINTER_NAME when the server has no such queue.
DWORD FindQueue(http_t* http, const char* name, std::string* found) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name);
    static const char* const wanted[] = {"printer-name"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                  wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response) return ERROR_RPC_SERVER_UNAVAILABLE;
    DWORD error = ERROR_INVALID_PRINTER_NAME;
    ipp_attribute_t* attribute = ippFindAttribute(response, "printer-name", IPP_TAG_NAME);
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE && attribute &&
        ippGetString(attribute, 0, nullptr)) {
        *found = ippGetString(attribute, 0, nullptr);
        error = ERROR_SUCCESS;
    }
    ippDelete(response);
    return error;
}

// Creates the document's job and starts its data stream, once the first bytes come. A
// connection the server has dropped while the port was idle is made again.
bool StartJob(Printer& printer) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1 && httpReconnect2(printer.http, kServerTimeoutMs, nullptr) != 0) return false;
        int job = cupsCreateJob(printer.http, printer.name.c_str(), printer.title.c_str(), 0, nullptr);
        if (job <= 0) continue;
        if (cupsStartDocument(printer.http, printer.name.c_str(), job, printer.title.c_str(),
                              CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE) {
            printer.jobId = job;
            return true;
        }
        cupsCancelJob2(printer.http, printer.name.c_str(), job, 0);
    }
    return false;
}

bool EndDocument(Printer& printer) {
    printer.documentOpen = false;
    bool failed = printer.documentFailed;
    printer.documentFailed = false;
    if (printer.jobId == 0) return !failed;  // an empty document makes no job
    printer.jobId = 0;
    return cupsFinishDocument(printer.http, printer.name.c_str()) <= IPP_STATUS_OK_EVENTS_COMPLETE &&
           !failed;
}

// Streams bytes into the document's job. They go to the server at once, so that a server
// that has gone shows at the write that meets it, not some writes later.
bool WriteDocument(Printer& printer, const char* data, DWORD length) {
    if (printer.jobId == 0) {
        if (!StartJob(printer)) return false;
    } else if (!ConnectionAlive(printer.http)) {
        return false;
    }
    return cupsWriteRequestData(printer.http, data, length) == HTTP_STATUS_CONTINUE &&
           httpFlushWrite(printer.http) >= 0;
}

std::shared_ptr<Printer> FindPrinter(HANDLE handle) {
    auto printer = wyplatform::Find<Printer>(handle);
    if (!printer) SetLastError(ERROR_INVALID_HANDLE);
    return printer;
}

}  // namespace

BOOL EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                   LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (pcbNeeded) *pcbNeeded = 0;
    if (pcReturned) *pcReturned = 0;
    if (Level != 2) return Fail(ERROR_INVALID_LEVEL);
    if (Name && *Name) return Fail(ERROR_INVALID_NAME);  // only this machine's spooler
    std::vector<QueueInfo> queues;
    if ((Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_DEFAULT)) &&
        !ListQueues(&queues))
        return Fail(ERROR_RPC_SERVER_UNAVAILABLE);

    // The records first, then their texts, in the caller's one buffer.
    size_t needed = queues.size() * sizeof(PRINTER_INFO_2A);
    for (const QueueInfo& q : queues)
        needed += q.name.size() + q.info.size() + q.location.size() + q.makeAndModel.size() + 5 + 4;
    if (pcbNeeded) *pcbNeeded = static_cast<DWORD>(needed);
    if (queues.empty()) return TRUE;
    if (!pPrinterEnum || cbBuf < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);

    std::memset(pPrinterEnum, 0, needed);
    auto* records = reinterpret_cast<PRINTER_INFO_2A*>(pPrinterEnum);
    char* text = reinterpret_cast<char*>(pPrinterEnum + queues.size() * sizeof(PRINTER_INFO_2A));
    auto put = [&](const std::string& s) {
        char* at = text;
        std::memcpy(at, s.c_str(), s.size() + 1);
        text += s.size() + 1;
        return at;
    };
    for (size_t i = 0; i < queues.size(); ++i) {
        records[i].pPrinterName = put(queues[i].name);
        records[i].pComment = put(queues[i].info);
        records[i].pLocation = put(queues[i].location);
        records[i].pDriverName = put(queues[i].makeAndModel);
        records[i].pDatatype = put("RAW");
        records[i].Attributes = PRINTER_ATTRIBUTE_LOCAL;
    }
    if (pcReturned) *pcReturned = static_cast<DWORD>(queues.size());
    return TRUE;
}

BOOL OpenPrinterA(LPSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSA) {
    if (!phPrinter) return Fail(ERROR_INVALID_PARAMETER);
    if (!PlausibleQueueName(pPrinterName)) return Fail(ERROR_INVALID_PRINTER_NAME);
    auto printer = std::make_shared<Printer>();
    printer->http = Connect();
    if (!printer->http) return Fail(ERROR_RPC_SERVER_UNAVAILABLE);
    DWORD error = FindQueue(printer->http, pPrinterName, &printer->name);
    if (error != ERROR_SUCCESS) return Fail(error);
    *phPrinter = wyplatform::AddObject(std::move(printer));
    return TRUE;
}

DWORD StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    auto printer = FindPrinter(hPrinter);
    if (!printer) return 0;
    if (Level != 1 || !pDocInfo) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    const auto* doc = reinterpret_cast<const DOC_INFO_1A*>(pDocInfo);
    if (doc->pDatatype && strcasecmp(doc->pDatatype, "RAW") != 0) {
        SetLastError(ERROR_INVALID_DATATYPE);  // only raw bytes pass unchanged
        return 0;
    }
    if (doc->pOutputFile) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    std::lock_guard<std::mutex> lock(printer->mutex);
    if (printer->documentOpen) {
        SetLastError(ERROR_INVALID_PRINTER_STATE);
        return 0;
    }
    printer->title = doc->pDocName ? doc->pDocName : "";
    printer->jobId = 0;
    printer->documentOpen = true;
    printer->documentFailed = false;
    // The document's number on this handle stands for the job identifier, which the
    // server gives only once the job is created.
    return ++printer->documentNumber;
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    if (pcWritten) *pcWritten = 0;
    auto printer = FindPrinter(hPrinter);
    if (!printer) return FALSE;
    std::lock_guard<std::mutex> lock(printer->mutex);
    if (!printer->documentOpen) return Fail(ERROR_SPL_NO_STARTDOC);
    if (cbBuf == 0) return TRUE;
    if (!pBuf) return Fail(ERROR_INVALID_PARAMETER);
    // Once bytes are lost the document is spoilt: later bytes would print without them.
    if (printer->documentFailed || !WriteDocument(*printer, static_cast<const char*>(pBuf), cbBuf)) {
        printer->documentFailed = true;
        return Fail(ERROR_GEN_FAILURE);
    }
    if (pcWritten) *pcWritten = cbBuf;
    return TRUE;
}

BOOL ReadPrinter(HANDLE hPrinter, LPVOID, DWORD, LPDWORD pNoBytesRead) {
    // CUPS queues carry no bytes back from the printer.
    if (pNoBytesRead) *pNoBytesRead = 0;
    if (!FindPrinter(hPrinter)) return FALSE;
    return Fail(ERROR_NOT_SUPPORTED);
}

BOOL EndDocPrinter(HANDLE hPrinter) {
    auto printer = FindPrinter(hPrinter);
    if (!printer) return FALSE;
    std::lock_guard<std::mutex> lock(printer->mutex);
    if (!printer->documentOpen) return Fail(ERROR_SPL_NO_STARTDOC);
    return EndDocument(*printer) ? TRUE : Fail(ERROR_GEN_FAILURE);
}

BOOL ClosePrinter(HANDLE hPrinter) {
    auto printer = FindPrinter(hPrinter);
    if (!printer || !wyplatform::RemoveObject(hPrinter)) return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> lock(printer->mutex);
    if (printer->documentOpen) EndDocument(*printer);
    return TRUE;
}

#endif  // _WIN32
