#ifndef _WIN32

// The serial calls on the kernel's termios2 interface, which carries any baud rate (BOTHER)
// besides the standard ones. <termios.h> cannot be mixed with it, so this file uses the
// ioctls only.
#include <asm/termbits.h>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>

#include "devicefile.h"

namespace {

struct StandardRate {
    DWORD rate;
    unsigned bits;
};

const StandardRate kStandardRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// The open tty behind a handle, or null with the error set.
std::shared_ptr<wyplatform::DeviceFile> FindTty(HANDLE handle) {
    std::shared_ptr<wyplatform::DeviceFile> device = wyplatform::FindDevice(handle);
    if (device && !device->isTty) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    return device;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool ValidFrame(const DCB& dcb) {
    if (dcb.BaudRate == 0) return false;
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8) return false;  // no 4-bit frames on Linux
    if (dcb.Parity > SPACEPARITY) return false;
    // The UART's second stop bit is one and a half bits long with 5 data bits.
    if (dcb.StopBits == ONE5STOPBITS) return dcb.ByteSize == 5;
    if (dcb.StopBits == TWOSTOPBITS) return dcb.ByteSize != 5;
    return dcb.StopBits == ONESTOPBIT;
}

void SetModemLine(int fd, int line, bool on) {
    // Lines that the device lacks (a pseudo-terminal has none) are left alone.
    ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

namespace wyplatform {

void PrepareTty(int fd, bool exclusive) {
    // Non-blocking reads of an empty line then report EAGAIN, so that a read of 0 bytes
    // means the line hung up.
    struct termios2 t;
    if (::ioctl(fd, TCGETS2, &t) == 0) {
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        ::ioctl(fd, TCSETS2, &t);
    }
    if (exclusive) ::ioctl(fd, TIOCEXCL);
}

void ReleaseTty(int fd, bool exclusive) {
    if (exclusive) ::ioctl(fd, TIOCNXCL);
}

}  // namespace wyplatform

BOOL SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue) {
    // The kernel's queues have fixed sizes; a request is accepted as a hint.
    if (!FindTty(hFile)) return FALSE;
    if (dwInQueue == 0 || dwOutQueue == 0) return Fail(ERROR_INVALID_PARAMETER);
    return TRUE;
}

BOOL SetCommState(HANDLE hFile, LPDCB lpDCB) {
    auto device = FindTty(hFile);
    if (!device) return FALSE;
    if (!lpDCB || !ValidFrame(*lpDCB)) return Fail(ERROR_INVALID_PARAMETER);
    const DCB& dcb = *lpDCB;
    std::lock_guard<std::mutex> lock(device->mutex);
    struct termios2 t;
    if (::ioctl(device->fd, TCGETS2, &t) != 0) return Fail(wyplatform::ErrorFromErrno(errno));

    // Raw bytes both ways.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF | IXANY | INPCK | IUCLC | IMAXBEL);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS |
                                         CBAUD | CIBAUD);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;

    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[dcb.ByteSize - 5];
    switch (dcb.Parity) {
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
    case MARKPARITY: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (dcb.Parity != NOPARITY && dcb.fParity) t.c_iflag |= INPCK;
    if (dcb.StopBits != ONESTOPBIT) t.c_cflag |= CSTOPB;

    if (dcb.fOutX) t.c_iflag |= IXON;
    if (dcb.fInX) t.c_iflag |= IXOFF;
    if (dcb.fOutX || dcb.fInX) {
        t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
        t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    }
    // Linux has one hardware handshake for both directions, and none on DSR: a DSR flow
    // request leaves the line without flow control.
    bool rtsCts = dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
    if (rtsCts) t.c_cflag |= CRTSCTS;

    unsigned rateBits = BOTHER;
    for (const StandardRate& r : kStandardRates)
        if (r.rate == dcb.BaudRate) rateBits = r.bits;
    t.c_cflag |= rateBits;
    t.c_ispeed = t.c_ospeed = dcb.BaudRate;

    if (::ioctl(device->fd, TCSETS2, &t) != 0) return Fail(wyplatform::ErrorFromErrno(errno));
    SetModemLine(device->fd, TIOCM_DTR, dcb.fDtrControl != DTR_CONTROL_DISABLE);
    if (!rtsCts) SetModemLine(device->fd, TIOCM_RTS, dcb.fRtsControl != RTS_CONTROL_DISABLE);
    device->dcb = dcb;
    device->dcbSet = true;
    return TRUE;
}

BOOL GetCommState(HANDLE hFile, LPDCB lpDCB) {
    auto device = FindTty(hFile);
    if (!device) return FALSE;
    if (!lpDCB) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(device->mutex);
    // Once set, the line is what the control block said, as a serial driver keeps it (some
    // ttys, a pseudo-terminal for one, hold no character size or parity of their own).
    if (device->dcbSet) {
        *lpDCB = device->dcb;
        return TRUE;
    }
    struct termios2 t;
    if (::ioctl(device->fd, TCGETS2, &t) != 0) return Fail(wyplatform::ErrorFromErrno(errno));
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.fBinary = 1;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    unsigned rateBits = t.c_cflag & CBAUD;
    dcb.BaudRate = t.c_ospeed;
    for (const StandardRate& r : kStandardRates)
        if (r.bits == rateBits) dcb.BaudRate = r.rate;
    switch (t.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    if (!(t.c_cflag & PARENB)) dcb.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR) dcb.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else dcb.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    dcb.fParity = (t.c_iflag & INPCK) != 0;
    dcb.StopBits = !(t.c_cflag & CSTOPB) ? ONESTOPBIT : dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    dcb.fOutX = (t.c_iflag & IXON) != 0;
    dcb.fInX = (t.c_iflag & IXOFF) != 0;
    dcb.XonChar = static_cast<char>(t.c_cc[VSTART]);
    dcb.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
    *lpDCB = dcb;
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
    auto device = FindTty(hFile);
    if (!device) return FALSE;
    if (!lpCommTimeouts) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(device->mutex);
    device->timeouts = *lpCommTimeouts;
    device->hasTimeouts = true;
    return TRUE;
}

BOOL GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
    auto device = FindTty(hFile);
    if (!device) return FALSE;
    if (!lpCommTimeouts) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(device->mutex);
    *lpCommTimeouts = device->timeouts;
    return TRUE;
}

BOOL PurgeComm(HANDLE hFile, DWORD dwFlags) {
    auto device = FindTty(hFile);
    if (!device) return FALSE;
    if (dwFlags & ~static_cast<DWORD>(0x0F)) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(device->mutex);
    for (size_t i = device->pending.size(); i-- > 0;) {
        bool read = device->pending[i].isRead;
        if ((read && (dwFlags & PURGE_RXABORT)) || (!read && (dwFlags & PURGE_TXABORT)))
            device->CompleteLocked(i, ERROR_OPERATION_ABORTED);
    }
    if (dwFlags & PURGE_RXCLEAR) ::ioctl(device->fd, TCFLSH, TCIFLUSH);
    if (dwFlags & PURGE_TXCLEAR) ::ioctl(device->fd, TCFLSH, TCOFLUSH);
    return TRUE;
}

BOOL ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat) {
    auto device = FindTty(hFile);
    if (!device) return FALSE;
    std::lock_guard<std::mutex> lock(device->mutex);
    // A line that hung up (an unplugged adapter, a closed pseudo-terminal master) no longer
    // answers, as a removed port does not.
    struct pollfd p = {device->fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return Fail(ERROR_BAD_COMMAND);
    int in = 0;
    int out = 0;
    if (::ioctl(device->fd, FIONREAD, &in) != 0) return Fail(wyplatform::ErrorFromErrno(errno));
    if (::ioctl(device->fd, TIOCOUTQ, &out) != 0) out = 0;
    if (lpErrors) *lpErrors = 0;
    if (lpStat) {
        *lpStat = COMSTAT{};
        lpStat->cbInQue = static_cast<DWORD>(in);
        lpStat->cbOutQue = static_cast<DWORD>(out);
    }
    return TRUE;
}

BOOL SetCommMask(HANDLE hFile, DWORD dwEvtMask) {
    auto device = FindTty(hFile);
    if (!device) return FALSE;
    if (dwEvtMask & ~static_cast<DWORD>(0x1FFF)) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(device->mutex);
    device->commMask = dwEvtMask;
    return TRUE;
}

#endif  // _WIN32
