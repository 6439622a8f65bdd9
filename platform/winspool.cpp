#ifndef _WIN32

// The spooler on CUPS: the printers are the server's queues; a document is a raw job
// whose bytes stream to the server as they are written. The job itself is created at the
// document's first write: the port keeps a document started between jobs, and the server
// gives up on a job, and on its connection, that waits long without data.
#include "winspool.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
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

// The end of one request to the server, its connection included.
class Deadline {
public:
    Deadline() : end(std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerTimeoutMs)) {}
    std::chrono::steady_clock::time_point End() const { return end; }
    int RemainingMs() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

private:
    std::chrono::steady_clock::time_point end;
};

// Holds a connection to a request's deadline. libcups's time-out only counts the time
// without data, so a server that keeps sending (junk, an endless reply, a byte now and
// then) would hold a read for good; at the deadline the guard shuts the socket down, and
// whatever libcups is doing on it fails at once. The guard works on a duplicate of the
// socket: the shutdown reaches only this connection, even if libcups has meanwhile closed
// its own descriptor and the number has gone to another file.
class SocketGuard {
public:
    SocketGuard(http_t* http, const Deadline& deadline) : end(deadline.End()) {
        socket = http ? ::fcntl(httpGetFd(http), F_DUPFD_CLOEXEC, 0) : -1;
        if (socket < 0) return;
        try {
            watcher = std::thread([this] { Watch(); });
        } catch (const std::system_error&) {
            ::close(socket);
            socket = -1;
        }
    }
    ~SocketGuard() {
        if (socket < 0) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        wake.notify_one();
        watcher.join();
        ::close(socket);
    }
    SocketGuard(const SocketGuard&) = delete;
    SocketGuard& operator=(const SocketGuard&) = delete;

    // False when the connection cannot be guarded: the request must not be made.
    bool Armed() const { return socket >= 0; }
    bool Fired() const {
        std::lock_guard<std::mutex> lock(mutex);
        return fired;
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_until(lock, end, [this] { return finished; })) return;
        ::shutdown(socket, SHUT_RDWR);
        fired = true;
    }

    std::chrono::steady_clock::time_point end;
    int socket = -1;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    bool fired = false;
    std::thread watcher;
};

http_t* Connect(const Deadline& deadline) {
    int ms = deadline.RemainingMs();
    if (ms <= 0) return nullptr;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, nullptr);
    if (http) httpSetTimeout(http, kServerTimeoutMs / 1000.0, &GiveUp, nullptr);
    return http;
}

// What the connection has for its reader right now: poll's events, POLLERR when the poll
// fails. A signal during the poll does not count as a lost server.
short EventsNow(http_t* http) {
    struct pollfd p = {httpGetFd(http), POLLIN | POLLRDHUP, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready < 0 ? static_cast<short>(POLLERR) : p.revents;
}

// Whether the server has sent something, or hung up, on a connection that waits for
// nothing from it.
bool ServerSpoke(http_t* http) { return EventsNow(http) != 0; }

// Whether the next request can go on this connection as it is. libcups itself would
// reconnect inside the request (a connection in error, a closing reply), out of reach of
// the request's guard; such a connection is replaced before the request instead.
bool Reusable(http_t* http) {
    if (!http || httpGetFd(http) < 0 || httpGetState(http) != HTTP_STATE_WAITING) return false;
    http_status_t status = httpGetStatus(http);
    if (status == HTTP_STATUS_ERROR || status >= HTTP_STATUS_BAD_REQUEST) return false;
    const char* connection = httpGetField(http, HTTP_FIELD_CONNECTION);
    if (connection && !strcasecmp(connection, "close")) return false;
    return !ServerSpoke(http);
}

// Makes http fit for the next request: the connection as it is, or a new one that keeps
// the authentication of the old.
bool Ready(http_t*& http, const Deadline& deadline) {
    if (Reusable(http)) return true;
    std::string auth;
    if (http) {
        if (const char* a = httpGetAuthString(http)) auth = a;
        httpClose(http);
    }
    http = Connect(deadline);
    if (!http) return false;
    size_t space = auth.find(' ');
    if (!auth.empty())
        httpSetAuthString(http, auth.substr(0, space).c_str(),
                          space == std::string::npos ? nullptr : auth.c_str() + space + 1);
    return true;
}

// The spooler never waits for someone to type a password: libcups would ask on the
// terminal, where nobody may be looking, and hold the request until an answer comes.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Sends a request's header and attributes. A document's data, if any, follows in chunks.
bool SendRequest(http_t* http, ipp_t* request, const char* resource, bool document) {
    httpClearFields(http);
    httpSetExpect(http, HTTP_STATUS_CONTINUE);
    httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    httpSetField(http, HTTP_FIELD_DATE, httpGetDateString(time(nullptr)));
    httpSetLength(http, document ? 0 : ippLength(request));
    if (const char* auth = httpGetAuthString(http)) httpSetField(http, HTTP_FIELD_AUTHORIZATION, auth);
    if (httpPost(http, resource) != 0) return false;
    ippSetState(request, IPP_STATE_IDLE);
    for (;;) {
        ipp_state_t state = ippWrite(http, request);
        if (state == IPP_STATE_DATA) return true;
        if (state == IPP_STATE_ERROR) return false;
    }
}

// Reads the reply to the request just sent: its HTTP status, and with 200 the IPP
// response in *response. Anything but a whole reply in time is HTTP_STATUS_ERROR.
http_status_t ReadResponse(http_t* http, const SocketGuard& guard, ipp_t** response) {
    http_status_t status;
    do {
        status = httpUpdate(http);
    } while (status == HTTP_STATUS_CONTINUE && httpGetState(http) != HTTP_STATE_WAITING && !guard.Fired());
    if (status != HTTP_STATUS_OK) {
        if (status != HTTP_STATUS_ERROR && !guard.Fired()) httpFlush(http);
        return guard.Fired() || status == HTTP_STATUS_CONTINUE ? HTTP_STATUS_ERROR : status;
    }
    ipp_t* ipp = ippNew();
    ipp_state_t state;
    do {
        state = ippRead(http, ipp);
    } while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR && !guard.Fired());
    if (state != IPP_STATE_DATA || guard.Fired()) {
        ippDelete(ipp);
        return HTTP_STATUS_ERROR;
    }
    *response = ipp;
    return HTTP_STATUS_OK;
}

// The rounds of one request: a server may ask for authentication or for encryption
// first, each of which takes one more round on a new connection.
constexpr int kRounds = 3;

// Sends a request within its deadline, whatever the server sends back, and returns its
// response; or, for a document (response null), starts the document's data stream. Only
// the low-level libcups calls are used: cupsDoRequest's loop sends the request again,
// without end and thousands of times a second, to a server whose reply is not HTTP.
// http may be replaced by a new connection, and is left fit for nothing after a failure.
bool Request(http_t*& http, ipp_t* request, const char* resource, const Deadline& deadline, ipp_t** response) {
    bool upgrade = false;
    for (int round = 0; round < kRounds; ++round) {
        if (!Ready(http, deadline)) return false;
        SocketGuard guard(http, deadline);
        if (!guard.Armed()) return false;
        if (upgrade && httpEncryption(http, HTTP_ENCRYPTION_REQUIRED) != 0) return false;
        if (!SendRequest(http, request, resource, response == nullptr)) return false;
        http_status_t status;
        if (response) {
            status = ReadResponse(http, guard, response);
        } else {
            // As libcups does, wait a moment for the server to take the document or to
            // refuse it early; its answer to the document comes at the document's end.
            status = HTTP_STATUS_CONTINUE;
            if (httpWait(http, std::min(1000, deadline.RemainingMs()))) status = httpUpdate(http);
            if (guard.Fired()) return false;
            if (status != HTTP_STATUS_CONTINUE && status != HTTP_STATUS_ERROR) httpFlush(http);
        }
        if (status == HTTP_STATUS_OK || (!response && status == HTTP_STATUS_CONTINUE)) return true;
        if (status == HTTP_STATUS_UNAUTHORIZED) {
            cupsSetPasswordCB2(&NoPassword, nullptr);
            if (cupsDoAuthentication(http, "POST", resource) != 0) return false;
        } else if (status == HTTP_STATUS_UPGRADE_REQUIRED) {
            upgrade = true;
        } else {
            return false;
        }
    }
    return false;
}

ipp_t* Exchange(http_t*& http, ipp_t* request, const char* resource, const Deadline& deadline) {
    ipp_t* response = nullptr;
    return Request(http, request, resource, deadline, &response) ? response : nullptr;
}

std::string PrinterUri(const std::string& name) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.c_str());
    return uri;
}

// Whether the server still holds the connection of a document in progress: while the
// document streams, the server sends nothing but an early error, and hangs up when it
// stops.
bool ConnectionAlive(http_t* http) {
    short events = EventsNow(http);
    if (events & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) return false;
    if (!(events & POLLIN)) return true;
    char byte;
    return ::recv(httpGetFd(http), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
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
    Deadline deadline;
    http_t* http = nullptr;
    ipp_t* response = Exchange(http, request, "/", deadline);
    ippDelete(request);
    if (http) httpClose(http);
    if (!response) return false;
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
DWORD FindQueue(http_t*& http, const char* name, std::string* found) {
    static const char* const wanted[] = {"printer-name"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(name).c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                  wanted);
    Deadline deadline;
    ipp_t* response = Exchange(http, request, "/", deadline);
    ippDelete(request);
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

// The printer's request whose response says no more than whether it was done, with the
// job's identifier from a job's creation; 0 when it failed.
int JobRequest(Printer& printer, ipp_op_t operation, int job) {
    std::string uri = PrinterUri(printer.name);
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    if (job) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    if (operation == IPP_OP_CREATE_JOB)
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, printer.title.c_str());
    Deadline deadline;
    std::string resource = operation == IPP_OP_CANCEL_JOB ? "/jobs/" : "/printers/" + printer.name;
    ipp_t* response = Exchange(printer.http, request, resource.c_str(), deadline);
    ippDelete(request);
    int result = 0;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
        result = job ? job : (id ? ippGetInteger(id, 0) : 0);
    }
    ippDelete(response);
    return result;
}

// Starts the data stream of the job's one raw document.
bool StartDocument(Printer& printer, int job) {
    std::string uri = PrinterUri(printer.name);
    ipp_t* request = ippNewRequest(IPP_OP_SEND_DOCUMENT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, printer.title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_RAW);
    ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
    Deadline deadline;
    std::string resource = "/printers/" + printer.name;
    bool started = Request(printer.http, request, resource.c_str(), deadline, nullptr);
    ippDelete(request);
    return started;
}

// Creates the document's job and starts its data stream, once the first bytes come. A
// connection the server has dropped while the port was idle is made again.
bool StartJob(Printer& printer) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only a kept connection is worth a second attempt: the server may have dropped
        // it just as the request went.
        bool kept = Reusable(printer.http);
        int job = JobRequest(printer, IPP_OP_CREATE_JOB, 0);
        if (job > 0) {
            if (StartDocument(printer, job)) {
                printer.jobId = job;
                return true;
            }
            JobRequest(printer, IPP_OP_CANCEL_JOB, job);
        }
        if (!kept) return false;
    }
    return false;
}

// Ends the document's data stream and reads the server's answer to it.
bool FinishDocument(Printer& printer) {
    Deadline deadline;
    SocketGuard guard(printer.http, deadline);
    if (!guard.Armed()) return false;
    if (httpGetState(printer.http) == HTTP_STATE_POST_RECV && httpWrite2(printer.http, "", 0) < 0) return false;
    ipp_t* response = nullptr;
    if (ReadResponse(printer.http, guard, &response) != HTTP_STATUS_OK) return false;
    bool done = ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    ippDelete(response);
    return done;
}

bool EndDocument(Printer& printer) {
    printer.documentOpen = false;
    bool failed = printer.documentFailed;
    printer.documentFailed = false;
    if (printer.jobId == 0) return !failed;  // an empty document makes no job
    printer.jobId = 0;
    return FinishDocument(printer) && !failed;
}

// Streams bytes into the document's job. They go to the server at once, so that a server
// that has gone shows at the write that meets it, not some writes later.
bool WriteDocument(Printer& printer, const char* data, DWORD length) {
    if (printer.jobId == 0) {
        if (!StartJob(printer)) return false;
    } else if (!ConnectionAlive(printer.http)) {
        return false;
    }
    if (httpWrite2(printer.http, data, length) < 0 || httpFlushWrite(printer.http) < 0) return false;
    if (!ServerSpoke(printer.http)) return true;
    // Before the document's end the server speaks only to refuse the document, or to
    // give a late go-ahead; its answer is read within the bound of a request.
    Deadline deadline;
    SocketGuard guard(printer.http, deadline);
    return guard.Armed() && httpUpdate(printer.http) == HTTP_STATUS_CONTINUE && !guard.Fired();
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
