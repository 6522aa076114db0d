// Widget points to and from global logical ones, offscreen: through a
// top-level window's geometry and a child's offset, and for a widget shown
// in a graphics view through the view and its scroll.
#include "zorscreenpixels.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>
#include <QWidget>
#include <QtTest>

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
};

QTEST_MAIN(TestZorScreenPixels)
#include "test_zorscreenpixels.moc"
