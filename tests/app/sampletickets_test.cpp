// The six sample tickets, each byte for byte on a file port, and the warning each shows
// when its closing beep fails. This file is UTF-8; the expected texts are encoded here by
// the toolkit, not by the SDK.
#include <QtTest>

#include <QDateTime>
#include <QRegularExpression>
#include <QTextCodec>

#include <functional>

#include "apptest.h"
#include "jobtrace.h"
#include "sampletickets.h"
#include "wyprinter.h"

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces inside the literals
// below only group bytes for reading.
QByteArray hex(const char* bytes) { return QByteArray::fromHex(bytes); }

// Emits the low byte first and keeps only 16 bits of v; for example 384 (0x0180) gives 80 01 and
// 800 (0x0320) gives 20 03.
QByteArray le16(int v) {
    QByteArray b;
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return b;
}

// Emits the high byte first, the reverse of le16; only fill uses it, for example 1399 (0x0577)
// gives 05 77.
QByteArray be16(int v) {
    QByteArray b;
    b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
    return b;
}

QByteArray utf8(const QString& text) { return text.toUtf8(); }

// Without a GBK codec the expected bytes carry this marker text instead of nothing, so the missing
// codec shows up in the compared hex.
QByteArray gbk(const QString& text) {
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec ? codec->fromUnicode(text) : QByteArray("no GBK codec");
}

// ESC $ x.
QByteArray column(int x) { return hex("1B24") + le16(x); }
// ESC $ x, GS $ y: where a page element goes.
QByteArray at(int x, int y) { return column(x) + hex("1D24") + le16(y); }
// n is appended as one char, so only counts from 0 to 255 fit.
QByteArray feedLines(int n) { return hex("1B64") + char(n); }
// The four corners go out big-endian, then the colour byte and a trailing 1; the consignment note
// passes 1 for its rules and outer border and 0 for the inner rectangle.
QByteArray fill(int x1, int y1, int x2, int y2, int color) {
    return hex("1F28520A00") + be16(x1) + be16(y1) + be16(x2) + be16(y2) + char(color) + char(1);
}

// Every sample here ends with this sequence, and its failure is the one warning the null-handle
// test expects.
const QByteArray kBeep500 = hex("1B420105");
// Page-mode tickets end with this sequence just before the beep; the restaurant order sends the
// same cut and drawer bytes without the first pair.
const QByteArray kLeavePageModeCutAndKick = hex("1B53 1D564200 1B700064 64 1B700164 64");

// The page start-up with every setting at its default.
QByteArray enterPageMode(int width, int height) {
    // Width and height are spliced in little-endian after the fixed prefix, so the 384 × 800
    // lottery page adds 80 01 20 03.
    return hex("1D50C8C8 1B4C 1B57 0000 0000") + le16(width) + le16(height) +
           hex("1B5400 1B3320 1B2000 1C530000 1D2100 1D7702 1D683C 1D4802 1D6600");
}

// -- 58 mm shop receipt

QByteArray priceRow(const char* name, int x, const char* price) {
    // Seven-character prices start at 300 and six-character ones at 312, which is 12 dots earlier
    // for the one extra character.
    return QByteArray(name) + column(x) + price + feedLines(1);
}

// The placeholder has the same length as "yyyy-MM-dd HH:mm:ss", so the test can swap the printed
// time in place without shifting any later byte.
const char* const kDatePlaceholder = "<<<<<<<date>>>>>>>>";  // 19 characters

// Standard mode with no page set-up; everything before the barcode is plain ASCII, and the only
// runtime value is the date that the test masks.
QByteArray shopReceipt() {
    return hex("1B40") + "123xxstreet,xxxcity,xxxxstate\r\n" + hex("1B6102") +
           "TEL 9999-99-9999  C#2\r\n" + hex("1B6101") + kDatePlaceholder + feedLines(1) +
           feedLines(1) + priceRow("apples", 312, "$10.00") + priceRow("grapes", 312, "$20.00") +
           priceRow("bananas", 312, "$30.00") + priceRow("lemons", 312, "$40.00") +
           priceRow("oranges", 300, "$100.00") + feedLines(1) +
           priceRow("Before adding tax", 300, "$200.00") + priceRow("tax 5.0%", 312, "$10.00") +
           hex("1B2D02 1C2D02") + QByteArray(32, ' ') + hex("1B2D00 1C2D00") + feedLines(1) +
           hex("1D2110") + "total" + column(216) + "$190.00" + hex("1D2100") + feedLines(1) +
           priceRow("Customer's payment", 300, "$200.00") + priceRow("Change", 312, "$10.00") +
           hex("1D683C 1D7703 1D4802 1D6B410B") + "12345678901" + kBeep500;
}

// -- 80 mm restaurant order

const QByteArray kRuleA = hex("1D2703 0000 C800 C900 9001 9101 3F02");
// The restaurant order sends kRuleA 2+6+4+4+6+2+2 = 26 times and kRuleB 3+3 = 6 times, which are
// the counts the test checks.
const QByteArray kRuleB = hex("1D2701 0000 7800");

// Returns n back-to-back copies of b.
QByteArray times(const QByteArray& b, int n) { return b.repeated(n); }

QByteArray utf8Column(int x, const QString& text) { return column(x) + utf8(text); }

// Each price string carries its own line break, so the next call begins on a new line; the
// tableware row in restaurantOrder uses the same three columns inline.
QByteArray dishRow(const QString& dish) {
    return utf8Column(80, dish) + utf8Column(200, "1") + utf8Column(480, "¥23.50\r\n");
}

// The length is the UTF-8 byte count, not the character count: the four CJK characters passed
// below become 12 bytes, so the field is 0C 00.
QByteArray qrByVersion(const QString& text) {
    const QByteArray data = utf8(text);
    return hex("1D6B61 00 01") + le16(data.size()) + data;
}

QByteArray restaurantOrder() {
    return hex("1B40") + feedLines(2) + hex("1C26 1B3901") + times(kRuleA, 2) + feedLines(2) +
           hex("1B6102") + utf8("服务台\r\n") + feedLines(2) + times(kRuleB, 3) + hex("1B4A0A") +
           hex("1B6100 1B4501 1D2111") + utf8Column(12, "圆桌") + hex("1B4A00 1D2100 1B4A0A") +
           times(kRuleB, 3) + feedLines(1) + hex("1B4500") +
           utf8("川味小馆（中山路店）\r\n2018年2月7日15:51:00\r\n\r\n") + times(kRuleA, 6) +
           hex("1B6101 1D2111") + utf8("\r\n15-D-一楼-大厅-散座\r\n") + hex("1B6100 1D2100") +
           utf8("\r\n扫码点餐订单\r\n店内用餐\r\n7人\r\n") + times(kRuleA, 4) +
           utf8Column(0, "\r\n热菜类\r\n") + dishRow("鱼香肉丝") + dishRow("麻辣鸡丝") +
           utf8Column(0, "凉菜类\r\n") + dishRow("凉拌腐竹") + dishRow("糖醋花生") +
           times(kRuleA, 4) + hex("1B4A1E") + utf8Column(80, "消毒餐具") + utf8Column(200, "7") +
           utf8Column(480, "¥14.00\r\n") + feedLines(2) + times(kRuleA, 6) + feedLines(1) +
           utf8Column(0, "在线支付") + utf8Column(480, "¥114.00\r\n") + utf8("备注\r\n") +
           hex("1D4C5000") +
           utf8("所有菜都不要放葱，口味要微辣。百事可乐不要加冰。上菜快点，太慢了！！\r\n\r\n") +
           hex("1D4C0000") + times(kRuleA, 2) + feedLines(1) + hex("1B6101") +
           qrByVersion("川味小馆") + utf8("\r\n用心服务每一天\r\n60001240505\r\n\r\n") +
           times(kRuleA, 2) + hex("1D564200 1B70006464 1B70016464") + kBeep500;
}

// -- 58 mm page ticket

QByteArray qrCode(int moduleSize, const QByteArray& data) {
    // The length counts the data plus the three fixed bytes 31 50 30 that precede it; "1234567890"
    // gives 13, so the field is 0D 00.
    return hex("1D286B0300 3143") + char(moduleSize) + hex("1D286B0300 3145 30 1D286B") +
           le16(data.size() + 3) + hex("3150 30") + data + hex("1D286B0300 3151 30");
}

QByteArray lotteryTicket() {
    QByteArray numbers;
    // The same row five times; this matches the count passed to the counting text above it.
    for (int i = 0; i < 5; ++i) numbers += " A: 02  07  10  17  20  21  25\r\n";
    // Text is sent at its baseline: y + cell height (x scale) - 3.
    return enterPageMode(384, 800) + hex("1C26 1B3901") +
           // Six CJK characters at double size: 288 dots, centred at 48.
           hex("1D2111") + at(48, 10 + 45) + utf8("中国福利彩票") + hex("1D2100") +
           at(0, 81) + utf8("销售期2015033") + at(384 - 156, 81) + utf8("兑奖期2015033") +
           at(0, 111) + utf8("站号230902001") + at(384 - 72, 111) + utf8("7639-A") +
           at(0, 141) + utf8("注数5") + at(384 - 108, 141) + utf8("金额10.00") +
           hex("1B333C 1D2101 1B2D02 1C2D02") + at(0, 160 + 45) + numbers +
           hex("1D2100 1B2D00 1C2D00 1B331E") + hex("1D683C 1D7703 1D4802") +
           // The bars end 59 rows below the top.
           at(0, 519) + hex("1D6B490A") + "1234567890" + at(284, 460) + qrCode(4, "1234567890") +
           hex("1B0C") + kLeavePageModeCutAndKick + kBeep500;
}

// -- 80 mm consignment note

struct BodyText {
    // Horizontal position of the text within the rotated page.
    int x;
    QString text;
};

struct BodyRow {
    // The row's top; each text is placed at y + 21, which is the single-size 24-dot cell minus 3
    // under the baseline rule.
    int y;
    QList<BodyText> texts;
    // The y of a two-dot-high fill drawn across the full 1400 length, or -1 for no rule; most rows
    // put it 27 below y.
    int rule;
};

// Each item is one digit, a separator and seven characters, so 9 characters; eight items plus 7
// spaces make 79, four groups plus 3 spaces make 319, and the three-character prefix brings the
// total to 322.
QString declarationText() {
    QStringList items;
    for (int i = 1; i <= 8; ++i) items << QString("%1、不得虚假报货名").arg(i);
    const QString group = items.join(' ');
    return "声明：" + QStringList({group, group, group, group}).join(' ');
}

// The rows hold 4+3+4+8+2+3+3+2+1+4 = 34 texts, and nine of them have a rule; only the last row
// has -1.
QList<BodyRow> noteBody() {
    return {
        {64, {{0, "发站：东站"}, {300, "到站：南城 0100-6640721"}, {600, "托运日期：2016-05-24"},
              {900, "运单号：601052400032"}}, 91},
        {96, {{0, "收货人"}, {300, "电话：13912345670"}, {600, "运费：提付10"}}, 123},
        {128, {{0, "发货人"}, {300, "电话：13912345670"}, {600, "会员号"}, {900, "代收款：1000"}}, 155},
        {160, {{0, "货物名称"}, {150, "件数"}, {300, "重量"}, {450, "体积"}, {600, "保价额"},
               {750, "保价费"}, {900, "交货方式"}, {1050, "自提"}}, 187},
        {192, {{0, "配件"}, {900, "送货费"}}, 219},
        {224, {{0, "托运地址"}, {150, "东风路12号"}, {900, "预付运费"}}, 251},
        {256, {{0, "到站地址"}, {150, "南湖路8号"}, {900, "提付合计"}}, 283},
        {288, {{0, "备注"}, {900, "返款"}}, 315},
        {320, {{0, declarationText()}}, 525},
        {530, {{0, "服务查询：5146620"}, {300, "发货人签名"}, {600, "第一联"}, {900, "制单"}}, -1},
    };
}

// The heading is laid out in the 576-wide area first; the title then starts at 424 = (1400 − 552)
// / 2 along the rotated length.
QByteArray consignmentNote() {
    QByteArray body;
    for (const BodyRow& row : noteBody()) {
        // Texts are GBK-encoded, unlike the UTF-8 tickets above.
        for (const BodyText& t : row.texts) body += at(t.x, row.y + 21) + gbk(t.text);
        if (row.rule >= 0) body += fill(0, row.rule, 1399, row.rule + 1, 1);
    }
    // "No.201804190001" in Code 128 is 145 modules (start B, three characters, switch to
    // C, six digit pairs, check, stop): 290 dots, centred at 143.
    return enterPageMode(576, 200) + hex("1C26 1B3900") + hex("1D2111") + at(156, 45) +
           "Print Store" + hex("1D2171") + at(0, 93) + "______" + at(143, 159) + hex("1D6B490F") +
           "No.201804190001" + hex("1B57 0000 C800 4002 7805") + fill(0, 0, 575, 1399, 1) +
           fill(1, 1, 574, 1398, 0) + hex("1B5403") +
           // Title at double size: 5 letters and 9 wide characters, 552 dots along 1400.
           hex("1D2111") + at(424, 45) + gbk("Print物流（测试）托运单") + hex("1D2100") + body +
           hex("1B0C") + kLeavePageModeCutAndKick + kBeep500;
}

// -- Labels

QByteArray label(int width, int height, const QString& model) {
    // Both area commands below take the same width and height, 384 × 200 or 576 × 360 in the two
    // label tests.
    const QByteArray size = le16(width) + le16(height);
    return hex("1C26 1B3900") + hex("1A5B01 0000 0000") + size + hex("00") +
           hex("1A2601 0000 0000") + size + hex("0100 01") + hex("1A5401 0A00 0A00 1800 0000") +
           gbk(model) + hex("00") + hex("1A5401 0A00 2800 1800 0000") + gbk("MFG ：0000") +
           hex("00") + hex("1A3000 0A00 4600 08 3C 02 00") + "No.123456" + hex("00") +
           hex("1A5D00 1A4F0101") + kBeep500;
}

}  // namespace

class SampleTicketsTest : public QObject {
    Q_OBJECT

    // What the ticket sends to a fresh file port; a successful ticket shows nothing and
    // ends its job.
    static QByteArray printed(FunctionTestCallback ticket) {
        JobTrace trace;
        FilePort port;
        ticket(port.handle());
        // Any event list other than a single EndJob is returned as readable text instead of bytes,
        // so the caller's hex comparison fails and shows the events.
        if (trace.events != QStringList({"EndJob"})) return "events: " + trace.events.join(", ").toUtf8();
        return port.output();
    }

private slots:
    void shopReceiptWithTheTimeOfTheClick() {
        // The printed time has whole seconds, so without the one-second margin a click at
        // 12:00:00.700 would read back as 12:00:00.000 and fall before `before`.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QByteArray sent = printed(testStandardMode58mmSampleTicket1);
        const QDateTime after = QDateTime::currentDateTime();

        const QByteArray expected = shopReceipt();
        // The offset found in the expected bytes also holds in the sent bytes, because everything
        // before the date is fixed and the date has 19 characters like the placeholder.
        const int at = expected.indexOf(kDatePlaceholder);
        const QString date = QString::fromUtf8(sent.mid(at, 19));
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(date).hasMatch(),
                 qPrintable(date));
        const QDateTime printedAt = QDateTime::fromString(date, "yyyy-MM-dd HH:mm:ss");
        QVERIFY2(printedAt >= before && printedAt <= after, qPrintable(date));
        // Putting the placeholder back leaves only the fixed bytes to compare.
        sent.replace(at, 19, kDatePlaceholder);
        QCOMPARE(hexOf(sent), hexOf(expected));

        // One barcode, no cut, no drawer, no mode change.
        QCOMPARE(sent.count(hex("1D6B")), 1);
        QVERIFY(!sent.contains(hex("1D56")));
        QVERIFY(!sent.contains(hex("1B70")));
        QVERIFY(!sent.contains(hex("1B53")));
    }

    void restaurantOrder80mm() {
        const QByteArray sent = printed(testStandardMode80mmSampleTicket1);
        QCOMPARE(hexOf(sent), hexOf(restaurantOrder()));
        // The two rules are counted separately as well, so a rule dropped in one place and added
        // in another still fails.
        QCOMPARE(sent.count(kRuleA), 26);
        QCOMPARE(sent.count(kRuleB), 6);
    }

    void lotteryTicketInPageMode58mm() {
        const QByteArray sent = printed(testPageMode58mmSampleTicket1);
        QCOMPARE(hexOf(sent), hexOf(lotteryTicket()));
    }

    void consignmentNoteInPageMode80mm() {
        const QByteArray sent = printed(testPageMode80mmSampleTicket1);
        QCOMPARE(hexOf(sent), hexOf(consignmentNote()));

        // The heading goes out before the area changes; in the rotated body, after the
        // title, 34 texts and nine rules.
        const int areaChange = sent.indexOf(hex("1B57 0000 C800"));
        // The heading's barcode text must come before the area change.
        QVERIFY(sent.indexOf("No.201804190001") < areaChange);
        const int rotated = sent.indexOf(hex("1B5403"));
        QVERIFY(areaChange < rotated);
        const QByteArray body = sent.mid(rotated);
        // The one extra column command comes from the title's at() call; each body text adds
        // exactly one through at().
        QCOMPARE(body.count(hex("1B24")), 1 + 34);
        QCOMPARE(body.count(hex("1F2852")), 9);
        // Pins the declaration length derived in declarationText, so a changed item count or
        // separator shows up here and not only in the hex.
        QCOMPARE(declarationText().size(), 322);
    }

    void labelTickets() {
        QCOMPARE(hexOf(printed(testLabelMode55mmx30mmSampleTicket1)), hexOf(label(384, 200, "型号：R3X+")));
        QCOMPARE(hexOf(printed(testLabelMode76mmx50mmSampleTicket1)), hexOf(label(576, 360, "型号：R4X+")));
    }

    // Without a port every call fails; only the beep's failure is reported, once.
    void nullHandleShowsTheWarningOnce() {
        const FunctionTestCallback tickets[] = {
            testStandardMode58mmSampleTicket1, testStandardMode80mmSampleTicket1,
            testPageMode58mmSampleTicket1,     testPageMode80mmSampleTicket1,
            testLabelMode55mmx30mmSampleTicket1, testLabelMode76mmx50mmSampleTicket1};
        for (FunctionTestCallback ticket : tickets) {
            // A fresh trace for each ticket, so every ticket must produce the failed-job events on
            // its own.
            JobTrace trace;
            ticket(nullptr);
            QCOMPARE(trace.events, failedJob());
            QCOMPARE(trace.messages[0].icon, QMessageBox::Warning);
        }
    }
};

APP_TEST_MAIN(SampleTicketsTest)
#include "sampletickets_test.moc"
