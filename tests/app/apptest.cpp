#include "apptest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMutex>
#include <QMutexLocker>

void initAppResources() { Q_INIT_RESOURCE(brindle); }

namespace {
QMutex recordedMutex;
QStringList recordedLines;
}  // namespace

MessageRecorder::MessageRecorder() {
    QMutexLocker lock(&recordedMutex);
    recordedLines.clear();
    previous = qInstallMessageHandler(&MessageRecorder::handler);
}

MessageRecorder::~MessageRecorder() { qInstallMessageHandler(previous); }

void MessageRecorder::handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&recordedMutex);
    recordedLines.append(message);
}

int MessageRecorder::count(const QString& text) const { return lines().count(text); }

QStringList MessageRecorder::lines() const {
    QMutexLocker lock(&recordedMutex);
    return recordedLines;
}

LoopbackPrinter::LoopbackPrinter() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        listener = -1;
        return;
    }
    boundPort = ntohs(address.sin_port);
}

LoopbackPrinter::~LoopbackPrinter() {
    closeConnection();
    if (listener >= 0) ::close(listener);
}

bool LoopbackPrinter::accept(int timeoutMs) {
    if (listener < 0) return false;
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return false;
    connection = ::accept(listener, nullptr, nullptr);
    return connection >= 0;
}

bool LoopbackPrinter::send(const QByteArray& bytes) {
    if (connection < 0) return false;
    return ::send(connection, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
           bytes.size();
}

bool LoopbackPrinter::waitForPeerClose(int timeoutMs) {
    if (connection < 0) return false;
    QElapsedTimer timer;
    timer.start();
    char buffer[256];
    while (timer.elapsed() < timeoutMs) {
        pollfd p{connection, POLLIN, 0};
        if (::poll(&p, 1, 50) == 1) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return true;
        }
    }
    return false;
}

void LoopbackPrinter::closeConnection() {
    if (connection >= 0) ::close(connection);
    connection = -1;
}

bool openThroughWindow(Widget& w, int timeoutMs) {
    WidgetProbe::ui(w).btnOpenPort->click();
    return QTest::qWaitFor([&] { return w.isEnabled(); }, timeoutMs);
}
