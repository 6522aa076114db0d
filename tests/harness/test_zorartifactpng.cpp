// The tests' artifact PNG writer (tests/support/zorartifactpng.h): every
// kind of picture the tests save reads back pixel for pixel, transparency
// kept; a null picture or a file that cannot be written gives false.
#include "zorartifactpng.h"

#include <QTemporaryDir>
#include <QtTest>

class TestZorArtifactPng : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsBackPixelForPixel_data();
    void readsBackPixelForPixel();
    void refusesWhatItCannotWrite();
};

namespace {

// Every pixel a colour of its own, the alpha varying too.
QImage pattern(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, (x * y) % 256, (x + 3 * y) % 256));
    }
    return image;
}

} // namespace

void TestZorArtifactPng::readsBackPixelForPixel_data()
{
    QTest::addColumn<QImage>("image");
    for (const QSize &size : {QSize(1, 1), QSize(3001, 7), QSize(640, 480)}) {
        const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        const QImage argb = pattern(size);
        QTest::addRow("rgb32 %s", at.constData()) << argb.convertToFormat(QImage::Format_RGB32);
        QTest::addRow("argb32 %s", at.constData()) << argb;
        QTest::addRow("premultiplied %s", at.constData()) << argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QTest::addRow("rgb888 %s", at.constData()) << argb.convertToFormat(QImage::Format_RGB888);
        QTest::addRow("grey %s", at.constData()) << argb.convertToFormat(QImage::Format_Grayscale8);
        QTest::addRow("indexed %s", at.constData()) << argb.convertToFormat(QImage::Format_Indexed8);
    }
    QImage scaled = pattern(QSize(64, 48)).convertToFormat(QImage::Format_RGB32);
    scaled.setDevicePixelRatio(2);
    QTest::addRow("at ratio 2") << scaled;
}

void TestZorArtifactPng::readsBackPixelForPixel()
{
    QFETCH(QImage, image);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("artifact.png"));
    QVERIFY(zorSaveArtifactPng(image, path));
    const QImage read(path);
    QVERIFY(!read.isNull());
    QCOMPARE(read.hasAlphaChannel(), image.hasAlphaChannel());
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage wanted = image.convertToFormat(format);
    const QImage got = read.convertToFormat(format);
    QCOMPARE(got.size(), wanted.size());
    for (int y = 0; y < wanted.height(); ++y) {
        for (int x = 0; x < wanted.width(); ++x) {
            if (got.pixel(x, y) != wanted.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 reads %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(wanted.pixel(x, y), 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestZorArtifactPng::refusesWhatItCannotWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("null.png"));
    QVERIFY(!zorSaveArtifactPng(QImage(), path));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!zorSaveArtifactPng(pattern(QSize(4, 4)), dir.filePath(QStringLiteral("no-such-folder/a.png"))));
}

QTEST_GUILESS_MAIN(TestZorArtifactPng)
#include "test_zorartifactpng.moc"
