// Codes drawn with qrcodegen are read back with their texts and corners;
// the JSON form survives a round trip and the picking order is top, then left.
#include "qrcoderunable.h"
#include "zorqrcode.h"
#include "zortesttime.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <qrcodegen.hpp>

namespace {

// A code of `scale` pixels per module with a four-module quiet zone.
QImage codeImage(const QString &text, int scale)
{
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
    const int size = (code.getSize() + 8) * scale;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code.getSize(); ++y) {
        for (int x = 0; x < code.getSize(); ++x) {
            if (code.getModule(x, y))
                painter.fillRect((x + 4) * scale, (y + 4) * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

} // namespace

class TestQrCodeDecode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesTextAndCorners_data();
    void decodesTextAndCorners();
    void offsetMovesEveryCorner();
    void workerReportsShiftedJson();
    void jsonRoundTrip();
    void jsonOfOtherShapes_data();
    void jsonOfOtherShapes();
    void picksTopThenLeft_data();
    void picksTopThenLeft();
    void nullImageHasNoCodes();
};

void TestQrCodeDecode::decodesTextAndCorners_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::newRow("link") << QStringLiteral("https://example.org/a?b=1") << 4;
    QTest::newRow("unicode") << QStringLiteral("Grüße 你好") << 3;
    QTest::newRow("paragraph separators") << QStringLiteral("one\u2029two") << 5;
}

void TestQrCodeDecode::decodesTextAndCorners()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    const QImage image = codeImage(text, scale);
    const QRCodeResult result = DecodeQRCode(image);
    QCOMPARE(result.textList, QStringList{text});
    QCOMPARE(result.typeAt(0), CodeType::QRCode);
    QCOMPARE(CodeTypeName(result.typeAt(0)), QStringLiteral("QR Code"));
    // The code's modules start after the quiet zone.
    const QRect bound = result.boundRect(0);
    const int quiet = 4 * scale;
    QVERIFY2(qAbs(bound.left() - quiet) <= scale && qAbs(bound.top() - quiet) <= scale,
             qPrintable(QStringLiteral("%1,%2").arg(bound.left()).arg(bound.top())));
    QVERIFY(qAbs(bound.right() - (image.width() - quiet)) <= 2 * scale);
}

void TestQrCodeDecode::offsetMovesEveryCorner()
{
    QImage canvas(600, 400, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QImage code = codeImage(QStringLiteral("offset"), 4);
    QPainter(&canvas).drawImage(0, 0, code);
    QRCodeResult result = DecodeQRCode(canvas);
    QCOMPARE(result.size(), 1);
    const QRect before = result.boundRect(0);
    result.translate(QPointF(100, 50));
    QCOMPARE(result.boundRect(0), before.translated(100, 50));
}

void TestQrCodeDecode::workerReportsShiftedJson()
{
    const QImage code = codeImage(QStringLiteral("worker"), 4);
    const QRect inImage = DecodeQRCode(code).boundRect(0);
    auto *job = new QRCodeRunable(QPixmap::fromImage(code), QPoint(100, 50));
    QSignalSpy finished(job, &QRCodeRunable::finished);
    QThreadPool pool;
    pool.start(job);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000); // the job may finish before a wait() starts
    const QRCodeResult result = QRCodeResult::fromJson(finished.at(0).at(0).toString());
    QCOMPARE(result.textList, QStringList{QStringLiteral("worker")});
    QCOMPARE(result.boundRect(0), inImage.translated(100, 50));

    auto *empty = new QRCodeRunable(QPixmap(), QPoint());
    QSignalSpy none(empty, &QRCodeRunable::finished);
    QTest::ignoreMessage(QtWarningMsg, "QRCodeRunable: Image is null!");
    pool.start(empty);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(none.count(), 1, 10000);
    QVERIFY(none.at(0).at(0).toString().isEmpty());
}

void TestQrCodeDecode::jsonRoundTrip()
{
    QRCodeResult result;
    result.textList = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    result.posList = {{QPointF(1.5, 2), QPointF(10, 2), QPointF(10, 12), QPointF(1.5, 12)},
                      {QPointF(20, 30), QPointF(40, 30), QPointF(40, 50), QPointF(20, 50)}};
    result.typeList = {CodeType::QRCode, CodeType::EAN13};
    const QString json = result.toJson();
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    QCOMPARE(object.value(QStringLiteral("posList")).toArray().at(0).toArray().size(), 8);
    const QRCodeResult back = QRCodeResult::fromJson(json);
    QCOMPARE(back.textList, result.textList);
    QCOMPARE(back.posList, result.posList);
    QCOMPARE(back.typeList, result.typeList);
    QCOMPARE(back.boundRect(0), QRect(QPoint(1, 2), QPoint(10, 12)));
}

void TestQrCodeDecode::jsonOfOtherShapes_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("codes");
    QTest::addColumn<bool>("firstHasCorners");
    QTest::addColumn<int>("secondType");
    QTest::newRow("empty text") << QString() << 0 << false << 0;
    QTest::newRow("not json") << QStringLiteral("{nope") << 0 << false << 0;
    QTest::newRow("array") << QStringLiteral("[1,2]") << 0 << false << 0;
    QTest::newRow("short position, no types")
        << QStringLiteral(R"({"textList":["x","y"],"posList":[[1,2,3],[0,0,1,0,1,1,0,1]]})") << 2 << false << 0;
    QTest::newRow("short type list")
        << QStringLiteral(R"({"textList":["x","y"],"posList":[[0,0,1,0,1,1,0,1]],"typeList":[1]})") << 2 << true << 0;
    QTest::newRow("type out of range")
        << QStringLiteral(R"({"textList":["x","y"],"posList":[],"typeList":[1,999]})") << 2 << false << 0;
}

void TestQrCodeDecode::jsonOfOtherShapes()
{
    QFETCH(QString, json);
    QFETCH(int, codes);
    QFETCH(bool, firstHasCorners);
    QFETCH(int, secondType);
    const QRCodeResult result = QRCodeResult::fromJson(json);
    QCOMPARE(result.size(), codes);
    if (codes == 0)
        return;
    QCOMPARE(!result.boundRect(0).isNull(), firstHasCorners);
    QCOMPARE(int(result.typeAt(1)), secondType);
    QVERIFY(result.boundRect(5).isNull());
}

void TestQrCodeDecode::picksTopThenLeft_data()
{
    QTest::addColumn<QList<QRect>>("rects");
    QTest::addColumn<int>("picked");
    QTest::newRow("none") << QList<QRect>{} << -1;
    QTest::newRow("upper wins over left") << QList<QRect>{{0, 50, 10, 10}, {90, 10, 10, 10}} << 1;
    QTest::newRow("same top, left wins") << QList<QRect>{{90, 10, 10, 10}, {5, 10, 10, 10}} << 1;
    QTest::newRow("full tie, first wins") << QList<QRect>{{5, 10, 10, 10}, {5, 10, 30, 30}} << 0;
}

void TestQrCodeDecode::picksTopThenLeft()
{
    QFETCH(QList<QRect>, rects);
    QFETCH(int, picked);
    QRCodeResult result;
    for (const QRect &r : rects) {
        result.textList.append(QStringLiteral("t"));
        result.posList.append({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
    }
    QCOMPARE(TopLeftMostCode(result), picked);
}

void TestQrCodeDecode::nullImageHasNoCodes()
{
    QVERIFY(DecodeQRCode(QImage()).isEmpty());
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QVERIFY(DecodeQRCode(blank).isEmpty());
}

QTEST_MAIN(TestQrCodeDecode)
#include "test_qrcodedecode.moc"
