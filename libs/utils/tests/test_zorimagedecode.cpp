// Capped decoding: the format comes from the bytes, a picture over the cap is
// refused from its header, bytes that are no picture give a null image.
#include "zorimagedecode.h"

#include <QBuffer>
#include <QtTest>

namespace {

QByteArray encoded(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, format);
    return bytes;
}

} // namespace

class TestZorImageDecode : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("png under the cap") << encoded(QSize(40, 30), "PNG") << qint64(1200) << QSize(40, 30) << false;
        QTest::newRow("jpeg at the cap") << encoded(QSize(40, 30), "JPG") << qint64(1200) << QSize(40, 30) << false;
        QTest::newRow("one pixel over") << encoded(QSize(40, 30), "PNG") << qint64(1199) << QSize() << true;
        QTest::newRow("not a picture") << QByteArray("just some text") << qint64(1000) << QSize() << false;
        QTest::newRow("nothing") << QByteArray() << qint64(1000) << QSize() << false;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, cap);
        QFETCH(QSize, size);
        QFETCH(bool, tooLarge);
        bool refused = !tooLarge;
        const QImage image = ZorDecodeImageCapped(bytes, cap, &refused);
        QCOMPARE(refused, tooLarge);
        QCOMPARE(image.isNull() ? QSize() : image.size(), size);
    }
};

QTEST_GUILESS_MAIN(TestZorImageDecode)
#include "test_zorimagedecode.moc"
