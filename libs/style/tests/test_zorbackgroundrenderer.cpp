#include "zorcssbackground.h"

#include <QPainter>
#include <QtTest>

using namespace ZorStyle::BackgroundInternal;

namespace {

QImage render(const QString &css, QSize size, QSizeF scale = QSizeF(1, 1), QRectF clip = QRectF())
{
    BackgroundStyle style;
    QString error;
    if (!BackgroundParser::parse(css, &style, &error))
        qFatal("bad test css: %s", qPrintable(error));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF box(QPointF(0, 0), size);
    BackgroundRenderer::paint(&painter, box, style, scale, clip.isNull() ? box : clip);
    return image;
}

QRgb px(const QImage &image, int x, int y)
{
    return image.pixel(x, y);
}

} // namespace

class TestZorBackgroundRenderer : public QObject
{
    Q_OBJECT
private slots:
    void hardEdgeIsCrisp();
    void cornerDirection();
    void lastStopBeyondTheLine();
    void repeatingRepeats();
    void radialNegativeStops();
    void radialAllNegativeIsOneColour();
    void conicRunsClockwiseFromTop();
    void tilesRepeat();
    void nothingForBadScaleOrClip();
    void layersPaintFirstOnTop();
};

void TestZorBackgroundRenderer::hardEdgeIsCrisp()
{
    const QImage image = render("background-image: linear-gradient(to right, red 50%, blue 50%)", QSize(100, 10));
    QCOMPARE(px(image, 49, 5), qRgb(255, 0, 0));
    QCOMPARE(px(image, 50, 5), qRgb(0, 0, 255));
}

void TestZorBackgroundRenderer::cornerDirection()
{
    // Towards the top-right corner: the hard edge runs along the other diagonal.
    const QImage image = render("background-image: linear-gradient(to top right, red 50%, blue 50%)", QSize(200, 100));
    QCOMPARE(px(image, 20, 80), qRgb(255, 0, 0));
    QCOMPARE(px(image, 180, 20), qRgb(0, 0, 255));
    QCOMPARE(px(image, 10, 10), qRgb(255, 0, 0)); // just above the top-left to bottom-right diagonal... on the red side
    QCOMPARE(px(image, 190, 90), qRgb(0, 0, 255));
}

void TestZorBackgroundRenderer::lastStopBeyondTheLine()
{
    const QImage image = render("background-image: linear-gradient(to right, red, blue 150%)", QSize(100, 4));
    const QColor end = QColor(px(image, 99, 1));
    QVERIFY(end.red() > 60 && end.blue() < 200);
}

void TestZorBackgroundRenderer::repeatingRepeats()
{
    const QImage image = render("background-image: repeating-linear-gradient(to right, red 0px, blue 20px)", QSize(100, 4));
    auto close = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2;
    };
    QVERIFY(close(px(image, 5, 1), px(image, 25, 1)));
    QVERIFY(close(px(image, 5, 1), px(image, 65, 1)));
    QVERIFY(px(image, 5, 1) != px(image, 15, 1));
}

void TestZorBackgroundRenderer::radialNegativeStops()
{
    const QImage image = render("background-image: radial-gradient(circle 40px, red -20px, blue 20px)", QSize(100, 100));
    const QColor centre(px(image, 50, 50));
    QVERIFY(centre.red() > 100 && centre.blue() > 100);
    QCOMPARE(px(image, 50, 95), qRgb(0, 0, 255));
}

void TestZorBackgroundRenderer::radialAllNegativeIsOneColour()
{
    const QImage image = render("background-image: radial-gradient(circle, red -20px, lime -10px)", QSize(40, 40));
    QCOMPARE(px(image, 20, 20), qRgb(0, 255, 0));
    QCOMPARE(px(image, 0, 0), qRgb(0, 255, 0));
}

void TestZorBackgroundRenderer::conicRunsClockwiseFromTop()
{
    const QImage image = render("background-image: conic-gradient(from 0deg, red, blue)", QSize(100, 100));
    const QColor rightOfTop(px(image, 55, 2));
    const QColor leftOfTop(px(image, 45, 2));
    QVERIFY2(rightOfTop.red() > 200 && rightOfTop.blue() < 60, qPrintable(rightOfTop.name()));
    QVERIFY2(leftOfTop.blue() > 200 && leftOfTop.red() < 60, qPrintable(leftOfTop.name()));
    const QColor bottom(px(image, 50, 98));
    QVERIFY(bottom.red() > 90 && bottom.blue() > 90);
}

void TestZorBackgroundRenderer::tilesRepeat()
{
    const QImage image = render("background-image: linear-gradient(to right, red, blue); background-size: 50% 50%", QSize(100, 100));
    QCOMPARE(px(image, 10, 20), px(image, 60, 20));
    QCOMPARE(px(image, 10, 20), px(image, 60, 70));
    QCOMPARE(px(image, 10, 20), px(image, 10, 70));
    QVERIFY(px(image, 10, 20) != px(image, 40, 20));
}

void TestZorBackgroundRenderer::nothingForBadScaleOrClip()
{
    const QString css = "background-image: linear-gradient(red, blue)";
    QCOMPARE(qAlpha(px(render(css, QSize(10, 10), QSizeF(0, 1)), 5, 5)), 0);
    QCOMPARE(qAlpha(px(render(css, QSize(10, 10), QSizeF(1, 1), QRectF(20, 20, 5, 5)), 5, 5)), 0);
    const QImage half = render(css, QSize(10, 10), QSizeF(1, 1), QRectF(0, 0, 5, 10));
    QCOMPARE(qAlpha(px(half, 8, 5)), 0);
    QCOMPARE(qAlpha(px(half, 2, 5)), 255);
}

void TestZorBackgroundRenderer::layersPaintFirstOnTop()
{
    const QImage image = render("background-image: linear-gradient(lime, lime), linear-gradient(red, red)", QSize(10, 10));
    QCOMPARE(px(image, 5, 5), qRgb(0, 255, 0));
}

QTEST_MAIN(TestZorBackgroundRenderer)
#include "test_zorbackgroundrenderer.moc"
