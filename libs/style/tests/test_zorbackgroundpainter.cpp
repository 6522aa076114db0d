#include "zorbackgroundpainter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QtTest>

using ZorStyle::BackgroundPainter;

namespace {
const QString kGradient = "background-image: linear-gradient(to right, red, blue)";

QImage canvas(QSize size, double ratio = 1.0)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}
} // namespace

class TestZorBackgroundPainter : public QObject
{
    Q_OBJECT
private slots:
    void colourTextsSkipTheParser();
    void validation_data();
    void validation();
    void exclusions_data();
    void exclusions();
    void failingTextWarnsOnce();
    void cachedAtDevicePixelRatio();
    void rotationGoesThroughTiles();
    void hugeRectanglePaintsVisiblePart();
    void largeImageSlot();
    void hugeRectangleKeepsItsHole();
    void perspectiveFillsTheQuad();
    void systemClipOfTwoRectangles();
    void otherTextForms();
};

void TestZorBackgroundPainter::colourTextsSkipTheParser()
{
    BackgroundPainter painter;
    QString error = "x";
    QVERIFY(painter.validateBackground("#80ff0000", &error));
    QVERIFY(error.isNull());
    QImage image = canvas(QSize(10, 10));
    QPainter p(&image);
    painter.paintBackground(&p, QRect(0, 0, 10, 10), QStringLiteral("#80ff0000"));
    p.end();
    QCOMPARE(image.pixelColor(5, 5).alpha(), 128);
    QCOMPARE(painter.cachedImageCount(), 0);
}

void TestZorBackgroundPainter::validation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("gradient") << kGradient << true << QString();
    QTest::newRow("bare gradient") << "linear-gradient(red, blue)" << false << "Invalid CSS declaration: linear-gradient(red, blue)";
    QTest::newRow("empty") << "" << false << "Missing background-image declaration";
    QTest::newRow("blank") << "   " << false << "Missing background-image declaration";
}

void TestZorBackgroundPainter::validation()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    BackgroundPainter painter;
    QString error = "x";
    QCOMPARE(painter.validateBackground(text, &error), ok);
    QCOMPARE(error, message);
}

void TestZorBackgroundPainter::exclusions_data()
{
    QTest::addColumn<QRect>("excluded");
    QTest::addColumn<bool>("centrePainted");
    QTest::addColumn<bool>("cornerPainted");
    QTest::newRow("covers all") << QRect(-5, -5, 50, 50) << false << false;
    QTest::newRow("misses") << QRect(100, 100, 5, 5) << true << true;
    QTest::newRow("hole in the middle") << QRect(10, 10, 20, 20) << false << true;
}

void TestZorBackgroundPainter::exclusions()
{
    QFETCH(QRect, excluded);
    QFETCH(bool, centrePainted);
    QFETCH(bool, cornerPainted);
    for (bool gradient : {false, true}) {
        BackgroundPainter painter;
        QImage image = canvas(QSize(40, 40));
        QPainter p(&image);
        if (gradient)
            painter.paintBackground(&p, QRect(0, 0, 40, 40), kGradient, excluded);
        else
            painter.paintBackground(&p, QRect(0, 0, 40, 40), QColor(Qt::red), excluded);
        p.end();
        QCOMPARE(image.pixelColor(20, 20).alpha() > 0, centrePainted);
        QCOMPARE(image.pixelColor(2, 2).alpha() > 0, cornerPainted);
    }
}

void TestZorBackgroundPainter::failingTextWarnsOnce()
{
    BackgroundPainter painter;
    QImage image = canvas(QSize(10, 10));
    QPainter p(&image);
    QTest::ignoreMessage(QtWarningMsg, "[BackgroundPainter::paintBackground] Missing background-image declaration");
    painter.paintBackground(&p, QRect(0, 0, 10, 10), QStringLiteral("color: nothing"));
    painter.paintBackground(&p, QRect(0, 0, 10, 10), QStringLiteral("color: nothing"));
    p.end();
    QCOMPARE(image.pixelColor(5, 5).alpha(), 0);
}

void TestZorBackgroundPainter::cachedAtDevicePixelRatio()
{
    BackgroundPainter painter;
    QImage image = canvas(QSize(100, 50), 2.0);
    QPainter p(&image);
    painter.paintBackground(&p, QRect(0, 0, 100, 50), kGradient);
    QCOMPARE(painter.cachedImageCount(), 1);
    painter.paintBackground(&p, QRect(0, 0, 100, 50), kGradient);
    QCOMPARE(painter.cachedImageCount(), 1);
    p.end();
    QVERIFY(QColor(image.pixel(2, 50)).red() > 240);
    QVERIFY(QColor(image.pixel(197, 50)).blue() > 240);
}

void TestZorBackgroundPainter::rotationGoesThroughTiles()
{
    BackgroundPainter painter;
    QImage image = canvas(QSize(200, 200));
    QPainter p(&image);
    p.translate(100, 100);
    p.rotate(30);
    painter.paintBackground(&p, QRect(-50, -20, 100, 40), QStringLiteral("background-image: linear-gradient(lime, lime)"));
    p.end();
    QCOMPARE(painter.cachedImageCount(), 0);
    QCOMPARE(image.pixel(100, 100), qRgb(0, 255, 0));
    // A corner of the unrotated rectangle lies outside the rotated one.
    QCOMPARE(qAlpha(image.pixel(148, 82)), 0);
    // Rotated corner (-50,-20) lands at about (66.7, 57.7).
    QVERIFY(qAlpha(image.pixel(70, 62)) > 0);
}

void TestZorBackgroundPainter::hugeRectanglePaintsVisiblePart()
{
    BackgroundPainter painter;
    QImage image = canvas(QSize(300, 200));
    QPainter p(&image);
    painter.paintBackground(&p, QRect(-20000, -20000, 40000, 40000), QStringLiteral("background-image: linear-gradient(lime, lime)"));
    p.end();
    QCOMPARE(painter.cachedImageCount(), 0);
    QVERIFY(!painter.hasLargeImage());
    QCOMPARE(image.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(299, 199), qRgb(0, 255, 0));
}

void TestZorBackgroundPainter::largeImageSlot()
{
    BackgroundPainter painter;
    QImage image = canvas(QSize(3000, 3000));
    QPainter p(&image);
    painter.paintBackground(&p, QRect(0, 0, 3000, 3000), QStringLiteral("background-image: linear-gradient(lime, lime)"));
    p.end();
    QVERIFY(painter.hasLargeImage());
    QCOMPARE(painter.cachedImageCount(), 0);
}

void TestZorBackgroundPainter::hugeRectangleKeepsItsHole()
{
    BackgroundPainter painter;
    QImage image = canvas(QSize(300, 200));
    QPainter p(&image);
    painter.paintBackground(&p, QRect(-20000, -20000, 40000, 40000), QStringLiteral("background-image: linear-gradient(lime, lime)"),
                            QRect(50, 50, 100, 100));
    p.end();
    QCOMPARE(qAlpha(image.pixel(100, 100)), 0);
    QCOMPARE(qAlpha(image.pixel(50, 50)), 0);
    QCOMPARE(image.pixel(49, 100), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(150, 100), qRgb(0, 255, 0));
}

void TestZorBackgroundPainter::perspectiveFillsTheQuad()
{
    BackgroundPainter painter;
    QImage image = canvas(QSize(200, 200));
    QPainter p(&image);
    QTransform projective;
    QVERIFY(QTransform::quadToQuad(QPolygonF(QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}, {0, 100}}),
                                   QPolygonF(QVector<QPointF>{{40, 20}, {160, 20}, {190, 180}, {10, 180}}), projective));
    p.setTransform(projective);
    painter.paintBackground(&p, QRect(0, 0, 100, 100), QStringLiteral("background-image: linear-gradient(lime, lime)"));
    p.end();
    QCOMPARE(painter.cachedImageCount(), 0);
    QCOMPARE(image.pixel(100, 100), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(20, 170), qRgb(0, 255, 0));
    QCOMPARE(qAlpha(image.pixel(20, 30)), 0);
    QCOMPARE(qAlpha(image.pixel(180, 30)), 0);
}

void TestZorBackgroundPainter::systemClipOfTwoRectangles()
{
    BackgroundPainter painter;
    QImage image = canvas(QSize(100, 100));
    QPainter p(&image);
    QRegion twoRects(0, 0, 30, 30);
    twoRects += QRect(60, 60, 30, 30);
    p.paintEngine()->setSystemClip(twoRects);
    // Large enough to skip the image paths and go through the tiles.
    painter.paintBackground(&p, QRect(-5000, -5000, 10000, 10000), QStringLiteral("background-image: linear-gradient(lime, lime)"));
    p.end();
    QCOMPARE(image.pixel(10, 10), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(70, 70), qRgb(0, 255, 0));
    QCOMPARE(qAlpha(image.pixel(45, 45)), 0);
    QCOMPARE(qAlpha(image.pixel(10, 70)), 0);
}

void TestZorBackgroundPainter::otherTextForms()
{
    BackgroundPainter painter;
    QImage image = canvas(QSize(10, 10));
    QPainter p(&image);
    painter.paintBackground(&p, QRect(0, 0, 5, 10), QLatin1String("lime"));
    painter.paintBackground(&p, QRect(5, 0, 5, 10), "background-image: linear-gradient(blue, blue)");
    painter.paintBackground(&p, QRect(5, 0, 5, 10), static_cast<const char *>(nullptr));
    p.end();
    QCOMPARE(image.pixel(2, 5), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(7, 5), qRgb(0, 0, 255));
}

QTEST_MAIN(TestZorBackgroundPainter)
#include "test_zorbackgroundpainter.moc"
