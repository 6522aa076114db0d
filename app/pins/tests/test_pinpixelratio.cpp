// A pin crossing between screens of different interface scales, and the
// pause in drawing while its window moves. The offscreen platform has one
// 800 by 600 screen, so the scale comes from a source the test sets: the
// left half (x < 400) is at ratio 1, the right half at ratio 2, and its
// bottom right corner (y >= 450) at ratio 2.005.
#include "pingraphicview.h"
#include "pintesthome.h"
#include "pintestinput.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "scaleopacityindicateitem.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

double desktopRatio(const QPoint &point)
{
    if (point.x() < 400)
        return 1.0;
    return point.y() < 450 ? 2.0 : 2.005;
}

const QPoint kCentre(PinWindowTransfer::kNoAnchor, PinWindowTransfer::kNoAnchor);

// The source pixel the view shows at a desktop point.
QPointF sourceUnder(PinWindowPixmap *pin, const QPoint &global)
{
    QWidget *viewport = pin->view()->viewport();
    return pin->view()->mapToScene(viewport->mapFromGlobal(global));
}

// The view shows all of the content, where the content is.
bool laidOutAroundContent(PinWindowPixmap *pin)
{
    const QRect content = pin->getContentRect();
    const QSize gap = pin->view()->size() - content.size();
    return qAbs(gap.width()) <= 1 && qAbs(gap.height()) <= 1
        && pin->view()->mapToGlobal(QPoint(0, 0)) == content.topLeft();
}

bool moveCursor(const QPoint &to)
{
    QCursor::setPos(to);
    QCoreApplication::processEvents();
    return QCursor::pos() == to;
}

// Counts the paints of one widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

class TestPinPixelRatio : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void zoomedAboutCursor_data();
    void zoomedAboutCursor();
    void adaptsToTheNewScreen_data();
    void adaptsToTheNewScreen();
    void dragAcrossTheBorder();
    void windowManagerMoveAcross();
    void joinedDragLeavesTheScale();
    void screenChangeRescalesAndRedraws();
    void markingAdaptsFirst();
    void moveDefersDrawing();
    void renders_data();
    void renders();

private:
    PinWindowPixmap *makePin(const QRect &content, bool transparent = false);
};

void TestPinPixelRatio::init()
{
    const ZorSettingsRecord defaults;
    gSet = defaults;
    gSet.pinPosition = 0;
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinConfirmationFlags = 0;
    gSet.pinImageTransparentLayer = 2;
    PinWindowRoute::registerInstance(new PinWindowManager);
    PinWindowTransfer::setPixelRatioSourceForTests(desktopRatio);
}

void TestPinPixelRatio::cleanup()
{
    PinWindowTransfer::setPixelRatioSourceForTests({});
    clearPinTestStore();
}

PinWindowPixmap *TestPinPixelRatio::makePin(const QRect &content, bool transparent)
{
    QPixmap pixmap = picture(content.width(), content.height());
    if (transparent) {
        QImage image(content.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        pixmap = QPixmap::fromImage(image);
    }
    const QPoint at = content.topLeft();
    auto *pin = PinWindowPixmap::fromQPixmap(pixmap, &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    pin->show();
    return pin;
}

void TestPinPixelRatio::zoomedAboutCursor_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRectF>("scene");
    QTest::addColumn<QRectF>("content");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRectF>("expected");
    const QRectF scene(0, 0, 200, 100);
    // The source point (50, 20) under the cursor lands 83.3 to the right of
    // the new left edge, rounded to 83.
    QTest::newRow("grows") << QTransform() << scene << QRectF(100, 100, 200, 100) << QPoint(150, 120) << 1 / 0.6
                           << QRectF(67, 87, 200 / 0.6, 100 / 0.6);
    QTest::newRow("shrinks") << QTransform() << scene << QRectF(100, 100, 200, 100) << QPoint(150, 120) << 0.6
                             << QRectF(120, 108, 120, 60);
    // A quarter turn: the source's left edge is the content's top edge.
    QTest::newRow("quarter turn") << QTransform(0, 1, -1, 0, 100, 0) << scene << QRectF(100, 100, 100, 200)
                                  << QPoint(130, 150) << 2.0 << QRectF(70, 50, 200, 400);
    // A thumbnail shows the region (40, 20, 60, 60) at zoom 2.
    QTest::newRow("thumbnail") << QTransform::fromScale(2, 2) << QRectF(40, 20, 60, 60) << QRectF(300, 300, 120, 120)
                               << QPoint(330, 300) << 1.5 << QRectF(285, 300, 180, 180);
}

void TestPinPixelRatio::zoomedAboutCursor()
{
    QFETCH(QTransform, transform);
    QFETCH(QRectF, scene);
    QFETCH(QRectF, content);
    QFETCH(QPoint, cursor);
    QFETCH(double, factor);
    QFETCH(QRectF, expected);
    const QRectF result = PinWindowTransfer::zoomedAboutCursor(content, transform, scene, cursor, factor);
    QCOMPARE(result.topLeft(), expected.topLeft());
    QVERIFY(qAbs(result.width() - expected.width()) < 1e-9);
    QVERIFY(qAbs(result.height() - expected.height()) < 1e-9);
}

void TestPinPixelRatio::adaptsToTheNewScreen_data()
{
    QTest::addColumn<QRect>("content");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<double>("recorded");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<double>("newRatio");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("ratioAfter");
    QTest::newRow("onto ratio 2: zoom / 0.6") << QRect(380, 250, 200, 100) << false << 1.0 << QPoint(400, 300) << 2.0
                                              << 1 / 0.6 << 2.0;
    QTest::newRow("back onto ratio 1: zoom x 0.6")
        << QRect(100, 250, 200, 100) << false << 2.0 << QPoint(150, 300) << 1.0 << 0.6 << 1.0;
    QTest::newRow("thumbnail onto ratio 2") << QRect(380, 250, 200, 100) << true << 1.0 << QPoint(460, 300) << 2.0
                                            << 1 / 0.6 << 2.0;
    QTest::newRow("cursor outside: nothing") << QRect(380, 250, 200, 100) << false << 1.0 << QPoint(370, 300) << 2.0
                                             << 1.0 << 1.0;
    // Zoomed about its right edge the pin would reach back onto ratio 1.
    QTest::newRow("would fall back: nothing") << QRect(300, 250, 200, 100) << false << 1.0 << QPoint(495, 300) << 2.0
                                              << 1.0 << 1.0;
    QTest::newRow("0.005 apart: ratio only") << QRect(600, 480, 100, 80) << false << 2.0 << QPoint(650, 520) << 2.005
                                             << 1.0 << 2.005;
}

void TestPinPixelRatio::adaptsToTheNewScreen()
{
    QFETCH(QRect, content);
    QFETCH(bool, thumbnail);
    QFETCH(double, recorded);
    QFETCH(QPoint, cursor);
    QFETCH(double, newRatio);
    QFETCH(double, factor);
    QFETCH(double, ratioAfter);
    PinWindowPixmap *pin = makePin(content);
    if (thumbnail)
        pin->setDisplayMode(1, kCentre);
    pin->setPixelRatioAfterMultiSelectMove(recorded);
    if (!moveCursor(cursor))
        QSKIP("the platform does not move the cursor");
    const double zoom = pin->scaleValue();
    const QPointF under = sourceUnder(pin, cursor);

    pin->onPixelRatioChanged(newRatio);

    QVERIFY2(qAbs(pin->scaleValue() - zoom * factor) < 1e-9, qPrintable(QString::number(pin->scaleValue())));
    QCOMPARE(pin->pixelRatio(), ratioAfter);
    QCOMPARE(pin->indicator()->pixelRatio(), ratioAfter);
    QCOMPARE(pin->isDisplayRoiMode(), thumbnail);
    // The content point under the cursor stays there, to the pixel.
    const QPointF now = sourceUnder(pin, cursor);
    QVERIFY2(QLineF(now, under).length() <= 1.0, qPrintable(QStringLiteral("(%1, %2) was (%3, %4)")
                                                                .arg(now.x()).arg(now.y()).arg(under.x()).arg(under.y())));
    QVERIFY(laidOutAroundContent(pin));
}

void TestPinPixelRatio::dragAcrossTheBorder()
{
    PinWindowPixmap *pin = makePin(QRect(150, 250, 200, 100));
    QCOMPARE(pin->pixelRatio(), 1.0);
    const QPoint press(200, 300);
    const QPointF grabbed = sourceUnder(pin, press);
    // The content's middle crosses x = 400 when the pointer is at 430.
    const QPoint across(430, 300);
    if (!moveCursor(across))
        QSKIP("the platform does not move the cursor");
    sendMouse(pin, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseMove, across, Qt::NoButton, Qt::LeftButton);
    QVERIFY(qAbs(pin->scaleValue() - 1 / 0.6) < 1e-9);
    QCOMPARE(pin->pixelRatio(), 2.0);
    QVERIFY(QLineF(sourceUnder(pin, across), grabbed).length() <= 1.0);
    QVERIFY(laidOutAroundContent(pin));

    // The drag goes on from there at the new zoom: 10 more pixels move the
    // pin by 10.
    const QRect before = pin->getContentRect();
    const QPoint further = across + QPoint(10, 0);
    moveCursor(further);
    sendMouse(pin, QEvent::MouseMove, further, Qt::NoButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseButtonRelease, further, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(pin->getContentRect(), before.translated(10, 0));
    QVERIFY(qAbs(pin->scaleValue() - 1 / 0.6) < 1e-9);
    QVERIFY(QLineF(sourceUnder(pin, further), grabbed).length() <= 1.0);

    // And back: the zoom returns to 1.
    const QPoint back(150, 300);
    moveCursor(back);
    sendMouse(pin, QEvent::MouseButtonPress, further, Qt::LeftButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseMove, back, Qt::NoButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseButtonRelease, back, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(pin->pixelRatio(), 1.0);
    QVERIFY(qAbs(pin->scaleValue() - 1.0) < 1e-9);
    QVERIFY(QLineF(sourceUnder(pin, back), grabbed).length() <= 1.0);
}

void TestPinPixelRatio::windowManagerMoveAcross()
{
    // The window manager's Alt+drag moves the window itself: the pin takes
    // the new place first and adapts to the screen there at once.
    PinWindowPixmap *pin = makePin(QRect(150, 250, 200, 100));
    const QPointF grabbed = sourceUnder(pin, QPoint(200, 300));
    const QPoint across(430, 300);
    if (!moveCursor(across))
        QSKIP("the platform does not move the cursor");
    pin->move(pin->pos() + QPoint(230, 0));
    QCOMPARE(pin->pixelRatio(), 2.0);
    QVERIFY(qAbs(pin->scaleValue() - 1 / 0.6) < 1e-9);
    QVERIFY(QLineF(sourceUnder(pin, across), grabbed).length() <= 1.0);
    QVERIFY(laidOutAroundContent(pin));
}

void TestPinPixelRatio::joinedDragLeavesTheScale()
{
    // Pins dragged together are rescaled by the selection when it is let go,
    // not while they move.
    PinWindowPixmap *a = makePin(QRect(100, 100, 100, 60));
    PinWindowPixmap *b = makePin(QRect(100, 300, 100, 60));
    PinMutilSelect &selection = PinWindowManager::manager()->mutilSelect();
    selection.togglePinWindow(a);
    selection.togglePinWindow(b);
    const QPoint to(450, 130);
    if (!moveCursor(to))
        QSKIP("the platform does not move the cursor");
    sendMouse(a, QEvent::MouseButtonPress, QPoint(150, 130), Qt::LeftButton, Qt::LeftButton);
    sendMouse(a, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    QVERIFY(selection.isDragging());
    QCOMPARE(a->scaleValue(), 1.0);
    QCOMPARE(a->pixelRatio(), 1.0);
    sendMouse(a, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(qAbs(a->scaleValue() - 1 / 0.6) < 1e-9);
    QVERIFY(qAbs(b->scaleValue() - 1 / 0.6) < 1e-9);
    QCOMPARE(a->pixelRatio(), 2.0);
}

void TestPinPixelRatio::screenChangeRescalesAndRedraws()
{
    // A transparent pin on the ratio 2 side, recorded at ratio 1 (its
    // screen changed scale): the zoom, the read-out and the checkerboard
    // follow the screen.
    PinWindowPixmap *pin = makePin(QRect(500, 100, 120, 60), true);
    const auto checkerboardSide = [pin] {
        for (QGraphicsItem *item : pin->view()->scene()->items()) {
            if (auto *picture = dynamic_cast<PinGraphicsPixmapItem *>(item))
                return picture->brush().texture().width();
        }
        return -1;
    };
    QCOMPARE(pin->pixelRatio(), 2.0);
    QCOMPARE(checkerboardSide(), 48);
    pin->setPixelRatioAfterMultiSelectMove(1.0);
    QCOMPARE(pin->indicator()->pixelRatio(), 1.0);
    QCOMPARE(checkerboardSide(), 24);
    pin->adjustPixelRatioToCurrentScreen();
    QVERIFY(qAbs(pin->scaleValue() - 1 / 0.6) < 1e-9);
    QCOMPARE(pin->pixelRatio(), 2.0);
    QCOMPARE(pin->indicator()->pixelRatio(), 2.0);
    QCOMPARE(checkerboardSide(), 48);
    // 0.005 apart is the same scale.
    pin->setPixelRatioAfterMultiSelectMove(2.005);
    const double zoom = pin->scaleValue();
    pin->adjustPixelRatioToCurrentScreen();
    QCOMPARE(pin->pixelRatio(), 2.005);
    QCOMPARE(pin->scaleValue(), zoom);
}

void TestPinPixelRatio::markingAdaptsFirst()
{
    PinWindowPixmap *pin = makePin(QRect(380, 250, 200, 100));
    pin->setPixelRatioAfterMultiSelectMove(1.0);
    if (!moveCursor(QPoint(420, 300)))
        QSKIP("the platform does not move the cursor");
    pin->setMarkEnable(true);
    QVERIFY(pin->isMarkEnable());
    QCOMPARE(pin->pixelRatio(), 2.0);
    QVERIFY(qAbs(pin->scaleValue() - 1 / 0.6) < 1e-9);
    pin->setMarkEnable(false);
}

void TestPinPixelRatio::moveDefersDrawing()
{
    PinWindowPixmap *pin = makePin(QRect(100, 100, 200, 100));
    QWidget *viewport = pin->view()->viewport();
    ZOR_TRY_VERIFY(viewport->isVisible());
    // Placing the new window was a move too.
    ZOR_TRY_VERIFY(!pin->isMovingOrResizing());
    auto *paints = new PaintCounter(viewport);
    QSignalSpy entered(pin, &PinWindowTransfer::sigEnterMoveOrResize);
    QSignalSpy left(pin, &PinWindowTransfer::sigLeaveMoveOrResize);

    pin->move(pin->pos() + QPoint(5, 0));
    pin->move(pin->pos() + QPoint(5, 0));
    QElapsedTimer sinceLastMove;
    sinceLastMove.start();
    QVERIFY(pin->isMovingOrResizing());
    QCOMPARE(pin->view()->viewportUpdateMode(), QGraphicsView::NoViewportUpdate);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 0);
    // The content followed the window.
    QCOMPARE(pin->getContentRect().topLeft(), QPoint(110, 100));

    // A change inside the scene is not drawn while the window moves...
    QCoreApplication::processEvents();
    const int before = paints->count;
    pin->indicator()->setScaleVal(1.5);
    QCoreApplication::processEvents();
    if (left.count() == 0)
        QCOMPARE(paints->count, before);

    // ...but once the window rests.
    ZOR_TRY_COMPARE(left.count(), 1);
    QVERIFY2(sinceLastMove.elapsed() >= 180, qPrintable(QString::number(sinceLastMove.elapsed())));
    QVERIFY(!pin->isMovingOrResizing());
    QCOMPARE(pin->view()->viewportUpdateMode(), QGraphicsView::MinimalViewportUpdate);
    ZOR_TRY_VERIFY(paints->count > before);
    QCOMPARE(entered.count(), 1);

    // Each move starts the wait again (when the machine kept the 120 ms:
    // real time, not scaled, inside the pin's own wait).
    pin->move(pin->pos() + QPoint(5, 0));
    QCOMPARE(entered.count(), 2);
    QTest::qWait(120);
    if (left.count() == 1) {
        pin->move(pin->pos() + QPoint(5, 0));
        sinceLastMove.restart();
        ZOR_TRY_COMPARE(left.count(), 2);
        QVERIFY2(sinceLastMove.elapsed() >= 180, qPrintable(QString::number(sinceLastMove.elapsed())));
        QCOMPARE(entered.count(), 2);
    }
}

void TestPinPixelRatio::renders_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

void TestPinPixelRatio::renders()
{
    // A picture with a transparent right half, before and after it is
    // dragged onto the ratio 2 side. Both are what the screens show: the
    // pin draws the larger scale itself, at one device pixel a pixel.
    QFETCH(int, theme);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    ZorStyleTheme::instance()->realLoadMainQss();
    const QRect content(150, 250, 160, 80);
    QImage image(content.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.drawPixmap(0, 0, picture(80, 80));
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 160, 80), Qt::AlignCenter, QStringLiteral("Zorbel"));
    }
    const QPoint at = content.topLeft();
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(image), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    pin->show();
    const QImage before = renderPinAt(pin, 1.0);
    const QPoint across(400, 290);
    if (!moveCursor(across))
        QSKIP("the platform does not move the cursor");
    sendMouse(pin, QEvent::MouseButtonPress, QPoint(180, 290), Qt::LeftButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseMove, across, Qt::NoButton, Qt::LeftButton);
    sendMouse(pin, QEvent::MouseButtonRelease, across, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(pin->pixelRatio(), 2.0);
    const QImage after = renderPinAt(pin, 1.0);
    // The frame around the content keeps its width.
    QCOMPARE(after.width() - before.width(), qRound(160 / 0.6) - 160);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString name = QStringLiteral("pin-interaction-pixelratio-%1-%2.png").arg(theme == ZorStyleTheme::Light ? "light" : "dark");
    QVERIFY(before.save(QDir(folder).filePath(name.arg("before"))));
    QVERIFY(after.save(QDir(folder).filePath(name.arg("after"))));
}

PIN_TEST_MAIN(TestPinPixelRatio)
#include "test_pinpixelratio.moc"
