// The Image tab: choosing a picture proposes its print size; printing scales, flattens and
// grays it and sends it in the chosen form, byte for byte what the SDK makes of the same
// gray pixels.
#include <QtTest>
#include <QtWidgets>

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "apptest.h"
#include "imagepreparation.h"
#include "jobtrace.h"
#include "ui_widget.h"
#include "widget.h"
#include "wyprinter.h"

namespace {

// What the SDK sends for gray pixels, on a file port of its own.
QByteArray sdkBytes(const std::function<void(void*)>& calls) {
    FilePort port;
    calls(port.handle());
    return port.output();
}

QByteArray rasterJob(const QImage& gray, int binarization, int form) {
    return sdkBytes([&](void* h) {
        WyPos_PrintImage(h, gray.constBits(), static_cast<int>(gray.sizeInBytes()), gray.width(),
                         gray.height(), gray.bytesPerLine(), WyPixelFormatGray8, binarization, form);
        WyPos_FeedLines(h, 3);
        WyPos_Beep(h, 1, 300);
    });
}

QByteArray labelJob(const QImage& gray, int binarization) {
    return sdkBytes([&](void* h) {
        WyLabel_PageBegin(h, 0, 0, gray.width(), gray.height(), 0);
        WyLabel_DrawImage(h, 0, 0, gray.constBits(), static_cast<int>(gray.sizeInBytes()),
                          gray.width(), gray.height(), gray.bytesPerLine(), WyPixelFormatGray8,
                          binarization);
        WyLabel_PageEnd(h);
        WyLabel_PagePrint(h, 1);
        WyPos_Beep(h, 1, 300);
    });
}

// A gray picture whose rows differ, 10 pixels wide so that the toolkit pads its rows.
QImage stripedGray(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = static_cast<uchar>((x * 37 + y * 91) % 256);
    return image;
}

const QByteArray kFeedAndBeep = QByteArray::fromHex("1B64031B420103");

// A real 16 x 8 JPEG; with a claimed size, its frame header says width x height instead,
// so that a decoder makes up all the pixels the small file does not hold.
QByteArray smallJpeg(QSize claimed = QSize()) {
    QImage picture(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) picture.setPixel(x, y, x < 8 ? qRgb(20, 20, 20) : qRgb(230, 230, 230));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG")) return QByteArray();
    if (!claimed.isValid()) return bytes;
    // Segments after the start-of-image marker: FF, the marker, a 16-bit length (high byte
    // first) that counts itself. The baseline frame header C0 holds the precision, then
    // height and width.
    for (int at = 2; at + 8 < bytes.size(); at += 2 + (uchar(bytes[at + 2]) << 8 | uchar(bytes[at + 3]))) {
        if (uchar(bytes[at]) != 0xFF) break;
        if (uchar(bytes[at + 1]) != 0xC0) continue;
        bytes[at + 5] = char(claimed.height() >> 8);
        bytes[at + 6] = char(claimed.height());
        bytes[at + 7] = char(claimed.width() >> 8);
        bytes[at + 8] = char(claimed.width());
        return bytes;
    }
    return QByteArray();
}

// A line "Name:   1234 kB" of the process's status, in bytes; -1 when it is not there.
long long statusBytes(const char* name) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// How far the process's resident memory rose above what it held before job, at its
// highest while job ran; -1 where the kernel's high-water mark cannot be reset. The mark
// is reset first, so that an earlier, larger job does not hide this one.
long long peakMemoryGrowth(const std::function<void()>& job) {
    const int reset = ::open("/proc/self/clear_refs", O_WRONLY);
    const bool resetDone = reset >= 0 && ::write(reset, "5", 1) == 1;
    if (reset >= 0) ::close(reset);
    const long long before = statusBytes("VmRSS");
    job();
    const long long peak = statusBytes("VmHWM");
    return resetDone && before >= 0 && peak >= 0 ? peak - before : -1;
}

const QString kDefaultPicture = ":/RasterImage/blackwhite.png";

// The default picture as the window prepares it for a print size.
QImage defaultPictureAt(int width, int height) {
    return grayPictureForPrinting(loadPicture(kDefaultPicture), width, height);
}

constexpr int kLabelForm = 3;

}  // namespace

class ImageTabTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;
    int files = 0;

    QString nextFile(const QString& suffix = ".bin") {
        return temp.filePath(QString("f%1%2").arg(++files).arg(suffix));
    }

    QString savedPicture(const QImage& image) {
        const QString path = nextFile(".png");
        return image.save(path) ? path : QString();
    }

    // The bytes of a picture file as they stand, in a fresh file; empty when not written.
    QString savedFile(const QByteArray& bytes, const QString& suffix) {
        QFile file(nextFile(suffix));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
        return file.fileName();
    }

    // Opens a fresh file port through the window, runs the print button, closes the port
    // and returns what reached the file. events: what the job showed and whether it ended.
    // click: runs the click, to measure it.
    QByteArray printThroughWindow(Widget& w, QStringList* events = nullptr,
                                  const std::function<void(const std::function<void()>&)>& click = nullptr) {
        return jobOnFilePort(w, nextFile(), [&] {
            JobTrace trace;
            const auto press = [&] { WidgetProbe::ui(w).btnPrintImage->click(); };
            if (click) click(press);
            else press();
            if (events) *events = trace.events;
        });
    }

    // The rows of the tables below share it; each row sets every field the job reads.
    TableWindow tableWindow;

    // Prints the default picture at width x height in form and with binarization through
    // the window.
    QByteArray printDefaultPictureAt(const QString& width, const QString& height, int form, int binarization,
                                     QStringList* events,
                                     const std::function<void(const std::function<void()>&)>& click = nullptr) {
        Widget& w = tableWindow.get();
        Ui::Widget& ui = WidgetProbe::ui(w);
        ui.lineEditImageFile->setText(kDefaultPicture);
        ui.cbxImageBinarizationMethod->setCurrentIndex(binarization);
        ui.lineEditImagePrintWidth->setText(width);
        ui.lineEditImagePrintHeight->setText(height);
        ui.cbxImageCmdConversionMethod->setCurrentIndex(form);
        return printThroughWindow(w, events, click);
    }

private slots:
    void initTestCase() {
        initAppResources();
        APP_REQUIRE_PRIVATE_NETWORK();
        QVERIFY(temp.isValid());
    }

    void cleanupTestCase() { tableWindow.reset(); }

    void choosingAPictureProposesItsSizeUpTo384Wide() {
        RecordingDialogHook dialogs;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        struct Case {
            int width, height;
            const char* shownWidth;
            const char* shownHeight;
        } cases[] = {{800, 600, "384", "288"}, {200, 100, "200", "100"}, {385, 3, "384", "2"}};
        for (const Case& c : cases) {
            QImage picture(c.width, c.height, QImage::Format_RGB32);
            picture.fill(Qt::white);
            dialogs.fileAnswer = savedPicture(picture);
            ui.btnSelectImageFile->click();
            QCOMPARE(ui.lineEditImageFile->text(), dialogs.fileAnswer);
            QCOMPARE(ui.lineEditImagePrintWidth->text(), QString(c.shownWidth));
            QCOMPARE(ui.lineEditImagePrintHeight->text(), QString(c.shownHeight));
        }
        const RecordingDialogHook::FileRequest& asked = dialogs.fileRequests.last();
        QCOMPARE(asked.kind, FileDialogKind::Open);
        QCOMPARE(asked.parent, static_cast<QWidget*>(&w));
        QCOMPARE(asked.caption, QString("Select Image"));
        QCOMPARE(asked.directory, QString());
        QCOMPARE(asked.filter, QString("Image File(*.bmp *.jpg *.png)"));

        // A file that is no picture: its path, and a size of 0 x 0.
        dialogs.fileAnswer = nextFile(".png");
        QFile junk(dialogs.fileAnswer);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        ui.btnSelectImageFile->click();
        QCOMPARE(ui.lineEditImagePrintWidth->text(), QString("0"));
        QCOMPARE(ui.lineEditImagePrintHeight->text(), QString("0"));

        // Cancelling changes nothing.
        ui.lineEditImageFile->setText("kept.png");
        ui.lineEditImagePrintWidth->setText("12");
        ui.lineEditImagePrintHeight->setText("34");
        dialogs.fileAnswer.clear();
        ui.btnSelectImageFile->click();
        QCOMPARE(ui.lineEditImageFile->text(), QString("kept.png"));
        QCOMPARE(ui.lineEditImagePrintWidth->text(), QString("12"));
        QCOMPARE(ui.lineEditImagePrintHeight->text(), QString("34"));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // A small file whose header claims a huge picture would take gigabytes and seconds or
    // minutes to decode: it counts as a picture that does not load, when it is chosen (a
    // size of 0 x 0) and when it is printed (nothing sent, no box, no end of job).
    void pictureClaimingAHugeSizeIsOneThatDoesNotLoad_data() {
        QTest::addColumn<QSize>("claimed");
        QTest::newRow("32768 x 32768") << QSize(32768, 32768);
        QTest::newRow("65500 x 65500, the most a JPEG can say") << QSize(65500, 65500);
        QTest::newRow("one row past the limit") << QSize(10000, int(kMaxPicturePixels / 10000) + 1);
    }

    void pictureClaimingAHugeSizeIsOneThatDoesNotLoad() {
        QFETCH(QSize, claimed);
        const QByteArray jpeg = smallJpeg(claimed);
        QVERIFY(!jpeg.isEmpty());
        QVERIFY(jpeg.size() < 2048);
        const QString path = savedFile(jpeg, ".jpg");
        QVERIFY(!path.isEmpty());
        QCOMPARE(QImageReader(path).size(), claimed);

        RecordingDialogHook dialogs;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QElapsedTimer clock;
        clock.start();
        dialogs.fileAnswer = path;
        ui.btnSelectImageFile->click();
        QCOMPARE(ui.lineEditImageFile->text(), path);
        QCOMPARE(ui.lineEditImagePrintWidth->text(), QString("0"));
        QCOMPARE(ui.lineEditImagePrintHeight->text(), QString("0"));

        // Printed at the size a loaded picture of that width would have proposed.
        ui.lineEditImagePrintWidth->setText("384");
        ui.lineEditImagePrintHeight->setText("384");
        QStringList events;
        QCOMPARE(printThroughWindow(w, &events), QByteArray());
        QCOMPARE(events, QStringList());
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY2(clock.elapsed() < 8000, "choosing and printing did not end within 8 s");
    }

    // The same small JPEG with its true header chooses and prints as any picture does.
    void smallJpegChoosesAndPrints() {
        const QString path = savedFile(smallJpeg(), ".jpg");
        QVERIFY(!path.isEmpty());

        RecordingDialogHook dialogs;
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        dialogs.fileAnswer = path;
        ui.btnSelectImageFile->click();
        QCOMPARE(ui.lineEditImagePrintWidth->text(), QString("16"));
        QCOMPARE(ui.lineEditImagePrintHeight->text(), QString("8"));
        const QImage gray = grayPictureForPrinting(QImage(path), 16, 8);
        QVERIFY(!gray.isNull());
        QStringList events;
        QCOMPARE(hexOf(printThroughWindow(w, &events)),
                 hexOf(rasterJob(gray, WyBinarizationThresholding, WyRasterKindStandard)));
        QCOMPARE(events, QStringList({"EndJob"}));
    }

    void transparencyIsFlattenedOntoWhiteBeforeTheGrayConversion() {
        QImage picture(4, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, qRgba(0, 0, 0, 0));        // fully transparent
        picture.setPixel(1, 0, qRgba(0, 0, 0, 128));      // half-transparent black
        picture.setPixel(2, 0, qRgba(90, 90, 90, 255));   // opaque
        picture.setPixel(3, 0, qRgba(255, 255, 255, 0));  // transparent white
        const QImage gray = grayPictureForPrinting(picture, 4, 1);
        QCOMPARE(gray.format(), QImage::Format_Grayscale8);
        const uchar* row = gray.constScanLine(0);
        QCOMPARE(int(row[0]), 255);
        QCOMPARE(int(row[1]), 127);
        QCOMPARE(int(row[2]), 90);
        QCOMPARE(int(row[3]), 255);

        // Scaling takes the nearest pixel and ignores the aspect ratio.
        QImage two(2, 1, QImage::Format_RGB32);
        two.setPixel(0, 0, qRgb(0, 0, 0));
        two.setPixel(1, 0, qRgb(255, 255, 255));
        const QImage wide = grayPictureForPrinting(two, 4, 3);
        QCOMPARE(wide.size(), QSize(4, 3));
        for (int y = 0; y < 3; ++y)
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(wide.constScanLine(y)), 4),
                     QByteArray::fromHex("0000FFFF"));
    }

    void defaultPictureIsThresholdedIntoBandsOf24Rows() {
        Widget w;
        QStringList events;
        const QByteArray sent = printThroughWindow(w, &events);
        QCOMPARE(events, QStringList({"EndJob"}));

        const QImage picture(kDefaultPicture);
        QCOMPARE(picture.size(), QSize(384, 558));
        // 23 bands of 24 rows and one of 6, each row 48 bytes, then the feed and the beep.
        QCOMPARE(sent.size(), 24 * 8 + 558 * 48 + kFeedAndBeep.size());
        QVERIFY(sent.endsWith(kFeedAndBeep));
        int at = 0;
        for (int band = 0; band < 24; ++band) {
            const int rows = band < 23 ? 24 : 6;
            QByteArray header = QByteArray::fromHex("1D7630003000");
            header.append(char(rows)).append('\0');
            QCOMPARE(sent.mid(at, 8), header);
            at += 8;
            // The picture is black and white: a dot is set where the pixel is black.
            for (int r = 0; r < rows; ++r) {
                const int y = band * 24 + r;
                QByteArray expected(48, '\0');
                for (int x = 0; x < 384; ++x)
                    if (qGray(picture.pixel(x, y)) < 128)
                        expected[x / 8] = char(expected[x / 8] | (0x80 >> (x % 8)));
                QCOMPARE(sent.mid(at, 48), expected);
                at += 48;
            }
        }
    }

    void everyFormSendsWhatTheSdkMakesOfTheGrayRows() {
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        const QImage gray = stripedGray(10, 30);
        QVERIFY(gray.bytesPerLine() > gray.width());
        ui.lineEditImageFile->setText(savedPicture(gray));
        ui.lineEditImagePrintWidth->setText("10");
        ui.lineEditImagePrintHeight->setText("30");
        for (int binarization : {WyBinarizationDithering, WyBinarizationThresholding}) {
            ui.cbxImageBinarizationMethod->setCurrentIndex(binarization);
            for (int form : {WyRasterKindStandard, WyRasterKindCompress1, WyRasterKindCompress2}) {
                ui.cbxImageCmdConversionMethod->setCurrentIndex(form);
                QStringList events;
                const QByteArray sent = printThroughWindow(w, &events);
                QVERIFY(!sent.isEmpty());
                QCOMPARE(hexOf(sent), hexOf(rasterJob(gray, binarization, form)));
                QCOMPARE(events, QStringList({"EndJob"}));
            }
            ui.cbxImageCmdConversionMethod->setCurrentIndex(3);
            QCOMPARE(hexOf(printThroughWindow(w)), hexOf(labelJob(gray, binarization)));
        }
    }

    void labelFormPrintsAPageThePictureSize() {
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QImage black(16, 2, QImage::Format_RGB32);
        black.fill(Qt::black);
        ui.lineEditImageFile->setText(savedPicture(black));
        ui.lineEditImagePrintWidth->setText("16");
        ui.lineEditImagePrintHeight->setText("2");
        ui.cbxImageCmdConversionMethod->setCurrentIndex(3);
        QCOMPARE(hexOf(printThroughWindow(w)),
                 QString("1A 5B 01 00 00 00 00 10 00 02 00 00 "
                         "1A 21 01 00 00 00 00 10 00 02 00 00 00 FF FF FF FF "
                         "1A 5D 00 1A 4F 01 01 1B 42 01 03"));
    }

    void scaledAndTransparentPicturesPrintAsPrepared() {
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        // Transparent black prints white: the band holds no dot.
        QImage clear(8, 1, QImage::Format_ARGB32);
        clear.fill(qRgba(0, 0, 0, 0));
        ui.lineEditImageFile->setText(savedPicture(clear));
        ui.lineEditImagePrintWidth->setText("8");
        ui.lineEditImagePrintHeight->setText("1");
        QCOMPARE(hexOf(printThroughWindow(w)), QString("1D 76 30 00 01 00 01 00 00 1B 64 03 1B 42 01 03"));

        // A picture scaled to the size typed in.
        const QImage striped = stripedGray(10, 30);
        ui.lineEditImageFile->setText(savedPicture(striped));
        ui.lineEditImagePrintWidth->setText("25");
        ui.lineEditImagePrintHeight->setText("7");
        const QImage scaled = striped.scaled(25, 7, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QCOMPARE(hexOf(printThroughWindow(w)),
                 hexOf(rasterJob(scaled, WyBinarizationThresholding, WyRasterKindStandard)));
    }

    // Such a job ends silently: nothing sent, no box, and no end of job either.
    void sizesThatAreNotPositiveAndPicturesThatDoNotLoadSendNothing() {
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        QStringList events;
        for (const char* width : {"0", "-5", "abc", ""}) {
            ui.lineEditImagePrintWidth->setText(width);
            QCOMPARE(printThroughWindow(w, &events), QByteArray());
            QCOMPARE(events, QStringList());
        }
        ui.lineEditImagePrintWidth->setText("384");
        ui.lineEditImagePrintHeight->setText("abc");
        QCOMPARE(printThroughWindow(w, &events), QByteArray());
        QCOMPARE(events, QStringList());
        ui.lineEditImagePrintHeight->setText("558");
        ui.lineEditImageFile->setText(temp.filePath("missing.png"));
        QCOMPARE(printThroughWindow(w, &events), QByteArray());
        QCOMPARE(events, QStringList());
    }

    // Scaling to such a size took seconds to minutes and gigabytes, and a label page of a
    // side past 16 bits went out wrapped and was printed empty: the job is refused before
    // the picture is scaled and before the first byte. So is a row too wide for the
    // compressed form.
    void printSizeNoJobCanCarryIsRefused_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("form");
        const std::initializer_list<int> everyForm = {int(WyRasterKindStandard), int(WyRasterKindCompress2),
                                                      kLabelForm};
        const struct {
            const char* name;
            const char* width;
            const char* height;
            std::initializer_list<int> forms;
        } sizes[] = {
            {"20000 x 20000", "20000", "20000", everyForm},
            {"1 x 2147483647", "1", "2147483647", everyForm},
            {"46341 x 46341, past 2^31 pixels", "46341", "46341", everyForm},
            {"70000 x 1", "70000", "1", {int(WyRasterKindCompress2), kLabelForm}},
            {"1 x 70000", "1", "70000", {kLabelForm}},
            {"384 x 70000", "384", "70000", {kLabelForm}},
            {"65536 x 1", "65536", "1", {int(WyRasterKindCompress2), kLabelForm}},
            {"10000 x 10001, one row past the pixel limit", "10000", "10001", everyForm},
            {"1526 x 65535, past the pixel limit with both sides within", "1526", "65535", everyForm},
            {"384 x 260417, past the pixel limit in a long receipt", "384", "260417", everyForm},
        };
        for (const auto& size : sizes)
            for (int form : size.forms)
                QTest::addRow("%s, form %d", size.name, form) << size.width << size.height << form;
    }

    void printSizeNoJobCanCarryIsRefused() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, form);
        QStringList events;
        qint64 elapsedMs = -1;
        long long grownBytes = -1;
        const QByteArray sent = printDefaultPictureAt(width, height, form, WyBinarizationThresholding, &events,
                                                      [&](const auto& click) {
            QElapsedTimer clock;
            clock.start();
            grownBytes = peakMemoryGrowth(click);
            elapsedMs = clock.elapsed();
        });
        QCOMPARE(events, failedJob());
        QCOMPARE(hexOf(sent), QString());
        QVERIFY2(elapsedMs < 3000, qPrintable(QString("the click took %1 ms").arg(elapsedMs)));
        // Scaled to those past the pixel limit, the picture alone would take 100 MB or more.
        if (grownBytes < 0)
            qWarning("the peak memory of the click cannot be measured here");
        else
            QVERIFY2(grownBytes < 64ll << 20, qPrintable(QString("the click took %1 MB more").arg(grownBytes >> 20)));
    }

    // Within the limits every form sends what the SDK makes of the prepared picture, as it
    // did before the limits.
    void printSizesWithinTheLimitsGoOut_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("form");
        for (int form : {int(WyRasterKindStandard), int(WyRasterKindCompress1), int(WyRasterKindCompress2), kLabelForm})
            QTest::addRow("5000 x 5000, form %d", form) << 5000 << 5000 << form;
        QTest::newRow("65535 x 1, form 0") << 65535 << 1 << int(WyRasterKindStandard);
        QTest::newRow("65535 x 1, form 1") << 65535 << 1 << int(WyRasterKindCompress1);
        for (int form : {int(WyRasterKindStandard), int(WyRasterKindCompress2), kLabelForm})
            QTest::addRow("1 x 65535, form %d", form) << 1 << 65535 << form;
        QTest::newRow("10000 x 10000, the pixel limit, form 0") << 10000 << 10000 << int(WyRasterKindStandard);
        // The receipt forms carry a side past 16 bits: they send bands of rows and say a
        // row's width in bytes.
        for (int form : {int(WyRasterKindStandard), int(WyRasterKindCompress1), int(WyRasterKindCompress2)})
            QTest::addRow("384 x 70000, form %d", form) << 384 << 70000 << form;
        for (int form : {int(WyRasterKindStandard), int(WyRasterKindCompress2)})
            QTest::addRow("1 x 70000, form %d", form) << 1 << 70000 << form;
        QTest::newRow("70000 x 30, form 0") << 70000 << 30 << int(WyRasterKindStandard);
        QTest::newRow("70000 x 1, form 0") << 70000 << 1 << int(WyRasterKindStandard);
        QTest::newRow("65536 x 1, form 0") << 65536 << 1 << int(WyRasterKindStandard);
    }

    void printSizesWithinTheLimitsGoOut() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, form);
        QStringList events;
        const QByteArray sent = printDefaultPictureAt(QString::number(width), QString::number(height), form,
                                                      WyBinarizationThresholding, &events);
        QCOMPARE(events, QStringList({"EndJob"}));
        const QImage gray = defaultPictureAt(width, height);
        QCOMPARE(gray.size(), QSize(width, height));
        const QByteArray expected = form == kLabelForm ? labelJob(gray, WyBinarizationThresholding)
                                                       : rasterJob(gray, WyBinarizationThresholding, form);
        QCOMPARE(sent.size(), expected.size());
        QVERIFY(sent == expected);
        if (form == WyRasterKindStandard) {
            // Bands of 24 rows, each with its 8-byte header, then the feed and the beep.
            const int rowBytes = (width + 7) / 8;
            QCOMPARE(sent.size(), rowBytes * height + 8 * ((height + 23) / 24) + kFeedAndBeep.size());
            QCOMPARE(hexOf(sent.left(6)), hexOf(QByteArray::fromHex("1D7630") + '\0' + char(rowBytes & 0xFF) +
                                                char(rowBytes >> 8)));
            QVERIFY(sent.endsWith(kFeedAndBeep));
        }
    }

    // A width past the widest that the chosen receipt form carries is refused before the
    // scaling (the size alone decides), with the warning and nothing sent: scaled, such a
    // picture cost seconds and hundreds of megabytes, or came out empty past the toolkit's
    // bounds and the job ended without a word. The widest still goes out.
    void receiptWidthsAtAndPastEachFormsWidest_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("refused");
        const struct {
            int width, height, form;
            bool refused;
        } rows[] = {
            {67108864, 1, WyRasterKindStandard, true},
            {70000000, 1, WyRasterKindStandard, true},
            {100000000, 1, WyRasterKindStandard, true},
            {524288, 1, WyRasterKindStandard, true},
            {524288, 190, WyRasterKindStandard, true},
            {524281, 1, WyRasterKindStandard, true},
            {100000000, 1, WyRasterKindCompress1, true},
            {524280, 1, WyRasterKindCompress1, true},
            {524273, 1, WyRasterKindCompress1, true},
            {67108864, 1, WyRasterKindCompress2, true},
            {65536, 1, WyRasterKindCompress2, true},
            {65529, 1, WyRasterKindCompress2, true},
            {524280, 1, WyRasterKindStandard, false},
            {65528, 1, WyRasterKindCompress2, false},
            {384, 70000, WyRasterKindStandard, false},
        };
        for (const auto& row : rows)
            QTest::addRow("%d x %d, form %d", row.width, row.height, row.form)
                << row.width << row.height << row.form << row.refused;
    }

    void receiptWidthsAtAndPastEachFormsWidest() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, form);
        QFETCH(bool, refused);
        QCOMPARE(printSizeFits(width, height, form), !refused);
        QStringList events;
        const QByteArray sent = printDefaultPictureAt(QString::number(width), QString::number(height), form,
                                                      WyBinarizationThresholding, &events);
        if (refused) {
            QCOMPARE(events, failedJob());
            QCOMPARE(hexOf(sent), QString());
            return;
        }
        QCOMPARE(events, QStringList({"EndJob"}));
        const QByteArray expected = rasterJob(defaultPictureAt(width, height), WyBinarizationThresholding, form);
        QVERIFY(expected.endsWith(kFeedAndBeep));
        QCOMPARE(sent.size(), expected.size());
        QVERIFY(sent == expected);
    }

    // A picture the SDK refuses fails the job, and nothing of the job follows it: no feed,
    // no page end or print, no beep. The compressed form and the label bitmap give a row's
    // width in 16 bits of dots, which 65535 dots (8192 bytes) do not fit (the window itself
    // refuses such a width in the compressed form); and the SDK takes no binarization but
    // its two.
    void refusedPictureEndsTheJobThere_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("binarization");
        QTest::addColumn<int>("form");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("65535 wide, compressed") << 65535 << int(WyBinarizationThresholding)
                                                << int(WyRasterKindCompress2) << QByteArray();
        QTest::newRow("65535 wide, label") << 65535 << int(WyBinarizationThresholding) << kLabelForm
                                           << QByteArray::fromHex("1A5B01 0000 0000 FFFF 0100 00");
        QTest::newRow("no binarization, standard") << 384 << -1 << int(WyRasterKindStandard) << QByteArray();
        QTest::newRow("no binarization, label") << 384 << -1 << kLabelForm
                                                << QByteArray::fromHex("1A5B01 0000 0000 8001 0100 00");
    }

    void refusedPictureEndsTheJobThere() {
        QFETCH(int, width);
        QFETCH(int, binarization);
        QFETCH(int, form);
        QFETCH(QByteArray, sent);
        QStringList events;
        const QByteArray actual = printDefaultPictureAt(QString::number(width), "1", form, binarization, &events);
        QCOMPARE(hexOf(actual), hexOf(sent));
        QCOMPARE(events, failedJob());
    }

    void failedBeepOrNoFormShowsTheWarning() {
        Widget w;
        Ui::Widget& ui = WidgetProbe::ui(w);
        // No port open: the SDK refuses the null handle.
        QCOMPARE(WidgetProbe::printer(w), nullptr);
        {
            JobTrace trace;
            ui.btnPrintImage->click();
            QCOMPARE(trace.events, failedJob());
            QCOMPARE(trace.messages[0].icon, QMessageBox::Warning);
        }
        // No form selected: nothing is sent, and the job counts as failed.
        ui.cbxImageCmdConversionMethod->setCurrentIndex(-1);
        QStringList events;
        QCOMPARE(printThroughWindow(w, &events), QByteArray());
        QCOMPARE(events, failedJob());
    }
};

APP_TEST_MAIN(ImageTabTest)
#include "imagetab_test.moc"
