#include "trigergraphicscene.h"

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
};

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

QTEST_MAIN(TestTrigerGraphicScene)
#include "test_trigergraphicscene.moc"
