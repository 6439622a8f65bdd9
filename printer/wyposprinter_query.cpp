// The receipt printer's queries: real-time status and ticket result.
#include <cstdio>

#include "wyposprinter.h"
#include "wyprinter.h"

namespace {

const char kStatusRequest[12] = {0x10, 0x04, 0x01, 0x10, 0x04, 0x02,
                                 0x10, 0x04, 0x03, 0x10, 0x04, 0x04};
const char kRealTimeStatusRequest[3] = {0x10, 0x04, 0x01};

constexpr unsigned char kTicketReply = 0x37;
constexpr unsigned char kTicketPrinted = 0x22;
constexpr unsigned char kTicketNoPaper = 0x33;
constexpr unsigned char kRealTimeStatusMark = 0x12;  // bits 1 and 4 of a real-time status byte
constexpr unsigned char kOffline = 0x08;

// Sends a fixed request with WriteOnce and reports it to the write monitor: the count, a
// negative code, or -2 for a short write.
int SendRequest(WyIO* io, const char* request, int length, int timeoutMs) {
    int n = io->WriteOnce(request, length, timeoutMs);
    io->NotifyWrite(request, n);
    // The monitor is told before the count is judged, so it also sees failed and short writes; a
    // 3-byte request of which 2 bytes went out gives WyIOResultShortWrite.
    if (n < 0) return n;
    return n == length ? n : static_cast<int>(WyIOResultShortWrite);
}

}  // namespace

int WyPosPrinter::QueryPrinterStatus(int timeoutMs) {
    if (!io) return WyIOResultFailed;
    unsigned char reply[4] = {0, 0, 0, 0};
    // The four requests go out together, and only a reply of exactly four bytes counts. They are
    // packed first byte lowest: 0x12, 0x00, 0x00, 0x12 gives 0x12000012.
    int r = io->QueryExact(kStatusRequest, sizeof kStatusRequest, reinterpret_cast<char*>(reply),
                           4, timeoutMs);
    if (r != 4) return WyIOResultFailed;
    std::uint32_t packed = static_cast<std::uint32_t>(reply[0]) |
                           (static_cast<std::uint32_t>(reply[1]) << 8) |
                           (static_cast<std::uint32_t>(reply[2]) << 16) |
                           (static_cast<std::uint32_t>(reply[3]) << 24);
    return static_cast<int>(packed);
}

int WyPosPrinter::QueryPrintResult(int ticketId, int timeoutMs) {
    if (!io || !io->IsOpened()) return WyIOResultFailed;
    // The reply may follow many other bytes, which this loop drops one read at a time.
    WyQueryScope query(io);
    // Dropping held bytes before the request goes out keeps an earlier reply from being matched to
    // this ticket.
    io->ClearReceiveBuffer();
    if (!io->IsOpened() || !io->IsWritable()) return WyIOResultFailed;

    std::uint32_t id = static_cast<std::uint32_t>(ticketId);
    // The id goes out in the last four bytes, low byte first: ticket 258 sends 0x02, 0x01, 0x00,
    // 0x00.
    const char request[11] = {0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30,
                              static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF),
                              static_cast<char>((id >> 16) & 0xFF),
                              static_cast<char>((id >> 24) & 0xFF)};
    int n = SendRequest(io, request, sizeof request, timeoutMs);
    if (n < 0) return n;

    // The deadline starts after the request was written. Each read below may wait a further 1000
    // ms, so the whole wait can pass timeoutMs by up to a second.
    WyDeadline deadline(timeoutMs);
    while (io && io->IsOpened()) {
        if (deadline.Passed()) return WyIOResultTimeout;
        unsigned char b = 0;
        int r = io->Read(reinterpret_cast<char*>(&b), 1, 1000);
        if (r < 0) return WyIOResultReadFailed;
        // Each silent second sends one more status request, so an offline printer is noticed while
        // waiting.
        if (r == 0) {
            // Nothing came: ask for the real-time status, which tells an offline printer.
            if (!io->IsOpened() || !io->IsWritable()) break;
            n = SendRequest(io, kRealTimeStatusRequest, sizeof kRealTimeStatusRequest, timeoutMs);
            if (n < 0) return n;
            continue;
        }
        if (b == kTicketReply) {
            unsigned char c = 0;
            // A ticket reply is 0x37, a result byte, then five more bytes: the first four carry
            // the ticket id low byte first, and the fifth is only traced. A frame that breaks off
            // or has another result byte is dropped, and scanning goes on from the next byte.
            if (io->Read(reinterpret_cast<char*>(&c), 1, timeoutMs) != 1) continue;
            if (c != kTicketPrinted && c != kTicketNoPaper) continue;
            unsigned char d[5] = {0, 0, 0, 0, 0};
            if (io->Read(reinterpret_cast<char*>(d), 5, timeoutMs) != 5) continue;
            std::uint32_t got = static_cast<std::uint32_t>(d[0]) |
                                (static_cast<std::uint32_t>(d[1]) << 8) |
                                (static_cast<std::uint32_t>(d[2]) << 16) |
                                (static_cast<std::uint32_t>(d[3]) << 24);
            // Only the id that was sent ends the query. Result byte 0x22 gives 0; 0x33 gives
            // WyPrintResultNoPaper.
            if (got == id) {
                std::printf("Ticket Result: %02X %02X %02X %02X %02X %02X %02X\r\n", b, c, d[0],
                            d[1], d[2], d[3], d[4]);
                std::fflush(stdout);
                return c == kTicketPrinted ? 0 : static_cast<int>(WyPrintResultNoPaper);
            }
            // A reply for an earlier ticket.
            std::printf("dwSendIndex:%d dwRecvIndex:%d\r\n", ticketId, static_cast<int>(got));
            std::fflush(stdout);
            continue;
        }
        // Any byte with both mark bits set is taken as status. Only the offline bit ends the wait;
        // other status bytes are traced and skipped.
        if ((b & kRealTimeStatusMark) == kRealTimeStatusMark) {
            std::printf("Printer RT Status: %02X\r\n", b);
            std::fflush(stdout);
            if (b & kOffline) return WyPrintResultPrinterOffline;
        }
    }
    // Reached when the port closed, or stopped taking writes, before an answer came.
    return WyIOResultFailed;
}
