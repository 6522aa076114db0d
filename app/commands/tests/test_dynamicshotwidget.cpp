// The movable capture frame: hit codes, flipping, dragging, clamping to the
// desktop, path variables and painting.

#include "dynamicshotwidget.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QtTest>

namespace {

class CountingFrame : public DynamicShotWidget
{
public:
    using DynamicShotWidget::DynamicShotWidget;
    int changes = 0;

protected:
    void onShotRectChanged() override { ++changes; }
};

void send(QWidget *widget, QEvent::Type type, QPoint global, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(global - widget->geometry().topLeft()), QPointF(global), button, buttons,
                      modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

// Hovers at `from`, presses, moves to `to` and releases (desktop coordinates).
void drag(QWidget *widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    send(widget, QEvent::MouseMove, from, Qt::NoButton, modifiers);
    send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    send(widget, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
    send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
}

} // namespace

class TestDynamicShotWidget : public QObject
{
    Q_OBJECT
private slots:
    void geometryFollowsTheRect();
    void hitCodes_data();
    void hitCodes();
    void flipping_data();
    void flipping();
    void resizeDrag_data();
    void resizeDrag();
    void moveStaysOnTheDesktop();
    void sameRectIsNoChange();
    void pathVariables();
    void renders();
    void shapedToTheRingWhileTheInsideIsClear_data();
    void shapedToTheRingWhileTheInsideIsClear();
    void drawnItemsJoinTheRing();
};

void TestDynamicShotWidget::geometryFollowsTheRect()
{
    CountingFrame frame(QRect(100, 100, 200, 100));
    QCOMPARE(frame.geometry(), QRect(96, 96, 208, 108));
    QCOMPARE(frame.changes, 0);
    QWidget content;
    frame.setMainWidget(&content);
    QCOMPARE(content.geometry(), QRect(4, 4, 200, 100));
}

void TestDynamicShotWidget::hitCodes_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("cursor");
    QTest::newRow("inside") << QPoint(50, 50) << 0 << int(Qt::ArrowCursor);
    QTest::newRow("top-left") << QPoint(1, 1) << 17 << int(Qt::SizeFDiagCursor);
    QTest::newRow("left") << QPoint(1, 50) << 18 << int(Qt::SizeHorCursor);
    QTest::newRow("bottom-left") << QPoint(1, 106) << 19 << int(Qt::SizeBDiagCursor);
    QTest::newRow("top") << QPoint(50, 0) << 33 << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << QPoint(50, 105) << 35 << int(Qt::SizeVerCursor);
    QTest::newRow("top-right") << QPoint(206, 2) << 49 << int(Qt::SizeBDiagCursor);
    QTest::newRow("right") << QPoint(205, 50) << 50 << int(Qt::SizeHorCursor);
    QTest::newRow("bottom-right") << QPoint(207, 107) << 51 << int(Qt::SizeFDiagCursor);
}

void TestDynamicShotWidget::hitCodes()
{
    QFETCH(QPoint, pos);
    QFETCH(int, code);
    QFETCH(int, cursor);
    DynamicShotWidget frame(QRect(100, 100, 200, 100));
    QCOMPARE(frame.calcBroadFlag(pos), code);
    send(&frame, QEvent::MouseMove, frame.geometry().topLeft() + pos, Qt::NoButton);
    QCOMPARE(frame.getHitCode(), code);
    QCOMPARE(int(frame.cursor().shape()), cursor);
    send(&frame, QEvent::MouseMove, frame.geometry().topLeft() + pos, Qt::NoButton, Qt::ControlModifier);
    QCOMPARE(frame.getHitCode(), int(DynamicShotWidget::kHitMove));
}

void TestDynamicShotWidget::flipping_data()
{
    QTest::addColumn<QPoint>("grab");
    QTest::addColumn<QRect>("before");
    QTest::addColumn<QRect>("after");
    QTest::addColumn<int>("code");
    // QRect(QPoint, QPoint) keeps inverted corners as given.
    QTest::newRow("right edge past left") << QPoint(205, 50) << QRect(QPoint(100, 0), QPoint(60, 50))
                                          << QRect(QPoint(61, 0), QPoint(99, 50)) << 18;
    QTest::newRow("left edge past right") << QPoint(1, 50) << QRect(QPoint(100, 0), QPoint(60, 50))
                                          << QRect(QPoint(60, 0), QPoint(98, 50)) << 50;
    QTest::newRow("bottom past top") << QPoint(50, 105) << QRect(QPoint(0, 100), QPoint(50, 60))
                                     << QRect(QPoint(0, 61), QPoint(50, 99)) << 33;
    QTest::newRow("top past bottom") << QPoint(50, 0) << QRect(QPoint(0, 100), QPoint(50, 60))
                                     << QRect(QPoint(0, 60), QPoint(50, 98)) << 35;
}

void TestDynamicShotWidget::flipping()
{
    QFETCH(QPoint, grab);
    QFETCH(QRect, before);
    QFETCH(QRect, after);
    QFETCH(int, code);
    DynamicShotWidget frame(QRect(100, 100, 200, 100));
    send(&frame, QEvent::MouseMove, frame.geometry().topLeft() + grab, Qt::NoButton);
    frame.adjustNegRect(before);
    QCOMPARE(before, after);
    QCOMPARE(frame.getHitCode(), code);
}

void TestDynamicShotWidget::resizeDrag_data()
{
    QTest::addColumn<QPoint>("grab");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("shotRect");
    QTest::newRow("right edge wider") << QPoint(205, 50) << QPoint(30, 0) << QRect(100, 100, 230, 100);
    QTest::newRow("top-left corner") << QPoint(1, 1) << QPoint(-10, -20) << QRect(90, 80, 210, 120);
    QTest::newRow("too small is dropped") << QPoint(205, 50) << QPoint(-190, 0) << QRect(100, 100, 200, 100);
    QTest::newRow("right edge past left flips") << QPoint(205, 50) << QPoint(-240, 0) << QRect(68, 100, 24, 100);
    QTest::newRow("inside does nothing") << QPoint(50, 50) << QPoint(30, 30) << QRect(100, 100, 200, 100);
}

void TestDynamicShotWidget::resizeDrag()
{
    QFETCH(QPoint, grab);
    QFETCH(QPoint, delta);
    QFETCH(QRect, shotRect);
    CountingFrame frame(QRect(100, 100, 200, 100));
    const QPoint from = frame.geometry().topLeft() + grab;
    drag(&frame, from, from + delta);
    QCOMPARE(frame.getShotRect(), shotRect);
    QCOMPARE(frame.changes, shotRect == QRect(100, 100, 200, 100) ? 0 : 1);
    QVERIFY(frame.getShotRect().width() >= 16);
}

void TestDynamicShotWidget::moveStaysOnTheDesktop()
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    CountingFrame frame(QRect(100, 100, 200, 100));
    frame.move(QPoint(-500, -500));
    QCOMPARE(frame.getShotRect().topLeft(), desktop.topLeft());
    QCOMPARE(frame.changes, 1);
    frame.move(QPoint(desktop.right() + 500, desktop.bottom() + 500));
    QCOMPARE(frame.getShotRect().right(), desktop.right() - 1);
    QCOMPARE(frame.getShotRect().bottom(), desktop.bottom() - 1);
    QCOMPARE(frame.getShotRect().size(), QSize(200, 100));

    // Control-drag moves the whole frame and outlines it meanwhile.
    CountingFrame dragged(QRect(100, 100, 200, 100));
    const QPoint from = dragged.geometry().topLeft() + QPoint(1, 50);
    send(&dragged, QEvent::MouseMove, from, Qt::NoButton, Qt::ControlModifier);
    send(&dragged, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
    send(&dragged, QEvent::MouseMove, from + QPoint(25, 15), Qt::LeftButton, Qt::ControlModifier);
    QVERIFY(dragged.isMoving());
    send(&dragged, QEvent::MouseButtonRelease, from + QPoint(25, 15), Qt::NoButton);
    QVERIFY(!dragged.isMoving());
    QCOMPARE(dragged.getShotRect(), QRect(125, 115, 200, 100));
}

void TestDynamicShotWidget::sameRectIsNoChange()
{
    CountingFrame frame(QRect(10, 10, 50, 50));
    frame.setShotRect(QRect(10, 10, 50, 50));
    QCOMPARE(frame.changes, 0);
    frame.setShotRect(QRect(10, 10, 51, 50));
    QCOMPARE(frame.changes, 1);
}

void TestDynamicShotWidget::pathVariables()
{
    DynamicShotWidget frame(QRect(0, 0, 320, 240));
    frame.pathVars.insert("title", "Docs");
    bool found = false;
    QCOMPARE(frame.getPathVar("width", &found), QStringLiteral("320"));
    QVERIFY(found);
    QCOMPARE(frame.getPathVar("height"), QStringLiteral("240"));
    QCOMPARE(frame.getPathVar("title", &found), QStringLiteral("Docs"));
    QCOMPARE(frame.getPathVar("missing", &found), QString());
    QVERIFY(!found);
}

void TestDynamicShotWidget::renders()
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::currentPath());
    QDir().mkpath(folder);
    DynamicShotWidget frame(QRect(100, 100, 240, 140));
    frame.setTransStatus(DynamicShotWidget::TransAlmostClear);
    frame.show();
    QImage image = frame.grab().toImage();
    QCOMPARE(image.pixelColor(1, 70), QColor(51, 136, 255));
    QCOMPARE(image.pixelColor(120, 70).alpha(), 1);
    QVERIFY(image.save(folder + "/dynamicshotwidget.png"));

    frame.changeBoardColor(QColor(230, 63, 50));
    const QPoint from = frame.geometry().topLeft() + QPoint(1, 50);
    send(&frame, QEvent::MouseMove, from, Qt::NoButton, Qt::ControlModifier);
    send(&frame, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
    send(&frame, QEvent::MouseMove, from + QPoint(5, 5), Qt::LeftButton, Qt::ControlModifier);
    image = frame.grab().toImage();
    QCOMPARE(image.pixelColor(0, 70), QColor(230, 63, 50));
    QVERIFY(image.pixelColor(2, 70).alpha() < 255);
    QVERIFY(image.save(folder + "/dynamicshotwidget_moving.png"));
}

void TestDynamicShotWidget::shapedToTheRingWhileTheInsideIsClear_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("withMainWidget");
    QTest::addColumn<bool>("ring");
    QTest::addColumn<QString>("input"); // "ring", "all" or "none"
    QTest::newRow("mouse through the inside") << int(DynamicShotWidget::TransParent) << false << true << "ring";
    QTest::newRow("ignoring the mouse") << int(DynamicShotWidget::TransIgnoreMouse) << false << true << "none";
    QTest::newRow("inside painted") << int(DynamicShotWidget::TransAlmostClear) << false << false << "all";
    QTest::newRow("content inside") << int(DynamicShotWidget::TransParent) << true << false << "ring";
}

// Nothing of the frame may lie over the rectangle while it draws nothing
// there: without a compositor the inside would show black in every grab.
void TestDynamicShotWidget::shapedToTheRingWhileTheInsideIsClear()
{
    QFETCH(int, status);
    QFETCH(bool, withMainWidget);
    QFETCH(bool, ring);
    QFETCH(QString, input);
    DynamicShotWidget frame(QRect(100, 100, 200, 120));
    QWidget content;
    if (withMainWidget)
        frame.setMainWidget(&content);
    frame.setTransStatus(DynamicShotWidget::TransStatus(status));
    const int b = frame.getBorderWidth();
    const QRegion expected = QRegion(0, 0, 200 + 2 * b, 120 + 2 * b).subtracted(QRegion(b, b, 200, 120));
    QCOMPARE(frame.shapeRegion(), ring ? expected : QRegion());
    QCOMPARE(frame.mask(), ring ? expected : QRegion());
    const QRegion whole(0, 0, 200 + 2 * b, 120 + 2 * b);
    QCOMPARE(frame.inputRegion(), input == "ring" ? expected : input == "all" ? whole : QRegion());

    // The ring follows the rectangle.
    frame.setShotRect(QRect(50, 60, 300, 90));
    const QRegion moved = QRegion(0, 0, 300 + 2 * b, 90 + 2 * b).subtracted(QRegion(b, b, 300, 90));
    QCOMPARE(frame.mask(), ring ? moved : QRegion());
    if (withMainWidget)
        frame.setMainWidget(nullptr);
}

// A main widget that tells what it draws shows only that inside the ring;
// the mouse still passes through the inside, drawn or not, until the inside
// takes it.
void TestDynamicShotWidget::drawnItemsJoinTheRing()
{
    DynamicShotWidget frame(QRect(100, 100, 200, 120));
    QWidget content;
    frame.setMainWidget(&content);
    const int b = frame.getBorderWidth();
    const QRegion ring = QRegion(0, 0, 200 + 2 * b, 120 + 2 * b).subtracted(QRegion(b, b, 200, 120));
    const QRect item(b + 20, b + 30, 40, 10);
    frame.setDrawnRegion(QRegion(item) + QRegion(-50, -50, 10, 10)); // the part outside counts for nothing
    QCOMPARE(frame.shapeRegion(), ring + QRegion(item));
    QCOMPARE(frame.mask(), ring + QRegion(item));
    QCOMPARE(frame.inputRegion(), ring);
    frame.setTransStatus(DynamicShotWidget::TransAlmostClear);
    QCOMPARE(frame.shapeRegion(), QRegion());
    QCOMPARE(frame.inputRegion(), QRegion(0, 0, 200 + 2 * b, 120 + 2 * b));
    frame.setTransStatus(DynamicShotWidget::TransIgnoreMouse);
    QCOMPARE(frame.shapeRegion(), ring + QRegion(item));
    QCOMPARE(frame.inputRegion(), QRegion());
    frame.setMainWidget(nullptr);
}

QTEST_MAIN(TestDynamicShotWidget)
#include "test_dynamicshotwidget.moc"
