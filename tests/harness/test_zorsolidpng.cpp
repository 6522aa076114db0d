// The tests' solid PNG maker (tests/support/zorsolidpng.h): every size reads
// back whole in its one colour, its rows split over the compressed bands at
// any boundary; the huge one the cap tests use tells its size from the header
// and stays small as bytes and as a file.
#include "zorsolidpng.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

class TestZorSolidPng : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsBackWhole_data();
    void readsBackWhole();
    void hugeIsSmallAndToldByItsHeader();
};

void TestZorSolidPng::readsBackWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("one pixel") << QSize(1, 1) << qRgb(1, 2, 3);
    QTest::newRow("one row") << QSize(333, 1) << qRgb(250, 0, 17);
    QTest::newRow("one column") << QSize(1, 4321) << qRgb(0, 255, 0);
    QTest::newRow("odd width, one band and a rest") << QSize(2001, 1500) << qRgb(30, 120, 220);
    QTest::newRow("wide rows, bands and a rest") << QSize(20000, 300) << qRgb(10, 90, 30);
    QTest::newRow("wide rows, whole bands") << QSize(20000, 69 * 3) << qRgb(9, 9, 9);
}

void TestZorSolidPng::readsBackWhole()
{
    QFETCH(QSize, size);
    QFETCH(QRgb, colour);
    QImage image;
    QVERIFY(image.loadFromData(zorSolidPng(size, colour), "PNG"));
    QCOMPARE(image.size(), size);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (line[x] != colour)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(line[x], 8, 16)));
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("solid.png"));
    QVERIFY(zorWriteSolidPng(path, size, colour));
    QImage fromFile(path);
    QCOMPARE(fromFile.size(), size);
    QCOMPARE(fromFile.pixel(size.width() - 1, size.height() - 1), colour);
}

void TestZorSolidPng::hugeIsSmallAndToldByItsHeader()
{
    const QByteArray png = zorSolidPng(QSize(20000, 20000), qRgb(30, 120, 220));
    QVERIFY2(png.size() < 2 * 1000 * 1000, qPrintable(QString::number(png.size())));
    QBuffer buffer;
    buffer.setData(png);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "PNG");
    QCOMPARE(reader.size(), QSize(20000, 20000));
}

QTEST_GUILESS_MAIN(TestZorSolidPng)
#include "test_zorsolidpng.moc"
