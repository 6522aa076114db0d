// Widget points to and from global logical ones, offscreen: through a
// top-level window's geometry and a child's offset, and for a widget shown
// in a graphics view through the view and its scroll. Device rectangles to
// and from logical ones, and the desk's device pixels, at the screen's pixel
// ratio (run once more at 1.5 and 2 under Qt's scaling).
#include "zorscreenpixels.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <QtTest>

// A scene of 800x300 shown by two views: its left half at 20,30, its right
// half at 520,60, as the capture shows one scene by a view per monitor.
struct TwoViewsScene
{
    QGraphicsScene scene{0, 0, 800, 300};
    QGraphicsView left{&scene};
    QGraphicsView right{&scene};
    QGraphicsView *views[2] = {&left, &right};

    bool show()
    {
        for (int i = 0; i < 2; ++i) {
            QGraphicsView *view = views[i];
            view->setFrameShape(QFrame::NoFrame);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            view->setGeometry(i == 0 ? QRect(20, 30, 400, 300) : QRect(520, 60, 400, 300));
            view->setSceneRect(QRectF(i * 400, 0, 400, 300));
            view->show();
            if (!QTest::qWaitForWindowExposed(view))
                return false;
        }
        return true;
    }

    // A 60x30 widget placed in the scene at the point given.
    QWidget *embed(const QPointF &at)
    {
        auto *embedded = new QWidget;
        embedded->resize(60, 30);
        scene.addWidget(embedded)->setPos(at);
        return embedded;
    }
};

class TestZorScreenPixels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void widgetPoints()
    {
        QWidget window;
        window.setGeometry(100, 50, 300, 200);
        auto *child = new QWidget(&window);
        child->setGeometry(20, 30, 100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(zorGlobalFromWidget(&window, QPoint(5, 6)), QPoint(105, 56));
        QCOMPARE(zorGlobalFromWidget(child, QPoint(5, 6)), QPoint(125, 86));
        QCOMPARE(zorWidgetFromGlobal(child, QPoint(125, 86)), QPoint(5, 6));
        // Points off the window map by the same offset.
        QCOMPARE(zorWidgetFromGlobal(child, QPointF(1000.5, -40.25)), QPointF(880.5, -120.25));
        QCOMPARE(zorWidgetFromGlobal(nullptr, QPoint(7, 8)), QPoint(7, 8));
    }

    void widgetInAGraphicsView()
    {
        QGraphicsScene scene(0, 0, 2000, 2000);
        QGraphicsView view(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setGeometry(100, 50, 400, 300);
        auto *embedded = new QWidget;
        embedded->resize(80, 40);
        QGraphicsProxyWidget *proxy = scene.addWidget(embedded);
        proxy->setPos(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.horizontalScrollBar()->setValue(250);
        view.verticalScrollBar()->setValue(150);
        const QPoint viewport = view.mapFromScene(QPointF(300, 200));
        const QPoint global = QPoint(100, 50) + viewport + QPoint(3, 4);
        QCOMPARE(zorGlobalFromWidget(embedded, QPoint(3, 4)), global);
        QCOMPARE(zorWidgetFromGlobal(embedded, global), QPoint(3, 4));
    }

    // One scene shown by a view per monitor, as the capture shows the desk:
    // a widget in the scene maps through the view that shows it, whichever
    // view came first.
    void widgetInASceneOfTwoViews_data()
    {
        QTest::addColumn<QPointF>("at"); // the widget's place in the scene
        QTest::addColumn<int>("shownBy");
        QTest::newRow("in the first view") << QPointF(120, 90) << 0;
        QTest::newRow("in the second view") << QPointF(560, 130) << 1;
    }
    void widgetInASceneOfTwoViews()
    {
        QFETCH(QPointF, at);
        QFETCH(int, shownBy);
        TwoViewsScene two;
        QVERIFY(two.show());
        QWidget *embedded = two.embed(at);
        QGraphicsView *view = two.views[shownBy];
        const QPoint global = view->geometry().topLeft() + view->mapFromScene(at) + QPoint(3, 4);
        QCOMPARE(zorGlobalFromWidget(embedded, QPoint(3, 4)), global);
        QCOMPARE(zorWidgetFromGlobal(embedded, global), QPoint(3, 4));
    }

    // A pop-up of a widget in a scene shown by two views, handed the point
    // for the global logical point below the widget, shows in the scene
    // right below the widget, whichever view shows it; a pop-up of a
    // window's own widget takes the point as it is.
    void popupOfAWidgetInASceneOfTwoViews_data() { widgetInASceneOfTwoViews_data(); }
    void popupOfAWidgetInASceneOfTwoViews()
    {
        QFETCH(QPointF, at);
        TwoViewsScene two;
        QVERIFY(two.show());
        QWidget *embedded = two.embed(at);
        QMenu menu(embedded);
        menu.addAction(QStringLiteral("Entry"));
        const QPoint below = zorGlobalFromWidget(embedded, QPoint(0, 30));
        menu.popup(zorPopupPointForGlobal(embedded, below));
        QTRY_VERIFY(menu.graphicsProxyWidget());
        QTRY_COMPARE(menu.graphicsProxyWidget()->scenePos(), at + QPointF(0, 30));
        menu.close();

        QWidget window;
        window.setGeometry(40, 50, 100, 80);
        QCOMPARE(zorPopupPointForGlobal(&window, QPoint(70, 90)), QPoint(70, 90));
    }

    void exactRectangles_data()
    {
        // Device pixels; the offscreen screen is 800x600 logical.
        QTest::addColumn<QRect>("device");
        QTest::newRow("edges every ratio divides") << QRect(84, 120, 606, 444);
        QTest::newRow("odd left and size") << QRect(301, 80, 603, 441);
        QTest::newRow("odd top and size") << QRect(161, 121, 603, 441);
        QTest::newRow("one pixel") << QRect(301, 121, 1, 1);
        QTest::newRow("the label's example") << QRect(900, 80, 366, 245);
        QTest::newRow("at the origin") << QRect(0, 0, 7, 5);
    }

    // The exact logical rectangle has its edges at device / ratio and maps
    // back to the same device pixels.
    void exactRectangles()
    {
        QFETCH(QRect, device);
        const qreal ratio = qApp->devicePixelRatio();
        const QRectF exact = zorExactLogicalFromDevice(device);
        QVERIFY(qFuzzyCompare(exact.left(), device.left() / ratio));
        QVERIFY(qFuzzyCompare(exact.top() + 1, device.top() / ratio + 1));
        QVERIFY(qFuzzyCompare(exact.width(), device.width() / ratio));
        QVERIFY(qFuzzyCompare(exact.height(), device.height() / ratio));
        QCOMPARE(zorDeviceFromExactLogical(exact), device);
    }

    void nearestDeviceCorner_data()
    {
        QTest::addColumn<QPointF>("logical");
        QTest::addColumn<QPoint>("device");
        const qreal ratio = qApp->devicePixelRatio();
        // Qt hands a scaled program the pointer at device / ratio.
        QTest::newRow("device 100,120") << QPointF(100 / ratio, 120 / ratio) << QPoint(100, 120);
        QTest::newRow("device 301,121") << QPointF(301 / ratio, 121 / ratio) << QPoint(301, 121);
        QTest::newRow("a little off device 301,121")
            << QPointF(301 / ratio + 0.1 / ratio, 121 / ratio - 0.2 / ratio) << QPoint(301, 121);
    }

    void nearestDeviceCorner()
    {
        QFETCH(QPointF, logical);
        QFETCH(QPoint, device);
        const qreal ratio = qApp->devicePixelRatio();
        const QPointF corner = zorNearestDeviceCorner(logical);
        QVERIFY(qFuzzyCompare(corner.x() + 1, device.x() / ratio + 1));
        QVERIFY(qFuzzyCompare(corner.y() + 1, device.y() / ratio + 1));
        QCOMPARE(zorDeviceFromExactLogical(QRectF(corner, QSizeF(1 / ratio, 1 / ratio))), QRect(device, QSize(1, 1)));
    }

    // The desk is the monitors' device pixels: the offscreen screen's
    // 800x600 logical points times the ratio, from its device corner.
    void deskDevicePixels()
    {
        const qreal ratio = qApp->devicePixelRatio();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(zorDeskDeviceRect(), QRect(screen.topLeft(), QSize(qRound(screen.width() * ratio),
                                                                    qRound(screen.height() * ratio))));
        QCOMPARE(zorDeskDeviceRect(), zorDeviceFromLogical(screen));
    }
};

QTEST_MAIN(TestZorScreenPixels)
#include "test_zorscreenpixels.moc"
