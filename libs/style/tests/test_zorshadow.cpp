#include "zorshadow.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

class TestZorShadow : public QObject
{
    Q_OBJECT
private slots:
    void blurRadiusRoundsUp();
    void zeroBlurPaintsSourceOnly();
    void secondShadowIsSkipped();
    void roundedRectTiles_data();
    void roundedRectTiles();
    void roundedRectCacheReuse();
    void roundedRectNothingForTransparent();
    void shadowCacheColourByFill_data();
    void shadowCacheColourByFill();
};

void TestZorShadow::blurRadiusRoundsUp()
{
    ZorGraphicWindowShadowEffect effect;
    QSignalSpy spy(&effect, &ZorGraphicWindowShadowEffect::sigBlurRadiusChanged);
    effect.setBlurRadius(10.2);
    QCOMPARE(effect.blurRadius(), 11.0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 11.0);
    effect.setBlurRadius(10.9);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(effect.boundingRectFor(QRectF(0, 0, 10, 10)), QRectF(-11, -11, 32, 32));
}

void TestZorShadow::zeroBlurPaintsSourceOnly()
{
    QWidget widget;
    widget.resize(20, 20);
    widget.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::green);
    widget.setPalette(palette);
    auto *effect = new ZorGraphicWindowShadowEffect(&widget);
    effect->setBlurRadius(0);
    widget.setGraphicsEffect(effect);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(10, 10));
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::green));
    QCOMPARE(image.pixelColor(5, 5).alpha(), 0);
    QVERIFY(effect->isCacheDirty()); // no tiles were built
}

void TestZorShadow::secondShadowIsSkipped()
{
    QWidget widget;
    AddShadowToWindow(&widget);
    auto *first = widget.graphicsEffect();
    QVERIFY(qobject_cast<ZorGraphicWindowShadowEffect *>(first));
    QCOMPARE(static_cast<ZorGraphicWindowShadowEffect *>(first)->color(), QColor(128, 128, 128, 160));
    QVERIFY(widget.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[ShadowUtils::AddShadowToWindow\\] Widget already has a shadow effect, skipping:"));
    AddShadowToWindow(&widget, 4, Qt::black, 0, 0);
    QCOMPARE(widget.graphicsEffect(), first);
    AddShadowToWindow(nullptr);
}

void TestZorShadow::roundedRectTiles_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSize>("tile");
    QTest::newRow("small square") << QSizeF(40, 40) << QSize(30, 30);
    QTest::newRow("wide") << QSizeF(200, 100) << QSize(64, 60);
}

void TestZorShadow::roundedRectTiles()
{
    QFETCH(QSizeF, size);
    QFETCH(QSize, tile);
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    RoundedRectShadowCache cache;
    DrawRoundedRectShadow(&painter, cache, QRectF(QPointF(20, 20), size), 8, 10, QColor(0, 0, 0, 200), 0);
    QCOMPARE(cache.topLeft.size(), tile);
    QCOMPARE(cache.bottomRight.size(), tile);
    // Just outside the rectangle's edge midpoint the stretched edge shows.
    QVERIFY(image.pixelColor(int(20 + size.width() / 2), 18).alpha() > 0);
}

void TestZorShadow::roundedRectCacheReuse()
{
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    RoundedRectShadowCache cache;
    DrawRoundedRectShadow(&painter, cache, QRectF(10, 10, 100, 50), 6, 8, Qt::black, 0);
    const qint64 key = cache.topLeft.cacheKey();
    DrawRoundedRectShadow(&painter, cache, QRectF(60, 80, 100, 50), 6, 8, Qt::black, 0);
    QCOMPARE(cache.topLeft.cacheKey(), key);
    DrawRoundedRectShadow(&painter, cache, QRectF(60, 80, 100, 50), 6, 8, Qt::black, 2);
    QVERIFY(cache.topLeft.cacheKey() != key);
}

void TestZorShadow::roundedRectNothingForTransparent()
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    RoundedRectShadowCache cache;
    DrawRoundedRectShadow(&painter, cache, QRectF(10, 10, 50, 50), 6, 8, Qt::transparent, 0);
    DrawRoundedRectShadow(&painter, cache, QRectF(10, 10, 50, 50), 6, 0, Qt::black, 0);
    QVERIFY(cache.topLeft.isNull());
    painter.end();
    QCOMPARE(image.pixelColor(30, 5).alpha(), 0);
}

void TestZorShadow::shadowCacheColourByFill_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("glow");
    QTest::newRow("dark fill, white glow") << QColor(Qt::black) << QColor(255, 255, 255);
    QTest::newRow("light fill, black shadow") << QColor(Qt::white) << QColor(0, 0, 0);
}

void TestZorShadow::shadowCacheColourByFill()
{
    QFETCH(QColor, fill);
    QFETCH(QColor, glow);
    QPainterPath path;
    path.addRect(0, 0, 40, 40);
    ZorShadowCache cache;
    cache.generateShadowCache(path, 6, fill);
    QCOMPARE(cache.getShadowPixmap().size(), QSize(64, 64));
    QCOMPARE(cache.offset(), QPointF(-12, -12));
    const QImage image = cache.getShadowPixmap().toImage();
    QCOMPARE(image.pixelColor(32, 32).rgb(), fill.rgb());
    const QColor outside = image.pixelColor(32, 10);
    QVERIFY(outside.alpha() > 0 && outside.alpha() < 80);
    QCOMPARE(outside.red(), glow.red());
}

QTEST_MAIN(TestZorShadow)
#include "test_zorshadow.moc"
