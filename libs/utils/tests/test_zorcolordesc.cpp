#include "zorcolordesc.h"

#include <QGuiApplication>
#include <QtTest>

class TestZorColorDesc : public QObject
{
    Q_OBJECT
private slots:
    void descriptions_data();
    void descriptions();
    void simpleTexts();
    void contrast_data();
    void contrast();
    void swatchGeometry();
    void selectedSwatch();
    void menuIconKeepsDisabledLook();
    void gridBrush();
};

void TestZorColorDesc::descriptions_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("expected");
    const QColor opaque(51, 136, 255);
    const QColor half(51, 136, 255, 128);
    QTest::newRow("rgb width 4") << opaque << int(ColorDescRGB) << 4 << true << "RGB:   51, 136, 255";
    QTest::newRow("rgba") << half << int(ColorDescRGB) << 4 << true << "RGBA:   51, 136, 255,0.502";
    QTest::newRow("rgb plain") << opaque << int(ColorDescRGB) << 0 << false << "51,136,255";
    QTest::newRow("rgbf") << opaque << int(ColorDescRGBF) << 0 << true << "RGB: 0.200,0.533,1.000";
    QTest::newRow("hsv") << opaque << int(ColorDescHSV) << 0 << true << "HSV: 215,80,100";
    QTest::newRow("hsv translucent") << half << int(ColorDescHSV) << 0 << true << " HSV: 215,80,100";
    QTest::newRow("hsl") << opaque << int(ColorDescHSL) << 0 << true << "HSL: 215,100,60";
    QTest::newRow("hsv grey") << QColor(128, 128, 128) << int(ColorDescHSV) << 0 << false << "0,0,50";
    QTest::newRow("cmyk") << opaque << int(ColorDescCMYK) << 0 << true << "CMYK: 204,119,0,0";
    QTest::newRow("hex") << opaque << int(ColorDescHEX) << 0 << false << "3388FF";
    QTest::newRow("hex hash") << opaque << int(ColorDescHEXWithHash) << 9 << false << "#3388FF";
    QTest::newRow("hex prefix translucent") << half << int(ColorDescHEX) << 0 << true << " HEX:   3388FF80";
    QTest::newRow("hex prefix") << opaque << int(ColorDescHEX) << 0 << true << "HEX:   3388FF";
    QTest::newRow("bgr ignores prefix") << opaque << int(ColorDescBGR) << 0 << false << "BGR: 255,136, 51";
    QTest::newRow("unknown 0") << opaque << 0 << 0 << true << "";
    QTest::newRow("unknown 3") << opaque << 3 << 0 << true << "";
}

void TestZorColorDesc::descriptions()
{
    QFETCH(QColor, color);
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(bool, prefix);
    QFETCH(QString, expected);
    QCOMPARE(getColorDesc(color, ColorDescType(type), width, prefix), expected);
}

void TestZorColorDesc::simpleTexts()
{
    QCOMPARE(ColorToRGB16(QColor(51, 136, 255), true), QString("#3388ff"));
    QCOMPARE(ColorToRGB16(QColor(51, 136, 255), false), QString("3388ff"));
    QCOMPARE(ColorToRGB10(QColor(1, 22, 255)), QString("  1,  22, 255"));
    QCOMPARE(ColorWithAlpha(Qt::red, 7).alpha(), 7);
}

void TestZorColorDesc::contrast_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("tone");
    QTest::addColumn<QColor>("third");
    QTest::addColumn<QColor>("expected");
    const QColor white(Qt::white);
    const QColor dark(50, 50, 50);
    QTest::newRow("black") << QColor(Qt::black) << QColor() << QColor() << white;
    QTest::newRow("blue") << QColor(Qt::blue) << QColor() << QColor() << white;
    QTest::newRow("white") << white << QColor() << QColor() << dark;
    QTest::newRow("yellow") << QColor(Qt::yellow) << QColor() << QColor() << dark;
    // Mid grey is a near tie: a dark tone leans to the dark grey.
    QTest::newRow("grey, dark tone") << QColor(128, 128, 128) << QColor(Qt::black) << QColor() << dark;
    QTest::newRow("grey, light tone") << QColor(128, 128, 128) << white << QColor() << white;
    // Against a white third colour only the dark grey is sufficient.
    QTest::newRow("grey beside white") << QColor(128, 128, 128) << QColor() << white << dark;
    QTest::newRow("alpha kept") << QColor(0, 0, 0, 77) << QColor() << QColor() << QColor(255, 255, 255, 77);
}

void TestZorColorDesc::contrast()
{
    QFETCH(QColor, color);
    QFETCH(QColor, tone);
    QFETCH(QColor, third);
    QFETCH(QColor, expected);
    QCOMPARE(clacBackgroudColorAuto(color, tone, third), expected);
}

void TestZorColorDesc::swatchGeometry()
{
    const QImage image = ColorDotPixmap(Qt::red, 64, QMargins()).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    QCOMPARE(image.pixelColor(31, 31), QColor(Qt::red));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    // The outline (4 px, darker red) runs along radius 32 around (31, 31).
    const QColor edge = image.pixelColor(31, 0);
    QCOMPARE(edge.rgb(), QColor(Qt::red).darker(110).rgb());
}

void TestZorColorDesc::selectedSwatch()
{
    const QImage image = ColorDotPixmapSelected(Qt::blue, 64, QMargins()).toImage();
    QCOMPARE(image.pixelColor(31, 31), QColor(Qt::blue));
    // Between dot (radius 16) and ring (radius 28.8) it is empty.
    QCOMPARE(image.pixelColor(31, 31 - 21).alpha(), 0);
    QCOMPARE(image.pixelColor(31, 31 - 29), QColor(Qt::blue));
}

void TestZorColorDesc::menuIconKeepsDisabledLook()
{
    const QIcon icon = ColorDotMenuIcon(Qt::green, false);
    const QImage normal = icon.pixmap(64, 64, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(64, 64, QIcon::Disabled).toImage();
    QCOMPARE(normal, disabled);
}

void TestZorColorDesc::gridBrush()
{
    const QBrush brush = genTransparentGridBrush(8, Qt::white, Qt::gray);
    const QImage tile = brush.texture().toImage();
    QCOMPARE(tile.size(), QSize(16, 16));
    QCOMPARE(tile.pixelColor(2, 2), QColor(Qt::gray));
    QCOMPARE(tile.pixelColor(12, 2), QColor(Qt::white));
    QCOMPARE(tile.pixelColor(12, 12), QColor(Qt::gray));
}

QTEST_MAIN(TestZorColorDesc)
#include "test_zorcolordesc.moc"
