#include "annotationtestitem.h"
#include "trigergraphicscene.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class TestTrigerGraphicScene : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mouseMoveUpdatesPositionOnce();
    void heldKeys_data();
    void heldKeys();
    void sourcePixmapIsCachedUntilCleared();
    void widgetProxyShowsWidget();
    void editZValues_data();
    void editZValues();
    void sourcePixelColor_data();
    void sourcePixelColor();
    void rendersLeaveOutProxiesAndOverlays();
    void mosaicBrush_data();
    void mosaicBrush();
    void blurBrushKernelIsOdd();
    void tabReachesSessionOncePerPress();
};

namespace {

// A red desktop of 40 x 20 scene units with a blue right column.
void paintSource(TrigerGraphicScene &scene)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        image.setPixelColor(39, y, Qt::blue);
    scene.addPixmap(QPixmap::fromImage(image))->setZValue(-1);
    scene.setProperty("SceneRect", QRectF(0, 0, 40, 20));
}

QColor centreOf(const QPixmap &pixmap)
{
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace

void TestTrigerGraphicScene::mouseMoveUpdatesPositionOnce()
{
    TrigerGraphicScene scene(true, nullptr);
    QSignalSpy spy(&scene, &TrigerGraphicScene::sigSceneMouseUpdate);
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(QPointF(30, 40));
    move.setModifiers(Qt::ShiftModifier);
    QCoreApplication::sendEvent(&scene, &move);
    QCoreApplication::sendEvent(&scene, &move);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(scene.mousePos(), QPointF(30, 40));
    QCOMPARE(spy.at(0).at(0).toPointF(), QPointF(30, 40));
    QCOMPARE(spy.at(0).at(1).toPointF(), QPointF());
    // A modifier seen on a mouse event counts as held.
    QVERIFY(scene.shiftHoldDown());
}

void TestTrigerGraphicScene::heldKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("space");
    QTest::addColumn<bool>("alt");
    QTest::newRow("shift") << int(Qt::Key_Shift) << true << false << false;
    QTest::newRow("space") << int(Qt::Key_Space) << false << true << false;
    QTest::newRow("alt") << int(Qt::Key_Alt) << false << false << true;
    QTest::newRow("letter") << int(Qt::Key_A) << false << false << false;
}

void TestTrigerGraphicScene::heldKeys()
{
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(bool, space);
    QFETCH(bool, alt);
    TrigerGraphicScene scene(true, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&scene, &press);
    QCOMPARE(scene.shiftHoldDown(), shift);
    QCOMPARE(scene.spaceHoldDown(), space);
    QCOMPARE(scene.altHoldDown(), alt);

    QKeyEvent repeatRelease(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&scene, &repeatRelease);
    QCOMPARE(scene.shiftHoldDown(), shift);

    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&scene, &release);
    QVERIFY(!scene.shiftHoldDown() && !scene.spaceHoldDown() && !scene.altHoldDown());

    QCoreApplication::sendEvent(&scene, &press);
    scene.clearHoldDown();
    QVERIFY(!scene.shiftHoldDown() && !scene.spaceHoldDown() && !scene.altHoldDown());
}

void TestTrigerGraphicScene::sourcePixmapIsCachedUntilCleared()
{
    TrigerGraphicScene scene(true, nullptr);
    QVERIFY(scene.getSourcePixmap().isNull());
    int made = 0;
    scene.setSourcePixmapProvider([&made] {
        ++made;
        QPixmap pixmap(4, 3);
        pixmap.fill(Qt::red);
        return pixmap;
    });
    QCOMPARE(scene.getSourcePixmap().size(), QSize(4, 3));
    QCOMPARE(scene.getSourcePixmap().size(), QSize(4, 3));
    QCOMPARE(made, 1);
    scene.clearSourcePixmapCache();
    scene.getSourcePixmap();
    QCOMPARE(made, 2);
}

void TestTrigerGraphicScene::widgetProxyShowsWidget()
{
    TrigerGraphicScene scene(true, nullptr);
    auto *label = new QLabel(QStringLiteral("info"));
    TrigerGraphicsProxyWidget *proxy = scene.addWidgetProxy(label);
    QCOMPARE(proxy->widget(), label);
    QCOMPARE(proxy->scene(), &scene);
}

void TestTrigerGraphicScene::editZValues_data()
{
    QTest::addColumn<QList<double>>("raises");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("fresh scene") << QList<double>{} << QList<double>{65537, 65538};
    QTest::newRow("after 70000") << QList<double>{70000} << QList<double>{70001, 70002};
    QTest::newRow("never lowered") << QList<double>{70000, 100} << QList<double>{70001};
}

void TestTrigerGraphicScene::editZValues()
{
    QFETCH(QList<double>, raises);
    QFETCH(QList<double>, expected);
    TrigerGraphicScene scene(true, nullptr);
    for (double z : raises)
        scene.setMaxZValue(z);
    for (double z : expected)
        QCOMPARE(scene.genEditZValue(), z);
    QCOMPARE(scene.getMaxEditZValue(), expected.last());
}

void TestTrigerGraphicScene::sourcePixelColor_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("color");
    QTest::newRow("inside") << QPointF(5, 5) << QColor(Qt::red);
    QTest::newRow("right edge") << QPointF(40, 10) << QColor(Qt::blue);
    QTest::newRow("bottom right corner") << QPointF(40, 20) << QColor(Qt::blue);
    QTest::newRow("outside") << QPointF(41, 10) << QColor();
    QTest::newRow("above") << QPointF(5, -1) << QColor();
}

void TestTrigerGraphicScene::sourcePixelColor()
{
    QFETCH(QPointF, point);
    QFETCH(QColor, color);
    TrigerGraphicScene scene(true, nullptr);
    paintSource(scene);
    QCOMPARE(scene.getSourcePixelColor(point), color);
    // A source at another pixel ratio is refused; the rendered one stays.
    QPixmap hiDpi(80, 40);
    hiDpi.setDevicePixelRatio(2.0);
    hiDpi.fill(Qt::green);
    scene.setSourcePixmap(hiDpi);
    QCOMPARE(scene.getSourcePixelColor(point), color);
}

void TestTrigerGraphicScene::rendersLeaveOutProxiesAndOverlays()
{
    TrigerGraphicScene scene(true, nullptr);
    paintSource(scene);
    auto *label = new QLabel;
    label->setStyleSheet(QStringLiteral("background: green"));
    label->setGeometry(0, 0, 40, 20);
    scene.addWidgetProxy(label)->setZValue(10);
    auto *overlay = scene.addRect(0, 0, 40, 20, Qt::NoPen, Qt::yellow);
    overlay->setZValue(TrigerGraphicScene::kOverlayZValue);
    const QPixmap render = scene.getPixmapWithZValueLimit(1000, QSize(), QRectF());
    QCOMPARE(render.size(), QSize(40, 20));
    QCOMPARE(centreOf(render), QColor(Qt::red));
    QCOMPARE(scene.paintFlags(), 0);
    overlay->setZValue(TrigerGraphicScene::kOverlayZValue - 1);
    QCOMPARE(centreOf(scene.getPixmapWithZValueLimit(1000, QSize(), QRectF())), QColor(Qt::yellow));
    QCOMPARE(scene.paintZValueLimit(), TrigerGraphicScene::kNoPaintZLimit);
}

void TestTrigerGraphicScene::mosaicBrush_data()
{
    QTest::addColumn<double>("block");
    QTest::addColumn<int>("style");
    QTest::addColumn<QSize>("texture");
    QTest::newRow("block 0.5 is empty") << 0.5 << int(Qt::NoBrush) << QSize();
    QTest::newRow("block 10") << 10.0 << int(Qt::TexturePattern) << QSize(4, 2);
    QTest::newRow("block larger than the area") << 100.0 << int(Qt::TexturePattern) << QSize(1, 1);
}

void TestTrigerGraphicScene::mosaicBrush()
{
    QFETCH(double, block);
    QFETCH(int, style);
    QFETCH(QSize, texture);
    TrigerGraphicScene scene(true, nullptr);
    paintSource(scene);
    const QBrush brush = scene.getMosaicBrush(block, 1000, QRectF());
    QCOMPARE(int(brush.style()), style);
    if (style == Qt::NoBrush)
        return;
    QCOMPARE(brush.textureImage().size(), texture);
    QCOMPARE(brush.transform(), QTransform::fromScale(block, block));
    // The left block averages red, with a little of the blue column at most.
    QVERIFY(brush.textureImage().pixelColor(0, 0).red() > 240);
}

void TestTrigerGraphicScene::blurBrushKernelIsOdd()
{
    TrigerGraphicScene scene(true, nullptr);
    paintSource(scene);
    QCOMPARE(scene.getBlurBrush(0, 1000, QRectF()).style(), Qt::NoBrush);
    const QImage blurred = scene.getBlurBrush(2, 1000, QRectF()).textureImage();
    QCOMPARE(blurred.size(), QSize(40, 20));
    // Blue bleeds left of the last column, red into it.
    QVERIFY(blurred.pixelColor(38, 10).blue() > 0);
    QVERIFY(blurred.pixelColor(39, 10).red() > 0);
}

void TestTrigerGraphicScene::tabReachesSessionOncePerPress()
{
    QGraphicsView view;
    auto *scene = new TrigerGraphicScene(false, &view);
    view.setScene(scene);
    auto *session = new TrigerGraphicEditManage(QRectF(0, 0, 100, 100), &view,
                                                TrigerGraphicEditManage::CanvasType::ScreenShot);
    scene->addItem(session);
    auto *item = new AnnotationTestItem(session, QPointF());
    item->setFlag(QGraphicsItem::ItemIsFocusable);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(scene, &activate);
    item->setFocus();
    QCOMPARE(scene->focusItem(), item);
    int tabs = 0;
    getEditItemMeta(AnnotationTestItem::kToolName)->tabKey = [&tabs](TrigerGraphicEditManage *) {
        ++tabs;
        return true;
    };
    session->onEditBtnSelected(AnnotationTestItem::kToolName);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QString(), true);
    QKeyEvent altTab(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
    QVERIFY(QCoreApplication::sendEvent(scene, &press));
    QCoreApplication::sendEvent(scene, &repeat);
    QCoreApplication::sendEvent(scene, &altTab);
    QCOMPARE(tabs, 1);
    QCOMPARE(scene->focusItem(), item);   // Tab never moves the focus
    getEditItemMeta(AnnotationTestItem::kToolName)->tabKey = nullptr;
}

QTEST_MAIN(TestTrigerGraphicScene)
#include "test_trigergraphicscene.moc"
