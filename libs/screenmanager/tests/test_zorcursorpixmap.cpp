#include "zorcursorpixmap.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QVariantMap>
#include <QtTest>

namespace {

QVariantMap readMap(const QByteArray &bytes)
{
    QVariantMap map;
    QDataStream stream(bytes);
    stream >> map;
    return map;
}

QByteArray writeMap(const QVariantMap &map)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << map;
    return bytes;
}

// Bytes as QDataStream writes the given values in order.
template <typename... Values>
QByteArray streamed(const Values &...values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    (stream << ... << values);
    return bytes;
}

// The head of a streamed QVariant of the given type.
QByteArray variantHead(QMetaType::Type type) { return streamed(quint32(type), qint8(0)); }

QPixmap pattern(qreal ratio)
{
    QImage image(32, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(2, 2, 10, 8, QColor(200, 20, 30));
    painter.fillRect(12, 10, 6, 12, QColor(0, 0, 0, 128));
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

class TestZorCursorPixmap : public QObject
{
    Q_OBJECT
private slots:
    void dumpWithoutImageHasThreeKeys();
    void roundTrip_data();
    void roundTrip();
    void missingRatioMeansOne();
    void garbageLoadsEmptyRecord_data();
    void garbageLoadsEmptyRecord();
    void areaWithoutImageGivesClearPixmap();
    void drawToPaintsAtOffset();
};

void TestZorCursorPixmap::dumpWithoutImageHasThreeKeys()
{
    ZorCursorPixmap record;
    record.pos = QPoint(5, 6);
    const QVariantMap map = readMap(record.dump());
    QCOMPARE(map.keys(), (QStringList{"hotSpot", "pos", "rect"}));
    QCOMPARE(map.value("pos").toPoint(), QPoint(5, 6));
    QCOMPARE(map.value("rect").toRect(), QRect());
}

void TestZorCursorPixmap::roundTrip_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0;
}

void TestZorCursorPixmap::roundTrip()
{
    QFETCH(qreal, ratio);
    ZorCursorPixmap record;
    record.pos = QPoint(400, 300);
    record.hotSpot = QPoint(3, 4);
    record.rect = QRect(record.pos - record.hotSpot, QSize(32, 24));
    record.pixmap = pattern(ratio);
    const QSharedPointer<ZorCursorPixmap> loaded = ZorCursorPixmap::load(record.dump());
    QCOMPARE(loaded->pos, record.pos);
    QCOMPARE(loaded->rect, record.rect);
    QCOMPARE(loaded->hotSpot, record.hotSpot);
    QCOMPARE(loaded->pixmap.devicePixelRatio(), ratio);
    QCOMPARE(loaded->pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             record.pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QCOMPARE(loaded->cursorHash(), QString());
    QCOMPARE(loaded->cursorName(), QString::fromUtf8("未知"));
    QCOMPARE(loaded->cursorHandle(), 0);
}

void TestZorCursorPixmap::missingRatioMeansOne()
{
    ZorCursorPixmap record;
    record.pixmap = pattern(2.0);
    QVariantMap map = readMap(record.dump());
    QVERIFY(map.remove("pixmapDevicePixelRatio"));
    const QSharedPointer<ZorCursorPixmap> loaded = ZorCursorPixmap::load(writeMap(map));
    QCOMPARE(loaded->pixmap.size(), QSize(32, 24));
    QCOMPARE(loaded->pixmap.devicePixelRatio(), 1.0);
}

void TestZorCursorPixmap::garbageLoadsEmptyRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("not a cursor");
    ZorCursorPixmap record;
    record.pos = QPoint(1, 2);
    record.pixmap = pattern(1.0);
    QTest::newRow("cut short") << record.dump().left(40);
    QTest::newRow("foreign png") << writeMap({{"pixmap", QByteArray("\x89PNG\r\n\x1a\n", 8)}});

    // Counts far beyond the bytes that follow: nothing may be reserved or walked.
    const QByteArray onePosEntry = streamed(quint32(1), QString("pos"));
    QTest::newRow("nested list claims 0x7fffffff")
        << onePosEntry + variantHead(QMetaType::QVariantList) + streamed(quint32(0x7fffffff));
    QTest::newRow("nested map claims 0x7fffffff")
        << onePosEntry + variantHead(QMetaType::QVariantMap) + streamed(quint32(0x7fffffff));
    QTest::newRow("nested text list claims 0x7fffffff")
        << onePosEntry + variantHead(QMetaType::QStringList) + streamed(quint32(0x7fffffff));
    QTest::newRow("polygon claims 10000000 points")
        << onePosEntry + variantHead(QMetaType::QPolygon) + streamed(quint32(10000000), qint32(1), qint32(2));
    QTest::newRow("polygon in a list claims 0xffffffff points")
        << onePosEntry + variantHead(QMetaType::QVariantList) + streamed(quint32(1))
               + variantHead(QMetaType::QPolygon) + streamed(quint32(0xffffffff));
    QTest::newRow("text claims more bytes than follow")
        << onePosEntry + variantHead(QMetaType::QString) + streamed(quint32(1000000), quint16('a'));
    QByteArray deep = onePosEntry;
    for (int i = 0; i < 100000; ++i)
        deep += variantHead(QMetaType::QVariantList) + streamed(quint32(1));
    QTest::newRow("lists nested 100000 deep") << deep + variantHead(QMetaType::Int) + streamed(qint32(1));

    // Records no cursor could have made.
    QVariantMap withImage = readMap(record.dump());
    QVERIFY(withImage.contains("pixmap"));
    const QList<QPair<const char *, double>> ratios{
        {"pixel ratio 0", 0.0}, {"pixel ratio -0", -0.0}, {"pixel ratio -1", -1.0},
        {"pixel ratio NaN", qQNaN()}, {"pixel ratio infinite", qInf()}};
    for (const auto &ratio : ratios) {
        withImage["pixmapDevicePixelRatio"] = ratio.second;
        QTest::newRow(ratio.first) << writeMap(withImage);
    }
    withImage["pixmapDevicePixelRatio"] = 1.0;
    withImage["rect"] = QRect(0, 0, 1, 2147483647);
    QTest::newRow("area 1x2147483647") << writeMap(withImage);
    withImage["rect"] = QRect(QPoint(-2147483647 - 1, 0), QPoint(2147483647, 0));
    QTest::newRow("area wider than an int") << writeMap(withImage);
    withImage["rect"] = QRect(QPoint(10, 10), QPoint(0, 0));
    QTest::newRow("area upside down") << writeMap(withImage);
}

void TestZorCursorPixmap::garbageLoadsEmptyRecord()
{
    QFETCH(QByteArray, bytes);
    const QSharedPointer<ZorCursorPixmap> loaded = ZorCursorPixmap::load(bytes);
    QCOMPARE(loaded->pos, QPoint());
    QCOMPARE(loaded->rect, QRect());
    QCOMPARE(loaded->hotSpot, QPoint());
    QVERIFY(loaded->pixmap.isNull());
}

void TestZorCursorPixmap::areaWithoutImageGivesClearPixmap()
{
    ZorCursorPixmap record;
    record.rect = QRect(10, 10, 16, 16);
    const QImage image = record.getMousePixmap().toImage();
    QCOMPARE(image.size(), QSize(16, 16));
    QCOMPARE(qAlpha(image.pixel(8, 8)), 0);
    ZorCursorPixmap none;
    QVERIFY(none.getMousePixmap().isNull());
}

void TestZorCursorPixmap::drawToPaintsAtOffset()
{
    ZorCursorPixmap record;
    record.pixmap = pattern(1.0);
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    record.drawTo(&canvas, QPoint(10, 20));
    QCOMPARE(canvas.pixel(12, 22), qRgb(200, 20, 30));
    QCOMPARE(canvas.pixel(11, 21), qRgb(255, 255, 255));
}

QTEST_MAIN(TestZorCursorPixmap)
#include "test_zorcursorpixmap.moc"
