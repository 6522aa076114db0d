#include "zorpathpainter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

namespace {
QPainterPath rect(double w, double h)
{
    QPainterPath path;
    path.addRect(0, 0, w, h);
    return path;
}
} // namespace

class TestZorPathPainter : public QObject
{
    Q_OBJECT
private slots:
    void blurRebuildsOnlyOnChange();
    void colourOnlyRetints();
    void borderAroundPixmap();
    void shadowAroundHiDpiPixmap();
    void shadowStaysOutside();
    void blurSurroundsEverySide();
};

void TestZorPathPainter::blurRebuildsOnlyOnChange()
{
    ZorPathPainterBlur blur;
    blur.setPath(rect(20, 20));
    blur.setRadius(5);
    blur.setColor(Qt::black);
    blur.draw(nullptr);
    QCOMPARE(blur.rebuildCount(), 1);
    blur.setPath(rect(20, 20));
    blur.setRadius(5);
    blur.draw(nullptr);
    QCOMPARE(blur.rebuildCount(), 1);
    blur.setPath(rect(30, 20));
    blur.draw(nullptr);
    QCOMPARE(blur.rebuildCount(), 2);
}

// A wide blur halves the image it blurs; the shadow still lies round all
// four sides of the shape and nowhere inside it.
void TestZorPathPainter::blurSurroundsEverySide()
{
    ZorPathPainterBlur blur;
    QPainterPath path;
    path.addRect(30, 30, 80, 50);
    blur.setPath(path);
    blur.setRadius(8);
    blur.setColor(Qt::black);
    QImage image(140, 110, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        blur.draw(&p);
    }
    for (const QPoint &outside : {QPoint(70, 27), QPoint(70, 83), QPoint(27, 55), QPoint(113, 55)})
        QVERIFY2(image.pixelColor(outside).alpha() > 0,
                 qPrintable(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y())));
    for (const QPoint &inside : {QPoint(35, 35), QPoint(100, 70), QPoint(70, 55)})
        QCOMPARE(image.pixelColor(inside).alpha(), 0);
}

void TestZorPathPainter::colourOnlyRetints()
{
    ZorPathPainterBlur blur;
    blur.setPath(rect(20, 20));
    blur.setRadius(6);
    blur.setColor(Qt::red);
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.translate(10, 10);
        blur.draw(&p);
    }
    blur.setColor(Qt::blue);
    QImage second(60, 60, QImage::Format_ARGB32_Premultiplied);
    second.fill(Qt::transparent);
    {
        QPainter p(&second);
        p.translate(10, 10);
        blur.draw(&p);
    }
    QCOMPARE(blur.rebuildCount(), 1);
    const QColor shadow = second.pixelColor(20, 8);
    QVERIFY(shadow.alpha() > 0);
    QCOMPARE(shadow.red(), 0);
    QVERIFY(shadow.blue() > 0);
}

void TestZorPathPainter::borderAroundPixmap()
{
    QPixmap source(100, 50);
    source.fill(Qt::green);
    const QPixmap result = PixmapProcessAddBoard(source, rect(100, 50), 4, Qt::red);
    QCOMPARE(result.size(), QSize(108, 58));
    const QImage image = result.toImage();
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(image.pixelColor(3, 30), QColor(Qt::red));
    QCOMPARE(image.pixelColor(4, 30), QColor(Qt::green));
    QCOMPARE(image.pixelColor(103, 53), QColor(Qt::green));
    QCOMPARE(image.pixelColor(104, 53), QColor(Qt::red));
}

void TestZorPathPainter::shadowAroundHiDpiPixmap()
{
    QPixmap source(200, 100);
    source.setDevicePixelRatio(2);
    source.fill(Qt::white);
    const QPixmap result = PixmapProcessAddShadow(source, rect(100, 50), 10, QColor(0, 0, 0, 160));
    QCOMPARE(result.size(), QSize(240, 140));
    QCOMPARE(result.devicePixelRatio(), 2.0);
}

void TestZorPathPainter::shadowStaysOutside()
{
    QPixmap source(40, 40);
    source.fill(Qt::transparent);
    const QImage image = PixmapProcessAddShadow(source, rect(40, 40), 8, Qt::black).toImage();
    QCOMPARE(image.pixelColor(28, 28).alpha(), 0); // inside the shape
    QVERIFY(image.pixelColor(28, 6).alpha() > 0);   // just outside its top edge
}

QTEST_MAIN(TestZorPathPainter)
#include "test_zorpathpainter.moc"
