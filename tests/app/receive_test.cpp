// What the printer sends back: the receive box in hex and text, a connection the printer
// closes, the close that re-enters itself, and closing the window with a port open or a
// search running.
#include <QtTest>
#include <QtWidgets>

#include <QTemporaryDir>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "apptest.h"
#include "receivedbytes.h"
#include "ui_widget.h"
#include "widget.h"
#include "wyprinter.h"

namespace {

QString hexDump(const QByteArray& bytes) {
    QByteArray out(3 * bytes.size() + 1, '\x7F');
    const int n = formatHexDump(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), out.data());
    if (n != 3 * bytes.size() + 1 || out.at(n - 1) != '\0') return "<bad result>";
    return QString::fromLatin1(out.constData());
}

// Text with its line ends made lines as the box makes them (CR LF one, CR and LF one each).
QString asTheBoxShows(const QString& text) {
    QTextDocument shown;
    shown.setPlainText(text);
    return shown.toPlainText();
}

// What the box shows of one chunk in hex: its hex dump, on lines of its own.
QString shownAsHex(const QByteArray& chunk) { return asTheBoxShows(hexDump(chunk)); }

// What the box shows in text of a stream of bytes, however it came: the whole stream
// decoded at once from the local 8-bit code page, zero bytes showing nothing.
QString shownAsText(const QByteArray& stream) {
    return asTheBoxShows(QTextCodec::codecForLocale()->toUnicode(stream).remove(QChar(QChar::Null)));
}

QByteArray joined(const QList<QByteArray>& chunks) {
    QByteArray stream;
    for (const QByteArray& chunk : chunks) stream += chunk;
    return stream;
}

// The bytes in reads of size bytes each (the last one shorter).
QList<QByteArray> readsOf(const QByteArray& stream, int size) {
    QList<QByteArray> reads;
    for (int at = 0; at < stream.size(); at += size) reads.append(stream.mid(at, size));
    return reads;
}

// Whether a read of the stream ends inside a character of more than one byte: the byte
// after it continues a character.
bool aReadEndsInsideACharacter(const QList<QByteArray>& reads) {
    const QByteArray stream = joined(reads);
    int end = 0;
    for (const QByteArray& read : reads) {
        end += read.size();
        if (end < stream.size() && (uchar(stream[end]) & 0xC0) == 0x80) return true;
    }
    return false;
}

// Lines of CJK text a printer answers with, with CR LF line ends.
QByteArray cjkLines(int count) {
    QByteArray lines;
    for (int i = 0; i < count; ++i) lines += QString::fromUtf8("中文 OK\r\n").toUtf8();
    return lines;
}

// Delivers chunks as the SDK's reader thread does: from another thread, through the read
// callback. All of them come while the window's event loop does not turn, so the window
// takes them together.
void deliverFromReaderThread(Widget& w, const QList<QByteArray>& chunks) {
    std::thread reader([&] {
        for (const QByteArray& chunk : chunks) portReadCallback(chunk.constData(), chunk.size(), &w);
    });
    reader.join();
}

void deliverFromReaderThread(Widget& w, const QByteArray& bytes) { deliverFromReaderThread(w, QList<QByteArray>{bytes}); }

// A printer on a loopback TCP port and the one connection the window makes to it.
struct LoopbackPrinter {
    wytest::TcpListener listener;
    wytest::TcpPeer connection;
};

// Sends bytes on a printer's connection from its own thread as fast as the connection
// takes them: the bytes once, or over and over (repeat). It ends when it has sent them,
// when the connection fails (the window closed it), when it is stopped, or at its own
// limits of 20 seconds and 256 MiB, whichever comes first.
class StreamingPrinter {
public:
    StreamingPrinter(const wytest::TcpPeer& connection, QByteArray bytes, bool repeat)
        : fd(connection.Fd()), bytes(std::move(bytes)), repeat(repeat), thread([this] { run(); }) {}
    ~StreamingPrinter() {
        stopFlag = true;
        thread.join();
    }
    StreamingPrinter(const StreamingPrinter&) = delete;
    StreamingPrinter& operator=(const StreamingPrinter&) = delete;

    bool ended() const { return endedFlag; }
    qint64 sent() const { return sentCount; }

private:
    void run() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const qint64 cap = 256 << 20;
        qint64 offset = 0;
        while (!stopFlag && sentCount < cap && std::chrono::steady_clock::now() < end) {
            if (offset == bytes.size()) {
                if (!repeat) break;
                offset = 0;
            }
            // Short polls, so that a stop is seen while the window holds the bytes back.
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::send(fd, bytes.constData() + offset, static_cast<std::size_t>(bytes.size() - offset),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) break;
            offset += n;
            sentCount += n;
        }
        endedFlag = true;
    }

    const int fd;
    const QByteArray bytes;
    const bool repeat;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> endedFlag{false};
    std::atomic<qint64> sentCount{0};
    std::thread thread;
};

// A read callback that notes each chunk as the port's reader hands it over, then passes
// it on to the window's callback. It must outlive the window's handle.
struct ChunkRecorder {
    Widget* window = nullptr;
    std::mutex mutex;
    QList<QByteArray> chunks;
    qint64 bytes = 0;  // those the window's callback has had

    static void callback(const char* data, int length, void* user) {
        ChunkRecorder* self = static_cast<ChunkRecorder*>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->chunks.append(QByteArray(data, length));
        }
        portReadCallback(data, length, self->window);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes += length;
    }
    qint64 received() {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }
    QList<QByteArray> recorded() {
        std::lock_guard<std::mutex> lock(mutex);
        return chunks;
    }
};

// Fails the test program when the one who made it has not said done() within the limit.
class HangGuard {
public:
    explicit HangGuard(const char* what, int limitSeconds = 10)
        : thread([this, what, limitSeconds] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!doneCondition.wait_for(lock, std::chrono::seconds(limitSeconds), [this] { return isDone; }))
                  qFatal("%s: still waiting after %d seconds", what, limitSeconds);
          }) {}
    ~HangGuard() { done(); }
    void done() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            isDone = true;
        }
        doneCondition.notify_all();
        if (thread.joinable()) thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable doneCondition;
    bool isDone = false;
    std::thread thread;
};

// Every byte value, in a different order on each pass.
QByteArray everyByteValue(int passes, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray bytes;
    for (int pass = 0; pass < passes; ++pass) {
        QByteArray values(256, '\0');
        for (int i = 0; i < 256; ++i) values[i] = char(i);
        std::shuffle(values.begin(), values.end(), gen);
        bytes += values;
    }
    return bytes;
}

// Printable text without line ends or blanks (no word to wrap at), in a shuffled order.
QByteArray textWithoutLineEnds(int size, unsigned seed) {
    static const char letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::mt19937 gen(seed);
    QByteArray text(size, '\0');
    for (char& c : text) c = letters[gen() % (sizeof letters - 1)];
    return text;
}

}  // namespace

class ReceiveTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;

    // Opens the window on a loopback TCP printer and takes its connection.
    bool openTcp(Widget& w, LoopbackPrinter& printer) {
        Ui::Widget& ui = WidgetProbe::ui(w);
        ui.rbTcp->setChecked(true);
        ui.cbxNetPrinterIP->setEditText("127.0.0.1");
        ui.lineEditTcpPort->setText(QString::number(printer.listener.Port()));
        if (!printer.listener.Ok() || !openThroughWindow(w) || !WidgetProbe::printer(w)) return false;
        printer.connection = printer.listener.Accept(2000);
        return printer.connection.Ok();
    }

    bool openFile(Widget& w, const QString& name) { return openFilePortThroughWindow(w, temp.filePath(name)); }

    TableWindow tableWindow;

private slots:
    void initTestCase() {
        initAppResources();
        QVERIFY(temp.isValid());
    }

    void cleanupTestCase() { tableWindow.reset(); }

    void hexDumpFormat_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QByteArray() << "";
        QTest::newRow("12 AB") << QByteArray("\x12\xAB") << "12 AB\n";
        QTest::newRow("upper-case digits, high nibble first") << QByteArray("\x0F\xF0\x00", 3) << "0F F0 00\n";
        QByteArray sixteen, seventeen;
        QString sixteenText;
        for (int i = 0; i < 16; ++i) {
            sixteen.append(char(i));
            sixteenText += QString::asprintf(i == 15 ? "%02X\n" : "%02X ", i);
        }
        seventeen = sixteen + QByteArray("\xFF");
        QTest::newRow("sixteen bytes make one line") << sixteen << sixteenText;
        QTest::newRow("seventeen bytes make a line of 16 and a line of 1") << seventeen << sixteenText + "FF\n";
    }

    void hexDumpFormat() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(hexDump(bytes), text);
    }

    // No line of the box grows past its bound: the next characters start a new line,
    // counted from what the box's last line holds, with CR, LF and CR LF as the line ends
    // the box makes of them, and a surrogate pair never split. Lines within the bound are
    // shown as before, in text and in hex.
    void longLinesAreBrokenAtTheBound_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("handOvers");
        QTest::addColumn<QStringList>("lines");
        const int bound = kReceiveBoxLineLength;
        const QString a = QString(bound, 'a');
        const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString hex = hexDumpText(everyByteValue(1, 4).left(40));
        QTest::newRow("short text lines") << "" << QStringList{"OK\r\nsta", "tus 12\r"} << QStringList{"OK", "status 12", ""};
        QTest::newRow("hex lines") << "" << QStringList{hex} << hex.split('\n');
        QTest::newRow("the bound reached exactly") << "" << QStringList{a} << QStringList{a};
        QTest::newRow("one past the bound") << "" << QStringList{a + "b"} << QStringList{a, "b"};
        QTest::newRow("the bound reached over two hand-overs")
            << "" << QStringList{a.left(bound - 1), "bc"} << QStringList{a.left(bound - 1) + "b", "c"};
        QTest::newRow("a full last line, then more") << "" << QStringList{a, "bc"} << QStringList{a, "bc"};
        QTest::newRow("many lines' worth in one") << "" << QStringList{a + a + "b"} << QStringList{a, a, "b"};
        QTest::newRow("the box's own last line counts")
            << "typed\n" + a.left(bound - 2) << QStringList{"bcd"} << QStringList{"typed", a.left(bound - 2) + "bc", "d"};
        QTest::newRow("a CR at the bound") << "" << QStringList{a + "\rb"} << QStringList{a, "b"};
        QTest::newRow("CR LF at the bound") << "" << QStringList{a + "\r\nb"} << QStringList{a, "b"};
        QTest::newRow("CR LF across two hand-overs") << "" << QStringList{a + "\r", "\nb"} << QStringList{a, "", "b"};
        QTest::newRow("LF and paragraph separator end lines")
            << "" << QStringList{a.left(bound - 1) + "\n" + a.left(bound - 1) + QChar(QChar::ParagraphSeparator) + "bc"}
            << QStringList{a.left(bound - 1), a.left(bound - 1), "bc"};
        QTest::newRow("a surrogate pair at the bound")
            << "" << QStringList{a.left(bound - 1) + smiley + "b"} << QStringList{a.left(bound - 1), smiley + "b"};
        QTest::newRow("a surrogate pair that ends at the bound")
            << "" << QStringList{a.left(bound - 2) + smiley + "b"} << QStringList{a.left(bound - 2) + smiley, "b"};
    }

    void longLinesAreBrokenAtTheBound() {
        QFETCH(QString, before);
        QFETCH(QStringList, handOvers);
        QFETCH(QStringList, lines);
        QPlainTextEdit box;
        box.setPlainText(before);
        for (const QString& text : handOvers) appendToReceiveBox(&box, text);
        QStringList shown;
        for (QTextBlock block = box.document()->firstBlock(); block.isValid(); block = block.next())
            shown << block.text();
        QCOMPARE(shown.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) QVERIFY2(shown[i] == lines[i], qPrintable(QString("line %1").arg(i)));
    }

    void bytesFromTheReaderThreadAppearInTheReceiveBox() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        QPlainTextEdit* box = WidgetProbe::ui(w).plainTextEditRecvCmd;

        // One chunk, one line; two chunks, a line each.
        deliverFromReaderThread(w, QByteArray("\x1B\x40"));
        QTRY_COMPARE(box->toPlainText(), QString("1B 40\n"));
        deliverFromReaderThread(w, QByteArray("\x1B"));
        deliverFromReaderThread(w, QByteArray("\x40"));
        QTRY_COMPARE(box->toPlainText(), QString("1B 40\n1B\n40\n"));

        box->clear();
        deliverFromReaderThread(w, QByteArray(20, '\x11'));
        QTRY_COMPARE(box->toPlainText(), QString("11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11\n11 11 11 11\n"));

        // Text mode applies to the chunks after the switch; a zero byte shows nothing, and
        // what follows it does.
        WidgetProbe::ui(w).radioButtonAsciiRecv->setChecked(true);
        deliverFromReaderThread(w, QByteArray("A\0B", 3));
        QTRY_COMPARE(box->toPlainText().right(3), QString("\nAB"));
        deliverFromReaderThread(w, QByteArray("\0B", 2));
        deliverFromReaderThread(w, QByteArray("xy"));
        QTRY_COMPARE(box->toPlainText(), QString("11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11\n11 11 11 11\nABBxy"));
        // A character split across two chunks comes back whole.
        deliverFromReaderThread(w, QByteArray("\xC3\xA9"));
        QTRY_VERIFY(box->toPlainText().endsWith(QString::fromUtf8("\xC3\xA9")));
        deliverFromReaderThread(w, QByteArray("\xC3"));
        deliverFromReaderThread(w, QByteArray("\xA9"));
        deliverFromReaderThread(w, QByteArray("!"));
        QTRY_VERIFY(box->toPlainText().endsWith("!"));
        QVERIFY(box->toPlainText().endsWith(QString::fromUtf8("\xC3\xA9\xC3\xA9!")));

        // No window, nothing emitted.
        portReadCallback("x", 1, nullptr);
        portClosedCallback(nullptr);
        w.close();
    }

    // Chunk after chunk the box holds exactly the formatting of every chunk, one after
    // the other, in hex, and the text of the stretch of chunks that came in text; none of
    // it can be undone, and the view stays on the newest bytes.
    void manyChunksKeepTheirFormattingAndTheViewFollows() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Ui::Widget& ui = WidgetProbe::ui(w);
        QPlainTextEdit* box = ui.plainTextEditRecvCmd;
        std::mt19937 gen(3);
        const char textBytes[] = "abc \t\r\n\xC3\xA9\0xyz";
        // Each chunk's hex as the box shows it on its own, and the text stretch's text, one
        // after the other: the switch to hex ends the text.
        QString expected;
        for (bool hex : {true, false, true}) {
            (hex ? ui.radioButtonHexRecv : ui.radioButtonAsciiRecv)->setChecked(true);
            QByteArray stretch;
            for (int i = 0; i < 1500; ++i) {
                QByteArray chunk(1 + int(gen() % 130), '\0');
                for (char& c : chunk) c = hex ? char(gen()) : textBytes[gen() % (sizeof textBytes - 1)];
                emit w.signalForBytesReadedEvent(chunk);
                if (hex) expected += shownAsHex(chunk);
                else stretch += chunk;
            }
            expected += shownAsText(stretch);
        }
        QCOMPARE(box->toPlainText(), expected);
        QVERIFY(!box->document()->isUndoAvailable());
        QVERIFY(!box->document()->isRedoAvailable());
        QScrollBar* bar = box->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        w.close();
    }

    void bytesFromALoopbackPrinter() {
        APP_REQUIRE_PRIVATE_NETWORK();
        LoopbackPrinter printer;
        Widget w;
        QVERIFY(openTcp(w, printer));
        QPlainTextEdit* box = WidgetProbe::ui(w).plainTextEditRecvCmd;
        box->setPlainText("before\n");

        QVERIFY(printer.connection.Send(std::string("\x1B\x40")));
        QTRY_COMPARE(box->toPlainText(), QString("before\n1B 40\n"));
        QVERIFY(printer.connection.Send(std::string("\x10")));
        QTRY_COMPARE(box->toPlainText(), QString("before\n1B 40\n10\n"));
        QVERIFY(printer.connection.Send(std::string("\x04")));
        QTRY_COMPARE(box->toPlainText(), QString("before\n1B 40\n10\n04\n"));

        WidgetProbe::ui(w).radioButtonAsciiRecv->setChecked(true);
        QVERIFY(printer.connection.Send(std::string("OK\0junk", 7)));
        QTRY_COMPARE(box->toPlainText(), QString("before\n1B 40\n10\n04\nOKjunk"));
        w.close();
    }

    // A printer that streams as fast as loopback goes: the event loop keeps turning, the
    // bytes that wait for the window stay few, and a click on ClosePort that comes while
    // it streams closes the port at once. Every byte the port's reader handed over is
    // shown, in order. A text without line ends is the hard case: the box keeps no line
    // longer than its bound, so it is shown in lines of exactly that length.
    void aStreamingPrinterLeavesTheWindowResponsive_data() {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QByteArray>("stream");
        QTest::newRow("hex, every byte value") << true << everyByteValue(4, 1);
        QTest::newRow("text without line ends or blanks") << false << textWithoutLineEnds(99991, 1);
    }

    void aStreamingPrinterLeavesTheWindowResponsive() {
        QFETCH(bool, hex);
        QFETCH(QByteArray, stream);
        APP_REQUIRE_PRIVATE_NETWORK();
        LoopbackPrinter printer;
        ChunkRecorder recorder;
        Widget w;
        w.show();
        QVERIFY(openTcp(w, printer));
        recorder.window = &w;
        QVERIFY(WyPort_SetReadCallback(WidgetProbe::printer(w), &ChunkRecorder::callback, &recorder));
        Ui::Widget& ui = WidgetProbe::ui(w);
        (hex ? ui.radioButtonHexRecv : ui.radioButtonAsciiRecv)->setChecked(true);
        // In view, as when someone watches what the printer sends: the box is laid out and
        // painted.
        ui.tabWidgetContent->setCurrentWidget(ui.tabContentCmd);
        QPlainTextEdit* box = ui.plainTextEditRecvCmd;
        StreamingPrinter streaming(printer.connection, stream, true);

        QElapsedTimer clock;
        clock.start();
        qint64 lastTurn = 0, longestGap = 0;
        std::size_t mostPending = 0;
        QTimer turns;
        turns.setInterval(10);
        connect(&turns, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - lastTurn);
            lastTurn = now;
            mostPending = std::max(mostPending, WidgetProbe::pendingReceivedBytes(w).bytes());
        });
        turns.start();
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        turns.stop();
        QVERIFY2(longestGap < 500, qPrintable(QString("the event loop stood still for %1 ms").arg(longestGap)));
        QVERIFY(!streaming.ended());
        QVERIFY(!box->document()->isEmpty());
        // One chunk may come on top of the limit: the reader waits before it adds.
        QVERIFY2(mostPending <= kPendingReceivedBytesLimit + 1024, qPrintable(QString::number(mostPending)));

        QElapsedTimer closing;
        closing.start();
        QMetaObject::invokeMethod(ui.btnClosePort, "click", Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(WidgetProbe::printer(w), nullptr, 5000);
        QVERIFY2(closing.elapsed() < 500, qPrintable(QString("ClosePort took %1 ms").arg(closing.elapsed())));
        QVERIFY(isClosedState(ui));
        QTRY_VERIFY_WITH_TIMEOUT(streaming.ended(), 5000);

        // The bytes that waited when the port closed are still shown.
        QTRY_COMPARE_WITH_TIMEOUT(WidgetProbe::pendingReceivedBytes(w).bytes(), std::size_t(0), 20000);
        QString expected;
        for (const QByteArray& chunk : recorder.recorded()) expected += hex ? hexDump(chunk) : QString::fromLatin1(chunk);
        const QString shown = box->toPlainText();
        if (hex) {
            QCOMPARE(shown.size(), expected.size());
            QVERIFY(shown == expected);
        } else {
            QVERIFY(expected.size() > 2 * kReceiveBoxLineLength);
            QVERIFY(!expected.contains('\n'));
            QString joined = shown;
            joined.remove('\n');
            QCOMPARE(joined.size(), expected.size());
            QVERIFY(joined == expected);
            for (QTextBlock block = box->document()->firstBlock(); block != box->document()->lastBlock();
                 block = block.next())
                QCOMPARE(block.length() - 1, kReceiveBoxLineLength);
            QVERIFY(box->document()->lastBlock().length() - 1 <= kReceiveBoxLineLength);
        }
        w.close();
    }

    // Many chunks taken together show in hex as each would on its own (a chunk's hex
    // lines end with it), and in text as their whole stream decoded at once (a zero byte
    // shows nothing, a CR at the end of one chunk and an LF at the start of the next are
    // one line end, a character goes on across chunks), up to the end of the stream that
    // the port's close makes. First chunks of known sizes from one thread, then what a
    // loopback printer streams, chunk by chunk as the port's reader hands it over.
    void manyChunksTakenTogetherShowAsTheirBytes_data() {
        QTest::addColumn<bool>("hex");
        QTest::newRow("hex") << true;
        QTest::newRow("text") << false;
    }

    void manyChunksTakenTogetherShowAsTheirBytes() {
        QFETCH(bool, hex);
        APP_REQUIRE_PRIVATE_NETWORK();
        LoopbackPrinter printer;
        ChunkRecorder recorder;
        Widget w;
        QVERIFY(openTcp(w, printer));
        recorder.window = &w;
        QVERIFY(WyPort_SetReadCallback(WidgetProbe::printer(w), &ChunkRecorder::callback, &recorder));
        Ui::Widget& ui = WidgetProbe::ui(w);
        (hex ? ui.radioButtonHexRecv : ui.radioButtonAsciiRecv)->setChecked(true);
        QPlainTextEdit* box = ui.plainTextEditRecvCmd;

        QList<QByteArray> chunks = {"a\r", "\nb", "\r", "\n", QByteArray("\0hidden", 7), "\r",
                                    QByteArray("\0", 1), "\nc", QByteArray("x\0y\r", 4), "\r\n"};
        std::mt19937 gen(7);
        const QByteArray values = everyByteValue(400, 7);
        for (int at = 0; at < values.size();) {
            const int n = std::min(1 + int(gen() % 1024), int(values.size()) - at);
            chunks.append(values.mid(at, n));
            at += n;
        }
        deliverFromReaderThread(w, chunks);

        const QByteArray streamed = everyByteValue(2048, 8);
        StreamingPrinter streaming(printer.connection, streamed, false);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.received() == streamed.size() &&
                                     WidgetProbe::pendingReceivedBytes(w).bytes() == 0,
                                 20000);
        chunks += recorder.recorded();
        ui.btnClosePort->click();

        QString expected;
        if (hex)
            for (const QByteArray& chunk : chunks) expected += shownAsHex(chunk);
        else
            expected = shownAsText(joined(chunks));
        QTRY_COMPARE(box->toPlainText().size(), expected.size());
        QVERIFY(box->toPlainText() == expected);
        w.close();
    }

    // In text mode the box shows the printer's stream however the reads cut it: each row's
    // reads give what the whole stream decoded at once gives, whether each read reaches
    // the window in a hand-over of its own (as from a slow serial line) or all of them in
    // one.
    void textShowsTheStreamHoweverTheReadsCutIt_data() {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<bool>("handOverEach");
        // What the box shows, where a row says it; every row shows the stream decoded at once.
        QTest::addColumn<QString>("stated");
        const QByteArray cjk = cjkLines(3);
        const QList<QPair<const char*, QList<QByteArray>>> rows = {
            {"CJK lines in one-byte reads", readsOf(cjk, 1)},
            {"CJK lines in two-byte reads", readsOf(cjk, 2)},
            {"CJK lines in five-byte reads", readsOf(cjk, 5)},
            {"a cut inside a two-byte character", {"caf\xC3", "\xA9 au lait\r\n"}},
            {"a cut after the first byte of a three-byte character", {"\xE4", "\xB8\xAD\r\n"}},
            {"a cut after the second byte of a three-byte character", {"\xE4\xB8", "\xAD\r\n"}},
            {"a cut after the first byte of a four-byte character", {"A\xF0", "\x9F\x98\x80!\r\n"}},
            {"a cut after the second byte of a four-byte character", {"A\xF0\x9F", "\x98\x80!\r\n"}},
            {"a cut after the third byte of a four-byte character", {"A\xF0\x9F\x98", "\x80!\r\n"}},
            {"CR | LF", {"OK\r", "\nnext\r", "\n", "last\r\n"}},
            {"a zero byte in mid-read", {QByteArray("AB\0CD\r\n", 7), "EF\r\n"}},
            {"a zero byte that starts a read", {"AB", QByteArray("\0CD\r\n", 5)}},
            // A byte order mark is dropped only where the stream starts.
            {"a byte order mark after the first read", {"A", "\xEF\xBB\xBF" "B\r\n"}},
            {"a byte order mark cut at the stream's start", {"\xEF\xBB", "\xBF" "A\r\n"}},
            // Bytes that are no character, cut too, among characters that are: one
            // replacement character for each such byte, as in one read.
            {"invalid bytes among cut characters",
             {"\xFF" "A\xE4", "\xB8" "B\xC3", "\xA9\xC0\x80\xE4\xB8", "\xE4\xB8", "\xAD\xED\xA0\x80\xF4\x90",
              "\x80\x80\r\n"}},
        };
        const QMap<QString, QString> stated = {
            {"a byte order mark after the first read", QString("A") + QChar(QChar::ByteOrderMark) + "B\n"},
            {"a byte order mark cut at the stream's start", "A\n"},
        };
        for (const auto& row : rows) {
            const QString shown = stated.value(row.first);
            QTest::addRow("%s, a hand-over each", row.first) << row.second << true << shown;
            QTest::addRow("%s, one hand-over", row.first) << row.second << false << shown;
        }
    }

    void textShowsTheStreamHoweverTheReadsCutIt() {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(bool, handOverEach);
        QFETCH(QString, stated);
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget& w = tableWindow.get();
        Ui::Widget& ui = WidgetProbe::ui(w);
        QPlainTextEdit* box = ui.plainTextEditRecvCmd;
        // Whatever an earlier row left, hex ends it; then a fresh stream in text.
        ui.radioButtonHexRecv->setChecked(true);
        box->clear();
        ui.radioButtonAsciiRecv->setChecked(true);
        if (handOverEach) {
            for (const QByteArray& read : reads) {
                deliverFromReaderThread(w, read);
                QTRY_COMPARE(WidgetProbe::pendingReceivedBytes(w).bytes(), std::size_t(0));
            }
        } else {
            deliverFromReaderThread(w, reads);
        }
        const QString expected = shownAsText(joined(reads));
        if (!stated.isNull()) QCOMPARE(expected, asTheBoxShows(stated));
        QTRY_COMPARE(box->toPlainText(), expected);
        QVERIFY(!expected.isEmpty());
    }

    // A character that never completes shows as what the stream's last bytes give (a
    // replacement character a byte) when the text ends: at a switch to hex, before the
    // hex of the bytes after it, and when the port closes, after every byte before it,
    // also after bytes the reader handed over that the window has not shown yet when
    // ClosePort is clicked. The stream after a close starts anew and holds nothing of the
    // first port's.
    void anIncompleteCharacterShowsWhenTheTextEnds_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("a switch to hex") << "hex";
        QTest::newRow("ClosePort") << "ClosePort";
        QTest::newRow("ClosePort with the bytes still waiting") << "ClosePort waiting";
    }

    void anIncompleteCharacterShowsWhenTheTextEnds() {
        QFETCH(QString, end);
        APP_REQUIRE_PRIVATE_NETWORK();
        LoopbackPrinter printer;
        Widget w;
        QVERIFY(openTcp(w, printer));
        Ui::Widget& ui = WidgetProbe::ui(w);
        QPlainTextEdit* box = ui.plainTextEditRecvCmd;
        ui.radioButtonAsciiRecv->setChecked(true);
        const QByteArray sent("AB\xE4\xB8");
        if (end == "ClosePort waiting") {
            // The event loop does not turn from here to the click.
            deliverFromReaderThread(w, QList<QByteArray>{"AB\xE4", "\xB8"});
            QCOMPARE(WidgetProbe::pendingReceivedBytes(w).bytes(), std::size_t(4));
            QCOMPARE(box->toPlainText(), QString());
        } else {
            QVERIFY(printer.connection.Send(sent.toStdString()));
            QTRY_COMPARE(box->toPlainText(), QString("AB"));
            QTest::qWait(50);
            QCOMPARE(box->toPlainText(), QString("AB"));
        }
        const QString ended = shownAsText(sent);
        QCOMPARE(ended, QString("AB") + QChar(QChar::ReplacementCharacter) + QChar(QChar::ReplacementCharacter));

        if (end == "hex") {
            ui.radioButtonHexRecv->setChecked(true);
            QCOMPARE(box->toPlainText(), ended);
            QVERIFY(printer.connection.Send("\x41"));
            QTRY_COMPARE(box->toPlainText(), ended + "41\n");
            // Back in text, the bytes before the switch are no part of the new stream.
            ui.radioButtonAsciiRecv->setChecked(true);
            QVERIFY(printer.connection.Send("\xAD!"));
            QTRY_COMPARE(box->toPlainText(), ended + "41\n" + shownAsText("\xAD!"));
        } else {
            ui.btnClosePort->click();
            QCOMPARE(WidgetProbe::printer(w), nullptr);
            QTRY_COMPARE(box->toPlainText(), ended);
            // The box keeps it; a port opened again starts a new stream.
            LoopbackPrinter second;
            QVERIFY(openTcp(w, second));
            QVERIFY(second.connection.Send("\xAD!"));
            QTRY_COMPARE(box->toPlainText(), ended + shownAsText("\xAD!"));
            if (end == "ClosePort waiting") {
                QCOMPARE(shownAsText("\xAD!"), QString(QChar(QChar::ReplacementCharacter)) + "!");
                QTest::qWait(50);
                QCOMPARE(box->toPlainText(), ended + shownAsText("\xAD!"));
            }
        }
        w.close();
    }

    // A printer that writes its answer byte by byte over TCP, so that the port's reads cut
    // its characters and line ends, then begins a character it never ends and hangs up:
    // the box shows the whole stream decoded at once, the replacement characters last.
    void aPrinterWritingByteByByteShowsItsText() {
        APP_REQUIRE_PRIVATE_NETWORK();
        LoopbackPrinter printer;
        ChunkRecorder recorder;
        Widget w;
        QVERIFY(openTcp(w, printer));
        recorder.window = &w;
        QVERIFY(WyPort_SetReadCallback(WidgetProbe::printer(w), &ChunkRecorder::callback, &recorder));
        Ui::Widget& ui = WidgetProbe::ui(w);
        ui.radioButtonAsciiRecv->setChecked(true);
        const int on = 1;
        QCOMPARE(::setsockopt(printer.connection.Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on), 0);

        const QByteArray stream = cjkLines(50) + "\xE4\xB8";
        for (char byte : stream) {
            QVERIFY(printer.connection.Send(std::string(1, byte)));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QTRY_COMPARE_WITH_TIMEOUT(recorder.received(), qint64(stream.size()), 10000);
        printer.connection.Close();
        QTRY_COMPARE(WidgetProbe::printer(w), nullptr);

        const QList<QByteArray> reads = recorder.recorded();
        QCOMPARE(joined(reads), stream);
        QVERIFY2(aReadEndsInsideACharacter(reads),
                 qPrintable(QString("%1 reads, none inside a character").arg(reads.size())));
        const QString expected = shownAsText(stream);
        QVERIFY(expected.endsWith(QString(2, QChar(QChar::ReplacementCharacter))));
        QCOMPARE(expected.count(QString::fromUtf8("中文 OK\n")), 50);
        QTRY_COMPARE(ui.plainTextEditRecvCmd->toPlainText(), expected);
        w.close();
    }

    // Text in another code page than UTF-8 (a Chinese Windows' GBK, say) goes on across
    // reads too, through that code page's own decoder.
    void anotherCodePageGoesOnAcrossReads() {
        QTextCodec* gbk = QTextCodec::codecForName("GBK");
        if (!gbk) QSKIP("the toolkit has no GBK code page here");
        const QString text = QString::fromUtf8("中文 OK\r\n测试\r\n");
        const QByteArray stream = gbk->fromUnicode(text);
        ReceivedTextDecoder decoder(gbk);
        QString shown;
        for (char byte : stream) shown += decoder.decode(QByteArray(1, byte));
        QCOMPARE(shown, QString::fromUtf8("中文 OK\n测试\n"));
        // A lead byte that nothing follows ends as no character.
        QCOMPARE(decoder.decode("A\xD6"), QString("A"));
        QCOMPARE(decoder.finish(), QString(QChar(QChar::ReplacementCharacter)));
    }

    // While the reader waits in the read callback for the window to take bytes, closing
    // the port lets it go: the close neither hangs nor waits out the reader's own limit.
    // The bytes that waited are still shown.
    void closingWhileTheReaderWaitsForTheWindow_data() {
        QTest::addColumn<QString>("close");
        QTest::newRow("ClosePort") << "ClosePort";
        QTest::newRow("the window closes") << "close";
        QTest::newRow("the window goes") << "destroy";
    }

    void closingWhileTheReaderWaitsForTheWindow() {
        QFETCH(QString, close);
        APP_REQUIRE_PRIVATE_NETWORK();
        LoopbackPrinter printer;
        std::unique_ptr<Widget> w(new Widget);
        QVERIFY(openTcp(*w, printer));
        StreamingPrinter streaming(printer.connection, everyByteValue(4, 2), true);
        PendingReceivedBytes& pending = WidgetProbe::pendingReceivedBytes(*w);
        // The event loop does not turn, so the window takes nothing and the reader ends up
        // waiting for room.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pending.bytes() <= kPendingReceivedBytesLimit && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QVERIFY(pending.bytes() > kPendingReceivedBytesLimit);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QVERIFY(pending.bytes() <= kPendingReceivedBytesLimit + 1024);

        HangGuard guard("closing while the reader waits");
        QElapsedTimer timer;
        timer.start();
        if (close == "ClosePort") {
            WidgetProbe::ui(*w).btnClosePort->click();
            QCOMPARE(WidgetProbe::printer(*w), nullptr);
        } else if (close == "close") {
            QVERIFY(w->close());
            QCOMPARE(WidgetProbe::printer(*w), nullptr);
        } else {
            w.reset();
        }
        guard.done();
        QVERIFY2(timer.elapsed() < kPendingReceivedBytesWaitMs / 2, qPrintable(QString::number(timer.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(streaming.ended(), 5000);
        // Some megabytes wait: a busy machine takes seconds to show them.
        if (w) QTRY_COMPARE_WITH_TIMEOUT(WidgetProbe::pendingReceivedBytes(*w).bytes(), std::size_t(0), 20000);
    }

    void thePrinterClosingTheConnectionClosesTheWindowsPort() {
        APP_REQUIRE_PRIVATE_NETWORK();
        RecordingDialogHook dialogs;
        MessageRecorder debug;
        LoopbackPrinter printer;
        Widget w;
        QVERIFY(openTcp(w, printer));
        printer.connection.Close();
        QTRY_COMPARE(WidgetProbe::printer(w), nullptr);
        QVERIFY(isClosedState(WidgetProbe::ui(w)));
        QVERIFY(w.isEnabled());
        QCOMPARE(debug.count("onPortClosed"), 1);
        QVERIFY(dialogs.messages.isEmpty());
        // The window can open again at once.
        LoopbackPrinter second;
        QVERIFY(openTcp(w, second));
        w.close();
        QVERIFY(second.connection.WaitClosed(5000));
    }

    // ClosePort closes the port, whose closed callback runs the close slot again inside
    // the first close: the port closes once, the callback runs once, the handle is freed.
    void theNestedCloseClosesOnce_data() {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("file port") << false;
        QTest::newRow("tcp port, reader thread running") << true;
    }

    void theNestedCloseClosesOnce() {
        QFETCH(bool, tcp);
        APP_REQUIRE_PRIVATE_NETWORK();
        MessageRecorder debug;
        LoopbackPrinter printer;
        Widget w;
        QVERIFY(tcp ? openTcp(w, printer) : openFile(w, "nested.bin"));
        void* handle = WidgetProbe::printer(w);
        QSignalSpy closedSignals(&w, &Widget::onPortClosedSignal);

        WidgetProbe::ui(w).btnClosePort->click();
        QCOMPARE(closedSignals.count(), 1);
        QCOMPARE(debug.count("onPortClosed"), 1);
        QCOMPARE(WidgetProbe::printer(w), nullptr);
        QVERIFY(isClosedState(WidgetProbe::ui(w)));
        // The handle is no longer registered: the SDK refuses it.
        QCOMPARE(WyPort_Write(handle, "x", 1, 100), -1);
        if (tcp) QVERIFY(printer.connection.WaitClosed(5000));
        // Nothing else was queued that closes again.
        QTest::qWait(50);
        QCOMPARE(debug.count("onPortClosed"), 1);
        w.close();
    }

    void closingTheWindowWithAPortOpen_data() { theNestedCloseClosesOnce_data(); }

    void closingTheWindowWithAPortOpen() {
        QFETCH(bool, tcp);
        APP_REQUIRE_PRIVATE_NETWORK();
        MessageRecorder debug;
        LoopbackPrinter printer;
        Widget w;
        w.show();
        QVERIFY(tcp ? openTcp(w, printer) : openFile(w, "close-window.bin"));
        void* handle = WidgetProbe::printer(w);
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(WidgetProbe::printer(w), nullptr);
        QCOMPARE(debug.count("onPortClosed"), 1);
        QCOMPARE(WyPort_Write(handle, "x", 1, 100), -1);
        if (tcp) QVERIFY(printer.connection.WaitClosed(5000));
    }

    // The start-up listing starts the three searches; closing the window stops them
    // through their flags and waits for their threads, well before the network search's
    // own 3 seconds are up.
    void closingTheWindowWhileASearchRuns() {
        APP_REQUIRE_PRIVATE_NETWORK();
        Widget w;
        w.show();
        QVERIFY(WidgetProbe::netThread(w).isRunning());
        QVERIFY(!WidgetProbe::ui(w).btnSearchNetPrinter->isEnabled());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(w.close());
        QVERIFY(timer.elapsed() < 2500);
        QCOMPARE(WidgetProbe::netThread(w).stopFlag, 1);
        QCOMPARE(WidgetProbe::bleThread(w).stopFlag, 1);
        QCOMPARE(WidgetProbe::btThread(w).stopFlag, 1);
        QVERIFY(WidgetProbe::netThread(w).isFinished());
        QVERIFY(WidgetProbe::bleThread(w).isFinished());
        QVERIFY(WidgetProbe::btThread(w).isFinished());
    }
};

APP_TEST_MAIN(ReceiveTest)
#include "receive_test.moc"
