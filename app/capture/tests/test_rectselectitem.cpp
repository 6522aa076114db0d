// The capture selection: statuses, rectangle input and its drawing over the
// frozen desktop.
#include "capturetestpixels.h"
#include "screenshotbglayer.h"
#include "screenshotview.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "zorkeymouseutils_p.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zorprivatexvfb.h"
#include "zortestscreens.h"

#include <QCursor>
#include <QDir>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using CaptureTestPixels::dimmed;
using CaptureTestPixels::near;

namespace {

// A capture scene over the standard two screens with a reset selection item.
struct Capture {
    Capture()
        : scene(false, nullptr)
    {
        scene.setSceneRect(0, 0, 500, 200);
        item = new TrigerGraphicRectSelectItem(nullptr);
        scene.addItem(item);
        item->reset(QPoint(-200, 0));
    }

    // A custom rectangle as if the user had drawn it.
    void select(const QRectF &rect)
    {
        item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
        item->setRect(rect);
    }

    void wheel(int delta, const QPointF &at = QPointF(100, 100))
    {
        zorResetWheelLimit();
        QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
        event.setDelta(delta);
        event.setScenePos(at);
        scene.sendEvent(item, &event);
    }

    void hover(const QPointF &at)
    {
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setScenePos(at);
        scene.sendEvent(item, &event);
    }

    TrigerGraphicScene scene;
    TrigerGraphicRectSelectItem *item = nullptr;
};

} // namespace

class TestRectSelectItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void resetProposesNothing();
    void setRectWithSameRectIsSilent();
    void presetWithEmptyRectEmitsNoPresetChange();
    void editModeLeavesInsideToAnnotations();
    void signalReceiverDestroyingItemStopsReset();
    void newerResetSupersedesOlder();
    void selectScreenThenWholeDesktop();
    void pressNearEdgeMovesCursorOntoIt();

    void input_data();
    void input();
    void wheel_data();
    void wheel();
    void cornerRadius_data();
    void cornerRadius();

    void rightClicksInCaptureView();
    void renderAcrossScreens_data();
    void renderAcrossScreens();

private:
    std::unique_ptr<QTemporaryDir> mStore;
};

void TestRectSelectItem::initTestCase()
{
    mStore = std::make_unique<QTemporaryDir>();
    LocalStorage.init(QDir(mStore->path()).filePath(QStringLiteral("LocalStorage.data")));
    ZorTestScreens::installStandard();
}

void TestRectSelectItem::init()
{
    gSet = ZorSettingsRecord();
    // These cases are about the user's own selections: nothing is detected.
    gSet.screenshotUIDetection = TrigerGraphicRectSelectItem::NoDetection;
    LocalStorage.remove(QStringLiteral("Screenshot.SelectMode"));
}

void TestRectSelectItem::cleanupTestCase() { ZorTestScreens::uninstall(); }

void TestRectSelectItem::resetProposesNothing()
{
    Capture c;
    QCOMPARE(c.item->status(), TrigerGraphicRectSelectItem::StatusPreset);
    QCOMPARE(c.item->boundingRect(), QRectF(0, 0, 500, 200));
    QVERIFY(c.item->curRect().isEmpty());
    QCOMPARE(c.item->selectMode(), ZorMultiScreenShot::SelectRect);
    QCOMPARE(c.item->screenOrigin(), QPoint(-200, 0));

    // A stored name that is no mode selects rectangles.
    LocalStorage.set(QStringLiteral("Screenshot.SelectMode"), QStringLiteral("nonsense"));
    QSignalSpy modeChanged(c.item, &TrigerGraphicRectSelectItem::sigSelectModeChanged);
    QCOMPARE(c.item->reset(QPoint(-200, 0)), int(TrigerGraphicRectSelectItem::OperationDone));
    QCOMPARE(c.item->selectMode(), ZorMultiScreenShot::SelectRect);
    QCOMPARE(modeChanged.count(), 1);
}

void TestRectSelectItem::setRectWithSameRectIsSilent()
{
    Capture c;
    c.select(QRectF(10, 10, 50, 40));
    QSignalSpy changed(c.item, &TrigerGraphicRectSelectItem::sigSectionChange);
    c.item->setRect(QRectF(10, 10, 50, 40));
    QCOMPARE(changed.count(), 0);
    c.item->setRect(QRectF(11, 10, 50, 40));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(c.item->rectSelection().rect(), QRectF(11, 10, 50, 40));
}

void TestRectSelectItem::presetWithEmptyRectEmitsNoPresetChange()
{
    Capture c;
    QSignalSpy preset(c.item, &TrigerGraphicRectSelectItem::sigSectionPresetChange);
    c.item->setRect(QRectF(10, 10, 0, 30));
    QCOMPARE(c.item->curRect(), QRectF(10, 10, 0, 30));
    QCOMPARE(preset.count(), 0);
    c.item->setRect(QRectF(10, 10, 20, 30));
    QCOMPARE(preset.count(), 1);
}

void TestRectSelectItem::editModeLeavesInsideToAnnotations()
{
    Capture c;
    c.select(QRectF(100, 50, 200, 100));
    QVERIFY(c.item->contains(QPointF(200, 100)));
    c.item->setEditMode(true);
    QVERIFY(!c.item->contains(QPointF(200, 100))); // inside: the annotations'
    QVERIFY(c.item->contains(QPointF(100, 100)));  // an edge stays adjustable
    QVERIFY(c.item->contains(QPointF(20, 20)));
    // A press inside neither moves the selection nor is taken.
    QVERIFY(!c.item->leftMousePressEvent(QPointF(200, 100), nullptr));
    c.item->setEditMode(false);
    QVERIFY(c.item->contains(QPointF(200, 100)));
}

void TestRectSelectItem::signalReceiverDestroyingItemStopsReset()
{
    Capture c;
    TrigerGraphicRectSelectItem *item = c.item;
    connect(item, &TrigerGraphicRectSelectItem::sigSectionReset, item, [item] { delete item; });
    c.select(QRectF(10, 10, 20, 20));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[TrigerGraphicRectSelectItem::(setStatus|reset)\\] ")));
    QTest::ignoreMessage(QtWarningMsg,
                         "[TrigerGraphicRectSelectItem::reset] Item was destroyed while setting preset status");
    QCOMPARE(item->reset(QPoint(0, 0)), int(TrigerGraphicRectSelectItem::OperationItemDestroyed));
    QVERIFY(c.scene.items().isEmpty());
}

void TestRectSelectItem::newerResetSupersedesOlder()
{
    Capture c;
    TrigerGraphicRectSelectItem *item = c.item;
    int inner = -1;
    QMetaObject::Connection once;
    once = connect(item, &TrigerGraphicRectSelectItem::sigSelectModeChanged, item, [&] {
        disconnect(once);
        inner = item->reset(QPoint(-200, 0));
    });
    QTest::ignoreMessage(QtWarningMsg,
                         "[TrigerGraphicRectSelectItem::reset] Operation changed while announcing select mode");
    QCOMPARE(item->reset(QPoint(-200, 0)), int(TrigerGraphicRectSelectItem::OperationSuperseded));
    QCOMPARE(inner, int(TrigerGraphicRectSelectItem::OperationDone));
    QCOMPARE(item->status(), TrigerGraphicRectSelectItem::StatusPreset);
}

void TestRectSelectItem::selectScreenThenWholeDesktop()
{
    Capture c;
    QCursor::setPos(50, 50);
    if (QCursor::pos() != QPoint(50, 50))
        QSKIP("this platform does not move the cursor");
    c.item->selectScreen(QPoint(-200, 0));
    QCOMPARE(c.item->status(), TrigerGraphicRectSelectItem::StatusCustom);
    QCOMPARE(c.item->curRect(), QRectF(200, 0, 300, 200));
    c.item->selectScreen(QPoint(-200, 0));
    QCOMPARE(c.item->curRect(), QRectF(0, 0, 500, 200));
}

void TestRectSelectItem::pressNearEdgeMovesCursorOntoIt()
{
    Capture c;
    c.select(QRectF(210, 20, 100, 60));
    QCursor::setPos(15, 45);
    QVERIFY(c.item->leftMousePressEvent(QPointF(215, 45), nullptr));
    if (QCursor::pos() == QPoint(15, 45))
        QSKIP("this platform does not move the cursor");
    QCOMPARE(QCursor::pos(), QPoint(10, 45)); // scene x 210 on the right screen at global 0
    QCOMPARE(c.item->rectSelection().activeHandle, int(RectSelection::HandleLeft));
}

// Steps: "p x,y" left press, "m x,y" move, "r x,y" left release, "R x,y" right release.
void TestRectSelectItem::input_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("status");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("changeEnds");
    QTest::addColumn<int>("resets");

    const int preset = TrigerGraphicRectSelectItem::StatusPreset;
    const int custom = TrigerGraphicRectSelectItem::StatusCustom;
    QTest::newRow("click without detection gives 1x1")
        << QStringList{"p 50,40", "r 50,40"} << custom << QRectF(50, 40, 1, 1) << 1 << 0;
    QTest::newRow("horizontal-only drag does not start")
        << QStringList{"p 50,40", "m 90,40", "m 120,40"} << preset << QRectF() << 0 << 0;
    QTest::newRow("vertical-only drag does not start")
        << QStringList{"p 50,40", "m 50,90"} << preset << QRectF() << 0 << 0;
    QTest::newRow("drag under 3 pixels does not start")
        << QStringList{"p 50,40", "m 51,41"} << preset << QRectF() << 0 << 0;
    QTest::newRow("short drag then release spans press and release")
        << QStringList{"p 50,40", "m 51,41", "r 52,41"} << custom << QRectF(50, 40, 3, 2) << 1 << 0;
    // The press pixel and the release pixel are both selected, whichever
    // way the drag goes.
    QTest::newRow("drag takes the press and the release pixel")
        << QStringList{"p 10,10", "m 110,60", "r 110,60"} << custom << QRectF(10, 10, 101, 51) << 1 << 0;
    QTest::newRow("drag up and left")
        << QStringList{"p 110,60", "m 10,10", "r 10,10"} << custom << QRectF(10, 10, 101, 51) << 1 << 0;
    QTest::newRow("drag across both screens")
        << QStringList{"p 150,40", "m 270,120", "r 270,120"} << custom << QRectF(150, 40, 121, 81) << 1 << 0;
    QTest::newRow("drag stops at the desktop edge")
        << QStringList{"p 400,100", "m 900,300", "r 900,300"} << custom << QRectF(400, 100, 100, 100) << 1 << 0;
    QTest::newRow("resize by the right edge")
        << QStringList{"p 10,10", "m 110,60", "r 110,60", "p 110,30", "m 140,35", "r 140,35"} << custom
        << QRectF(10, 10, 131, 51) << 2 << 0;
    QTest::newRow("move by the inside")
        << QStringList{"p 10,10", "m 110,60", "r 110,60", "p 50,30", "m 70,50", "r 70,50"} << custom
        << QRectF(30, 30, 101, 51) << 2 << 0;
    QTest::newRow("press outside grows to the point")
        << QStringList{"p 10,10", "m 110,60", "r 110,60", "p 200,90", "r 200,90"} << custom
        << QRectF(10, 10, 191, 81) << 2 << 0;
    QTest::newRow("right click on custom proposes again")
        << QStringList{"p 50,40", "r 50,40", "R 50,40"} << preset << QRectF() << 1 << 1;
    QTest::newRow("right click on the proposal leaves it to the view")
        << QStringList{"p 50,40", "r 50,40", "R 50,40", "R 50,40"} << preset << QRectF() << 1 << 1;
}

void TestRectSelectItem::input()
{
    QFETCH(QStringList, steps);
    QFETCH(int, status);
    QFETCH(QRectF, rect);
    QFETCH(int, changeEnds);
    QFETCH(int, resets);

    Capture c;
    QSignalSpy ends(c.item, &TrigerGraphicRectSelectItem::sigSectionChangeEnd);
    QSignalSpy reset(c.item, &TrigerGraphicRectSelectItem::sigSectionReset);
    for (const QString &step : steps) {
        const QStringList xy = step.mid(2).split(',');
        const QPointF at(xy.at(0).toDouble(), xy.at(1).toDouble());
        switch (step.at(0).toLatin1()) {
        case 'p':
            QVERIFY(c.item->leftMousePressEvent(at, nullptr));
            break;
        case 'm':
            c.item->leftMouseMoveEvent(at, nullptr);
            break;
        case 'r':
            c.item->leftMouseReleaseEvent(at, nullptr);
            break;
        case 'R':
            c.item->rightMouseReleaseEvent(at, nullptr);
            break;
        }
    }
    QCOMPARE(int(c.item->status()), status);
    QCOMPARE(c.item->curRect(), rect);
    QCOMPARE(c.item->rectSelection().rect(), rect);
    QCOMPARE(ends.count(), changeEnds);
    QCOMPARE(reset.count(), resets);
}

void TestRectSelectItem::wheel_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("wheelFunction");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("shrink of a 6-wide rectangle does nothing")
        << QRectF(10, 10, 6, 40) << -120 << 3 << QRectF(10, 10, 6, 40);
    QTest::newRow("shrink of a 7-wide rectangle leaves 5") << QRectF(10, 10, 7, 40) << -120 << 3
                                                           << QRectF(11, 11, 5, 38);
    QTest::newRow("grow by a pixel a side") << QRectF(10, 10, 20, 20) << 120 << 3 << QRectF(9, 9, 22, 22);
    QTest::newRow("grow past the desktop does nothing") << QRectF(0, 10, 20, 20) << 120 << 3 << QRectF(0, 10, 20, 20);
    QTest::newRow("resize switched off") << QRectF(10, 10, 20, 20) << 120 << 1 << QRectF(10, 10, 20, 20);
}

void TestRectSelectItem::wheel()
{
    QFETCH(QRectF, rect);
    QFETCH(int, delta);
    QFETCH(int, wheelFunction);
    QFETCH(QRectF, expected);
    gSet.screenshotWheelFunction = wheelFunction;
    Capture c;
    c.select(rect);
    c.wheel(delta);
    QCOMPARE(c.item->curRect(), expected);
}

void TestRectSelectItem::cornerRadius_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("radius");

    const QRectF r(100, 0, 300, 200);
    QTest::newRow("follows the pointer") << r << 0 << QPointF(130, 40) << 30.0;
    QTest::newRow("at most 60") << r << 0 << QPointF(300, 150) << 60.0;
    QTest::newRow("top-right") << r << 1 << QPointF(350, 45) << 45.0;
    QTest::newRow("bottom-right") << r << 2 << QPointF(390, 190) << 10.0;
    QTest::newRow("bottom-left") << r << 3 << QPointF(120, 150) << 20.0;
    QTest::newRow("never below 0") << r << 0 << QPointF(90, 10) << 0.0;
}

void TestRectSelectItem::cornerRadius()
{
    QFETCH(QRectF, rect);
    QFETCH(int, corner);
    QFETCH(QPointF, to);
    QFETCH(double, radius);
    gSet.screenshotEnableRoundRect = true;
    Capture c;
    c.select(rect);
    const double inset = 16.0 * c.item->pixelRatio();
    const QPointF adjusters[] = {rect.topLeft() + QPointF(inset, inset), rect.topRight() + QPointF(-inset, inset),
                                 rect.bottomRight() + QPointF(-inset, -inset),
                                 rect.bottomLeft() + QPointF(inset, -inset)};
    const QPointF on = adjusters[corner];
    c.hover(on);
    QSignalSpy radiusChanged(c.item, &TrigerGraphicRectSelectItem::sigRoundRadiusChange);
    QVERIFY(c.item->leftMousePressEvent(on, nullptr));
    c.item->leftMouseMoveEvent(to, nullptr);
    c.item->leftMouseReleaseEvent(to, nullptr);
    QCOMPARE(c.item->roundRadius(), radius);
    QCOMPARE(radiusChanged.count(), 1);
    QCOMPARE(radiusChanged.first().first().toDouble(), radius);
    QCOMPARE(c.item->curRect(), rect); // the rectangle itself stays
    QVERIFY(c.item->roundRadius() <= std::min(rect.width(), rect.height()) / 2);
}

// In a capture view: a right click withdraws the user's rectangle, the next
// one ends the capture; the wheel resizes through the view.
void TestRectSelectItem::rightClicksInCaptureView()
{
    ScreenShotView view(ScreenShotView::prepareScreenShotBgLayer(), nullptr);
    view.refreshScreenShot();
    TrigerGraphicRectSelectItem *item = view.selectItem();
    QVERIFY(item);
    QCOMPARE(item->status(), TrigerGraphicRectSelectItem::StatusPreset);
    QSignalSpy exited(&view, &ScreenShotView::sigExitShot);

    QVERIFY(item->leftMousePressEvent(QPointF(20, 20), nullptr));
    item->leftMouseMoveEvent(QPointF(40, 35), nullptr);
    item->leftMouseReleaseEvent(QPointF(40, 35), nullptr);
    QCOMPARE(item->curRect(), QRectF(20, 20, 21, 16));
    QCOMPARE(view.getScreenCutRect(), QRect(-180, 20, 21, 16));

    zorResetWheelLimit();
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(-120);
    view.scene()->sendEvent(item, &wheel);
    QCOMPARE(item->curRect(), QRectF(21, 21, 19, 14));

    item->rightMouseReleaseEvent(QPointF(30, 30), nullptr);
    QCOMPARE(item->status(), TrigerGraphicRectSelectItem::StatusPreset);
    QCOMPARE(exited.count(), 0);
    item->rightMouseReleaseEvent(QPointF(30, 30), nullptr);
    QCOMPARE(exited.count(), 1);
}

void TestRectSelectItem::renderAcrossScreens_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QString>("artifact");
    QTest::newRow("square corners") << 0.0 << "capture_selection_two_screens.png";
    QTest::newRow("rounded corners") << 24.0 << "capture_selection_two_screens_rounded.png";
}

// The selection over the frozen desktop: dimmed outside, clear inside, the
// border just outside the selection and the anchors on it.
void TestRectSelectItem::renderAcrossScreens()
{
    QFETCH(double, radius);
    QFETCH(QString, artifact);
    Capture c;
    auto *layer = new ScreenShotBgLayer;
    c.scene.addItem(layer);
    layer->syncScreens(true);
    // 80 px over the left screen, 120 over the right; its lower left part
    // lies below the left screen, where there is no screen.
    const QRect selection(120, 10, 200, 120);
    const QPoint farEdge = selection.bottomRight();
    c.item->leftMousePressEvent(selection.topLeft(), nullptr);
    c.item->leftMouseMoveEvent(farEdge, nullptr);
    c.item->leftMouseReleaseEvent(farEdge, nullptr);
    QCOMPARE(c.item->curRect(), QRectF(selection));
    c.item->setRectRoundRadius(radius);

    QImage image(500, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        c.scene.render(&painter, QRectF(image.rect()), QRectF(0, 0, 500, 200));
    }
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    QVERIFY(image.save(QDir(artifacts).filePath(artifact)));

    const QImage desktop = ZorTestScreens::expectedSceneImage(QRect(0, 0, 500, 200));
    // Inside: the desktop as it is, on both screens.
    for (const QPoint &p : {QPoint(170, 60), QPoint(199, 50), QPoint(200, 50), QPoint(250, 120)})
        QVERIFY2(image.pixel(p) == desktop.pixel(p), qPrintable(QStringLiteral("inside %1,%2").arg(p.x()).arg(p.y())));
    // Outside: dimmed, on both screens.
    for (const QPoint &p : {QPoint(20, 20), QPoint(110, 50), QPoint(300, 150), QPoint(450, 180)})
        QVERIFY2(near(image.pixel(p), dimmed(desktop.pixel(p))),
                 qPrintable(QStringLiteral("outside %1,%2").arg(p.x()).arg(p.y())));
    // The border lies just outside the selection, in the theme colour.
    const QColor border = gSet.appearanceThemeColor;
    QVERIFY(near(image.pixel(210, selection.top() - 2), border));
    QVERIFY(near(image.pixel(selection.right() + 2, 70), border));
    // A rounded selection leaves its corners dimmed and has no corner anchors.
    const QPoint cornerRing(selection.left() - 2 - 6, selection.top() - 2);
    if (radius > 0) {
        const QPoint corner = selection.topLeft() + QPoint(1, 2);
        QVERIFY(near(image.pixel(corner), dimmed(desktop.pixel(corner))));
        QVERIFY(!near(image.pixel(cornerRing), Qt::white, 40));
    } else {
        const QPoint corner = selection.topLeft() + QPoint(4, 6);
        QCOMPARE(image.pixel(corner), desktop.pixel(corner));
        QVERIFY(near(image.pixel(cornerRing), Qt::white, 40));
    }
    // Edge anchors: white rings round the edge midpoints.
    QVERIFY(near(image.pixel(selection.left() + selection.width() / 2, selection.top() - 2 - 6), Qt::white, 40));
}

ZOR_TEST_MAIN_ON_PRIVATE_DISPLAY(TestRectSelectItem)
#include "test_rectselectitem.moc"
