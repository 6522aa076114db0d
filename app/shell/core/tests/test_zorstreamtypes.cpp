#include "zorstreamtypes.h"

#include "zorboundedreader.h"
#include "zorlogcapture.h"

#include <QBuffer>
#include <QDataStream>
#include <QGraphicsPathItem>
#include <QRect>
#include <QUrl>
#include <QtTest>

class TestZorStreamTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void goldenBytes_data();
    void goldenBytes();
    void variantsRoundTrip();
    void boundedReaderTakesStoredNames_data();
    void boundedReaderTakesStoredNames();
    void damagedContainers_data();
    void damagedContainers();
    void colorMatrixWithWrongCount();
    void ocrVersionIsNotChecked();
    void pathItemRoundTrip();
};

namespace {

QByteArray streamed(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

template <typename T> QByteArray bare(const T &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

ColorMatrix countingMatrix()
{
    ColorMatrix matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = float(i);
    return matrix;
}

QVector<OcrTextResult> twoResults()
{
    OcrTextResult first;
    first.points = {QPoint(1, 2), QPoint(3, 4), QPoint(5, 6), QPoint(7, 8)};
    first.text = QStringLiteral("hi");
    first.score = 0.5f;
    OcrTextResult second;
    second.points = {QPoint(0, 0), QPoint(10, 0), QPoint(10, 5), QPoint(0, 5)};
    second.text = QStringLiteral("x");
    second.score = 1.0f;
    return {first, second};
}

} // namespace

void TestZorStreamTypes::initTestCase()
{
    initQVariantUtils();
}

void TestZorStreamTypes::goldenBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("hex");
    // Floats are written at the stream's default double precision.
    QTest::newRow("ColorMatrix") << bare(countingMatrix())
                                 << QByteArray("0000001000000000000000003ff000000000000040000000000000004008000000000000"
                                               "401000000000000040140000000000004018000000000000401c00000000000040200000"
                                               "00000000402200000000000040240000000000004026000000000000402800000000000040"
                                               "2a000000000000402c000000000000402e000000000000");
    QTest::newRow("two OcrTextResults")
        << bare(twoResults())
        << QByteArray("00000002000000000000000100000002000000030000000400000005000000060000000700000008000000040068"
                      "00693fe00000000000000000000000000000000000000000000a000000000000000a00000005000000000000000500"
                      "0000020078""3ff0000000000000");
    QMap<QString, QByteArray> map;
    map.insert(QStringLiteral("a"), "1");
    map.insert(QStringLiteral("b"), "2");
    QTest::newRow("map, b then a") << toByte(map) << QByteArray("0000000200000002006200000001320000000200610000000131");
}

void TestZorStreamTypes::goldenBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, hex);
    QCOMPARE(bytes.toHex(), hex);
}

void TestZorStreamTypes::variantsRoundTrip()
{
    const QList<QVariant> values{
        QVariant::fromValue(countingMatrix()),
        QVariant::fromValue(twoResults()),
        QVariant::fromValue(twoResults().first()),
        QVariant::fromValue(QVector<QPointF>{{1.5, 2}, {3, 4}}),
        QVariant::fromValue(QList<QUrl>{QUrl(QStringLiteral("file:///tmp/a.png"))}),
        QVariant::fromValue(QVector<QRect>{QRect(1, 2, 3, 4)}),
        QVariant::fromValue(QVector<float>{1.25f, 2}),
        QVariant::fromValue(QVector<QByteArray>{"a", "bc"}),
        QVariant::fromValue(ImageBorderParams{{"module", 1}, {"strength", 2}, {"color", "#fff"}}),
    };
    for (const QVariant &value : values) {
        QByteArray bytes = streamed(value);
        QDataStream in(bytes);
        QVariant read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(read.userType(), value.userType());
        QVERIFY2(streamed(read) == streamed(value), value.typeName());
    }
    QByteArray bytes = streamed(QVariant::fromValue(countingMatrix()));
    QDataStream in(bytes);
    QVariant read;
    in >> read;
    QCOMPARE(read.value<ColorMatrix>(), countingMatrix());
}

void TestZorStreamTypes::boundedReaderTakesStoredNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("expected");
    const QVector<QPointF> points{{1.5, 2}, {3, 4}};
    QPainterPath path;
    path.moveTo(1, 2);
    path.cubicTo(3, 4, 5, 6, 7, 8);
    const QVariant pathValue(QMetaType::type("QPainterPath"), &path);
    // Each as a variant stream writes it: under the name Qt gives the type.
    QTest::newRow("points") << streamed(QVariant::fromValue(points)) << QVariant::fromValue(points);
    QTest::newRow("painter path") << streamed(pathValue) << pathValue;
    QTest::newRow("colour matrix") << streamed(QVariant::fromValue(countingMatrix()))
                                   << QVariant::fromValue(countingMatrix());
    // Points stored under their registered alias.
    QByteArray alias;
    {
        QDataStream out(&alias, QIODevice::WriteOnly);
        out << quint32(QMetaType::User) << qint8(0) << "QPointFVec" << quint32(2) << points.at(0) << points.at(1);
    }
    QTest::newRow("points under their alias") << alias << QVariant::fromValue(points);
}

// The stored files are read by the bounded reader: every type our records
// stream must come back from it.
void TestZorStreamTypes::boundedReaderTakesStoredNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, expected);
    QVariant read;
    QVERIFY(ZorBoundedReader::readVariant(bytes, ZorBoundedReader::kDefaultVersion, &read));
    QCOMPARE(read.userType(), expected.userType());
    QCOMPARE(streamed(read), streamed(expected));
}

// A count that the bytes left cannot hold reads as an empty container with
// the stream marked corrupt, without reserving the count; a cut-off list
// reads as empty too.
void TestZorStreamTypes::damagedContainers_data()
{
    QTest::addColumn<QByteArray>("typeName");
    QTest::addColumn<QByteArray>("body");
    const QByteArray huge = QByteArray::fromHex("fffffff0") + QByteArray(16, '\0');
    QTest::newRow("points, huge count") << QByteArray("QPointFVec") << huge;
    QTest::newRow("urls, huge count") << QByteArray("QUrlList") << huge;
    QTest::newRow("rects, huge count") << QByteArray("QRectVec") << huge;
    QTest::newRow("floats, huge count") << QByteArray("floatVec") << huge;
    QTest::newRow("byte arrays, huge count") << QByteArray("QByteArrayVec") << huge;
    QTest::newRow("ocr results, huge count") << QByteArray("OcrTextResults") << huge;
    QTest::newRow("ocr results, cut off") << QByteArray("OcrTextResults") << bare(twoResults()).left(60);
}

void TestZorStreamTypes::damagedContainers()
{
    QFETCH(QByteArray, typeName);
    QFETCH(QByteArray, body);
    const int type = QMetaType::type(typeName);
    QVERIFY(type != QMetaType::UnknownType);
    QByteArray bytes = body;
    QDataStream in(bytes);
    void *value = QMetaType::create(type);
    QVERIFY(QMetaType::load(in, type, value));
    QVERIFY(in.status() != QDataStream::Ok);
    const QVariant read(type, value);
    QMetaType::destroy(type, value);
    QCOMPARE(read.value<QSequentialIterable>().size(), 0);
}

void TestZorStreamTypes::colorMatrixWithWrongCount()
{
    ZorLogCapture capture;
    QByteArray bytes = QByteArray::fromHex("0000000f") + QByteArray(200, '\0');
    QDataStream in(bytes);
    ColorMatrix matrix = countingMatrix();
    in >> matrix;
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QCOMPARE(matrix, countingMatrix());
    QCOMPARE(capture.count(QStringLiteral("ColorMatrix version error")), 1);
}

void TestZorStreamTypes::ocrVersionIsNotChecked()
{
    QByteArray bytes = bare(twoResults().first());
    bytes[3] = 7;
    QDataStream in(bytes);
    OcrTextResult read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read, twoResults().first());
}

void TestZorStreamTypes::pathItemRoundTrip()
{
    QGraphicsPathItem item;
    QPainterPath path;
    path.moveTo(1, 2);
    path.cubicTo(5, 6, 7, 8, 9, 10);
    item.setPath(path);
    item.setPen(QPen(Qt::red, 3.5, Qt::DashLine));
    QByteArray bytes = toByte(&item);
    std::unique_ptr<QGraphicsPathItem> read(byteToQGraphicsPathItem(bytes));
    QCOMPARE(read->path(), path);
    QCOMPARE(read->pen(), item.pen());
    QVERIFY(!read->parentItem());
    QCOMPARE(byteToint(toByte(42)), 42);
    QCOMPARE(byteToqreal(toByte(2.5)), 2.5);
    QCOMPARE(byteToQPointF(toByte(QPointF(1.5, -2))), QPointF(1.5, -2));
}

QTEST_MAIN(TestZorStreamTypes)
#include "test_zorstreamtypes.moc"
