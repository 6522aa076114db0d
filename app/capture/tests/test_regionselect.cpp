// Free-hand and polygon regions of the capture selection, moving a region,
// select-mode switches and region edits that add a shape or cut one out.
#include "finderoutcome.h"
#include "selectionrecord.h"
#include "screenshotbglayer.h"
#include "screenshotview.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zorprivatexvfb.h"
#include "zortestscreens.h"

#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace ZorMultiScreenShot;

Q_DECLARE_METATYPE(ZorMultiScreenShot::SelectMode)
Q_DECLARE_METATYPE(ZorMultiScreenShot::RegionOperation)
Q_DECLARE_METATYPE(QPainterPath)

namespace {

const QString kSelectModeKey = QStringLiteral("Screenshot.SelectMode");

QVector<QPointF> circle(const QPointF &centre, double radius, int steps = 32)
{
    QVector<QPointF> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = 2.0 * M_PI * i / steps;
        points << centre + QPointF(std::round(radius * std::cos(a)), std::round(radius * std::sin(a)));
    }
    return points;
}

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// A capture view over the standard two screens (scene 500x200), its select
// mode stored beforehand.
struct Capture {
    explicit Capture(const QString &mode)
    {
        LocalStorage.set(kSelectModeKey, mode);
        view = std::make_unique<ScreenShotView>(ScreenShotView::prepareScreenShotBgLayer(), nullptr);
        view->refreshScreenShot();
        item = view->selectItem();
    }

    void stroke(const QVector<QPointF> &points)
    {
        item->leftMousePressEvent(points.first(), nullptr);
        for (int i = 1; i < points.size(); ++i)
            item->leftMouseMoveEvent(points.at(i), nullptr);
        item->leftMouseReleaseEvent(points.last(), nullptr);
    }

    void click(const QPointF &at)
    {
        item->leftMousePressEvent(at, nullptr);
        item->leftMouseReleaseEvent(at, nullptr);
    }

    void drag(const QPointF &from, const QPointF &to) { stroke({from, (from + to) / 2, to}); }

    // A region as if drawn: the path becomes the selection.
    void region(const QRectF &rect)
    {
        item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
        item->setFreeSelectPath(rectPath(rect));
    }

    void key(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        item->scene()->sendEvent(item, &event);
    }

    std::unique_ptr<ScreenShotView> view;
    TrigerGraphicRectSelectItem *item = nullptr;
};

} // namespace

class TestRegionSelect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void selectMode_data();
    void selectMode();
    void finderStartOutcome_data();
    void finderStartOutcome();
    void freeHandStroke_data();
    void freeHandStroke();
    void polygonClicks_data();
    void polygonClicks();
    void moveRegionStaysOnDesktop_data();
    void moveRegionStaysOnDesktop();
    void beginRegionEditRefusals_data();
    void beginRegionEditRefusals();
    void regionEdit_data();
    void regionEdit();
    void windowEditCancelledByEscapeRestoresRectangle();
    void captureAreaFromView_data();
    void captureAreaFromView();
    void receiverDestroyingItem_data();
    void receiverDestroyingItem();
    void recordRestoresSelection_data();
    void recordRestoresSelection();
    void refusedRecordChangesNothing();

private:
    std::unique_ptr<QTemporaryDir> mStore;
};

void TestRegionSelect::initTestCase()
{
    mStore = std::make_unique<QTemporaryDir>();
    LocalStorage.init(QDir(mStore->path()).filePath(QStringLiteral("LocalStorage.data")));
    ZorTestScreens::installStandard();
}

void TestRegionSelect::init() { gSet = ZorSettingsRecord(); }

void TestRegionSelect::cleanupTestCase() { ZorTestScreens::uninstall(); }

void TestRegionSelect::selectMode_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("before"); // "", "rect", "drag", "withdrawn", "region"
    QTest::addColumn<SelectMode>("target");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<SelectMode>("modeAfter");
    QTest::addColumn<int>("modeSignals");
    QTest::addColumn<int>("statusAfter");

    const int preset = TrigerGraphicRectSelectItem::StatusPreset;
    const int custom = TrigerGraphicRectSelectItem::StatusCustom;
    QTest::newRow("same mode is silent") << "rect" << "" << SelectRect << 0 << SelectRect << 0 << preset;
    QTest::newRow("rectangle to free-hand") << "rect" << "" << SelectFree << 0 << SelectFree << 1 << custom;
    QTest::newRow("free-hand to polygon") << "free" << "" << SelectPolygon << 0 << SelectPolygon << 1 << custom;
    QTest::newRow("free-hand to window") << "free" << "" << SelectWindow << 0 << SelectWindow << 1 << preset;
    QTest::newRow("refused over a finished rectangle")
        << "rect" << "rect" << SelectFree << 1 << SelectRect << 0 << custom;
    QTest::newRow("allowed once the right button withdrew it")
        << "rect" << "withdrawn" << SelectFree << 0 << SelectFree << 1 << custom;
    QTest::newRow("refused during a drag") << "rect" << "drag" << SelectFree << 1 << SelectRect << 0 << custom;
    QTest::newRow("refused over a finished region")
        << "free" << "region" << SelectRect << 1 << SelectFree << 0 << custom;
}

void TestRegionSelect::selectMode()
{
    QFETCH(QString, stored);
    QFETCH(QString, before);
    QFETCH(SelectMode, target);
    QFETCH(int, outcome);
    QFETCH(SelectMode, modeAfter);
    QFETCH(int, modeSignals);
    QFETCH(int, statusAfter);

    Capture c(stored);
    if (before == QLatin1String("rect") || before == QLatin1String("withdrawn"))
        c.drag(QPointF(10, 10), QPointF(110, 60));
    if (before == QLatin1String("withdrawn"))
        c.item->rightMouseReleaseEvent(QPointF(50, 50), nullptr);
    if (before == QLatin1String("drag")) {
        c.item->leftMousePressEvent(QPointF(10, 10), nullptr);
        c.item->leftMouseMoveEvent(QPointF(110, 60), nullptr);
    }
    if (before == QLatin1String("region"))
        c.stroke(circle(QPointF(200, 100), 40));
    QCOMPARE(c.item->canSwitchSelectMode(), outcome == 0);

    QSignalSpy modeChanges(c.item, &TrigerGraphicRectSelectItem::sigSelectModeChanged);
    QCOMPARE(c.item->setSelectMode(target), outcome);
    QCOMPARE(c.item->selectMode(), modeAfter);
    QCOMPARE(modeChanges.count(), modeSignals);
    QCOMPARE(int(c.item->status()), statusAfter);
    if (outcome == 0 && modeSignals > 0)
        QVERIFY(c.item->curRect().isEmpty());
}

// The element finder's start results reach the caller as the item's outcomes.
void TestRegionSelect::finderStartOutcome_data()
{
    QTest::addColumn<int>("finderResult");
    QTest::addColumn<int>("outcome");
    QTest::newRow("started") << int(FinderStarted) << int(TrigerGraphicRectSelectItem::OperationDone);
    QTest::newRow("superseded") << int(FinderSuperseded) << int(TrigerGraphicRectSelectItem::OperationSuperseded);
    QTest::newRow("item destroyed") << int(FinderItemDestroyed)
                                    << int(TrigerGraphicRectSelectItem::OperationItemDestroyed);
}

void TestRegionSelect::finderStartOutcome()
{
    QFETCH(int, finderResult);
    QFETCH(int, outcome);
    TrigerGraphicScene scene(false, nullptr);
    scene.setSceneRect(0, 0, 500, 200);
    LocalStorage.set(kSelectModeKey, QStringLiteral("free"));
    QPointer<TrigerGraphicRectSelectItem> item = new TrigerGraphicRectSelectItem(nullptr);
    scene.addItem(item);
    item->reset(QPoint(-200, 0));
    QCOMPARE(item->selectMode(), SelectFree);

    int starts = 0;
    TrigerGraphicRectSelectItem *raw = item;
    item->setUiElementFinderStart([&starts, raw, finderResult] {
        ++starts;
        if (finderResult == FinderItemDestroyed)
            delete raw;
        return finderResult;
    });
    QCOMPARE(item->setSelectMode(SelectWindow), outcome);
    QCOMPARE(starts, 1);
    QCOMPARE(item.isNull(), finderResult == FinderItemDestroyed);
    if (finderResult == FinderStarted)
        QCOMPARE(item->status(), TrigerGraphicRectSelectItem::StatusPreset);
    delete item;
}

void TestRegionSelect::freeHandStroke_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<bool>("selected");
    QTest::newRow("a round stroke selects its inside") << circle(QPointF(200, 100), 50) << true;
    QTest::newRow("two points withdraw the region") << QVector<QPointF>{{100, 100}, {110, 100}} << false;
}

void TestRegionSelect::freeHandStroke()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(bool, selected);
    Capture c(QStringLiteral("free"));
    QCOMPARE(c.item->status(), TrigerGraphicRectSelectItem::StatusCustom);
    QSignalSpy begins(c.item, &TrigerGraphicRectSelectItem::sigSectionChangeBegin);
    QSignalSpy ends(c.item, &TrigerGraphicRectSelectItem::sigSectionChangeEnd);
    QSignalSpy resets(c.item, &TrigerGraphicRectSelectItem::sigSectionReset);
    c.stroke(points);
    QCOMPARE(begins.count(), 1);
    QCOMPARE(ends.count(), selected ? 1 : 0);
    QCOMPARE(resets.count(), selected ? 0 : 1);
    QCOMPARE(c.item->hasFreeSelectPath(), selected);
    QVERIFY(!c.item->isFreeDrawing());
    if (!selected)
        return;
    const QRectF rect = c.item->curRect();
    QVERIFY2(qAbs(rect.left() - 150) <= 6 && qAbs(rect.right() - 250) <= 6 && qAbs(rect.top() - 50) <= 6 &&
                 qAbs(rect.bottom() - 150) <= 6,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));
    const QPainterPath scenePath = c.item->getCurPath();
    QVERIFY(scenePath.contains(QPointF(200, 100)));
    QVERIFY(!scenePath.contains(rect.topLeft() + QPointF(2, 2)));
    QCOMPARE(c.view->getShotPath(), scenePath);
    QCOMPARE(c.view->getScreenshotStatus(), ShotSelected);

    // The picture of the region: the desktop inside, transparent outside.
    const QImage shot = c.view->getRawPixmap(false).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect box = c.view->getShotRect();
    QCOMPARE(shot.size(), box.size());
    QCOMPARE(qAlpha(shot.pixel(1, 1)), 0);
    QCOMPARE(qAlpha(shot.pixel(shot.width() - 2, shot.height() - 2)), 0);
    const QPoint middle(shot.width() / 2, shot.height() / 2);
    const QImage desktop = ZorTestScreens::expectedSceneImage(box);
    QCOMPARE(shot.pixel(middle), desktop.pixel(middle) | 0xff000000u);
}

void TestRegionSelect::polygonClicks_data()
{
    QTest::addColumn<QVector<QPointF>>("clicks");
    QTest::addColumn<bool>("selected");
    QTest::newRow("three corners and the right button")
        << QVector<QPointF>{{100, 40}, {200, 40}, {150, 140}} << true;
    QTest::newRow("two corners and the right button withdraw") << QVector<QPointF>{{100, 40}, {200, 40}} << false;
}

void TestRegionSelect::polygonClicks()
{
    QFETCH(QVector<QPointF>, clicks);
    QFETCH(bool, selected);
    gSet.screenshotPolygonCornerRadius = 0;
    Capture c(QStringLiteral("polygon"));
    QSignalSpy ends(c.item, &TrigerGraphicRectSelectItem::sigSectionChangeEnd);
    QSignalSpy resets(c.item, &TrigerGraphicRectSelectItem::sigSectionReset);
    for (const QPointF &p : clicks)
        c.click(p);
    QVERIFY(c.item->isPolygonDrawing());
    QCOMPARE(ends.count(), 0);
    c.item->rightMouseReleaseEvent(clicks.last(), nullptr);
    QVERIFY(!c.item->isPolygonDrawing());
    QCOMPARE(c.item->hasFreeSelectPath(), selected);
    QCOMPARE(ends.count(), selected ? 1 : 0);
    QCOMPARE(resets.count(), selected ? 0 : 1);
    if (selected) {
        QCOMPARE(c.item->curRect(), QRectF(100, 40, 100, 100));
        QVERIFY(c.item->getCurPath().contains(QPointF(150, 60)));
        QVERIFY(!c.item->getCurPath().contains(QPointF(105, 130)));
    }
}

void TestRegionSelect::moveRegionStaysOnDesktop_data()
{
    QTest::addColumn<QPointF>("by");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("within the desktop") << QPointF(10, 5) << QRectF(60, 55, 100, 80);
    QTest::newRow("past the top") << QPointF(0, -100) << QRectF(50, 0, 100, 80);
    QTest::newRow("past the left") << QPointF(-100, 0) << QRectF(0, 50, 100, 80);
    QTest::newRow("past the right") << QPointF(500, 0) << QRectF(400, 50, 100, 80);
    QTest::newRow("past the bottom") << QPointF(0, 300) << QRectF(50, 120, 100, 80);
}

void TestRegionSelect::moveRegionStaysOnDesktop()
{
    QFETCH(QPointF, by);
    QFETCH(QRectF, rect);
    Capture c(QStringLiteral("free"));
    c.region(QRectF(50, 50, 100, 80));
    QSignalSpy begins(c.item, &TrigerGraphicRectSelectItem::sigSectionChangeBegin);
    QSignalSpy ends(c.item, &TrigerGraphicRectSelectItem::sigSectionChangeEnd);
    const QPointF press(100, 90);
    c.drag(press, press + by);
    QCOMPARE(c.item->curRect(), rect);
    QCOMPARE(c.item->getCurPath().boundingRect(), rect);
    QCOMPARE(begins.count(), 1);
    QCOMPARE(ends.count(), 1);
}

void TestRegionSelect::beginRegionEditRefusals_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("selection"); // "none", "rect", "region", "editing"
    QTest::addColumn<RegionOperation>("operation");
    QTest::addColumn<int>("outcome");
    QTest::newRow("a plain rectangle") << "rect" << "rect" << RegionUnite << 1;
    QTest::newRow("nothing selected") << "free" << "none" << RegionUnite << 1;
    QTest::newRow("no operation") << "free" << "region" << RegionNone << 1;
    QTest::newRow("an edit in progress") << "free" << "editing" << RegionSubtract << 1;
    QTest::newRow("a region") << "free" << "region" << RegionSubtract << 0;
    QTest::newRow("a window rectangle") << "window" << "rect" << RegionUnite << 0;
}

void TestRegionSelect::beginRegionEditRefusals()
{
    QFETCH(QString, mode);
    QFETCH(QString, selection);
    QFETCH(RegionOperation, operation);
    QFETCH(int, outcome);
    Capture c(mode);
    if (selection == QLatin1String("rect")) {
        c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
        c.item->setRect(QRectF(50, 50, 100, 80));
    } else if (selection != QLatin1String("none")) {
        c.region(QRectF(50, 50, 100, 80));
    }
    if (selection == QLatin1String("editing"))
        QCOMPARE(c.item->beginRegionEdit(RegionUnite), 0);
    const RegionOperation was = c.item->regionOperation();
    const QRectF rect = c.item->curRect();
    QCOMPARE(c.item->beginRegionEdit(operation), outcome);
    if (outcome != 0) {
        QCOMPARE(c.item->regionOperation(), was);
        QCOMPARE(c.item->curRect(), rect);
        return;
    }
    QCOMPARE(c.item->regionOperation(), operation);
    QVERIFY(c.item->curRect().isEmpty());
    QCOMPARE(c.item->regionEditBasePath().boundingRect(), QRectF(50, 50, 100, 80));
    QVERIFY(c.item->canSwitchSelectMode());
}

void TestRegionSelect::regionEdit_data()
{
    QTest::addColumn<RegionOperation>("operation");
    QTest::addColumn<QPainterPath>("shape");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("inside");
    QTest::addColumn<QPointF>("outside");

    const QRectF base(50, 50, 100, 80);
    QTest::newRow("a disjoint add spans both parts")
        << RegionUnite << rectPath(QRectF(300, 100, 50, 50)) << QRectF(50, 50, 300, 100) << QPointF(320, 120)
        << QPointF(200, 100);
    QTest::newRow("an overlapping add") << RegionUnite << rectPath(QRectF(100, 100, 100, 60))
                                        << QRectF(50, 50, 150, 110) << QPointF(180, 150) << QPointF(60, 150);
    QTest::newRow("a cut at the side") << RegionSubtract << rectPath(QRectF(0, 0, 100, 200))
                                       << QRectF(100, 50, 50, 80) << QPointF(120, 90) << QPointF(80, 90);
    QTest::newRow("a hole") << RegionSubtract << rectPath(QRectF(80, 70, 20, 20)) << base << QPointF(60, 60)
                            << QPointF(90, 80);
    // Nothing is left: the edit is withdrawn and the base stays selected.
    QTest::newRow("cutting everything cancels the edit")
        << RegionSubtract << rectPath(QRectF(0, 0, 500, 200)) << base << QPointF(100, 90) << QPointF(200, 90);
}

void TestRegionSelect::regionEdit()
{
    QFETCH(RegionOperation, operation);
    QFETCH(QPainterPath, shape);
    QFETCH(QRectF, rect);
    QFETCH(QPointF, inside);
    QFETCH(QPointF, outside);
    Capture c(QStringLiteral("free"));
    c.region(QRectF(50, 50, 100, 80));
    c.view->setStatus(ShotSelected);
    QSignalSpy exits(c.view.get(), &ScreenShotView::sigExitShot);
    QCOMPARE(c.item->beginRegionEdit(operation), 0);
    QCOMPARE(c.view->getScreenshotStatus(), ShotNoSelection);
    QVERIFY(c.item->applyRegionOperation(shape).boundingRect().isValid() || operation == RegionSubtract);

    QSignalSpy ends(c.item, &TrigerGraphicRectSelectItem::sigSectionChangeEnd);
    QVERIFY(c.item->completeRegionEdit(shape));
    QCOMPARE(exits.count(), 0);
    QCOMPARE(c.item->regionOperation(), RegionNone);
    QCOMPARE(c.item->status(), TrigerGraphicRectSelectItem::StatusCustom);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(c.item->curRect(), rect);
    QVERIFY(c.item->getCurPath().contains(inside));
    QVERIFY(!c.item->getCurPath().contains(outside));
    QCOMPARE(c.view->getScreenshotStatus(), ShotSelected);
    // Without an edit a further shape is not taken.
    QVERIFY(!c.item->completeRegionEdit(shape));
}

void TestRegionSelect::windowEditCancelledByEscapeRestoresRectangle()
{
    Capture c(QStringLiteral("window"));
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    c.item->setRect(QRectF(40, 30, 120, 90));
    QCOMPARE(c.item->beginRegionEdit(RegionUnite), 0);
    QCOMPARE(c.item->status(), TrigerGraphicRectSelectItem::StatusPreset);
    QSignalSpy ends(c.item, &TrigerGraphicRectSelectItem::sigSectionChangeEnd);
    c.key(Qt::Key_Escape);
    QCOMPARE(c.item->regionOperation(), RegionNone);
    QCOMPARE(c.item->status(), TrigerGraphicRectSelectItem::StatusCustom);
    QCOMPARE(c.item->curRect(), QRectF(40, 30, 120, 90));
    QVERIFY(!c.item->hasFreeSelectPath());
    QCOMPARE(ends.count(), 1);

    // A drag during a window edit adds its rectangle to the window's.
    QCOMPARE(c.item->beginRegionEdit(RegionUnite), 0);
    c.drag(QPointF(300, 20), QPointF(349, 60));
    QVERIFY(c.item->hasFreeSelectPath());
    QCOMPARE(c.item->curRect(), QRectF(40, 20, 310, 100));
}

void TestRegionSelect::captureAreaFromView_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<RegionOperation>("operation");
    QTest::newRow("add to a region") << "free" << false << RegionUnite;
    QTest::newRow("cut from a region") << "free" << true << RegionSubtract;
    QTest::newRow("add to a window") << "window" << false << RegionUnite;
    QTest::newRow("nothing for a plain rectangle") << "rect" << false << RegionNone;
}

// The view's add and cut slots begin the edit on a finished selection; the
// view's Escape withdraws it again.
void TestRegionSelect::captureAreaFromView()
{
    QFETCH(QString, mode);
    QFETCH(bool, remove);
    QFETCH(RegionOperation, operation);
    Capture c(mode);
    if (mode == QLatin1String("free")) {
        c.stroke(circle(QPointF(200, 100), 40));
    } else {
        c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
        c.item->setRect(QRectF(40, 30, 120, 90));
        c.view->setStatus(ShotSelected);
    }
    QCOMPARE(c.view->getScreenshotStatus(), ShotSelected);
    const QRectF before = c.item->curRect();
    if (remove)
        c.view->removeCaptureArea();
    else
        c.view->addCaptureArea();
    QCOMPARE(c.item->regionOperation(), operation);
    if (operation == RegionNone)
        return;
    QVERIFY(c.item->curRect().isEmpty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(c.view.get(), &escape);
    QCOMPARE(c.item->regionOperation(), RegionNone);
    QCOMPARE(c.item->curRect(), before);
    QCOMPARE(c.view->getScreenshotStatus(), ShotSelected);
}

void TestRegionSelect::receiverDestroyingItem_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("signal");
    QTest::newRow("mode switch") << "setSelectMode" << "sigSelectModeChanged";
    QTest::newRow("edit begin") << "beginRegionEdit" << "sigSectionReset";
    QTest::newRow("edit completion") << "completeRegionEdit" << "sigSectionChange";
    QTest::newRow("edit cancel") << "cancelRegionEdit" << "sigSectionChangeEnd";
    QTest::newRow("stroke end") << "stroke" << "sigSectionChangeEnd";
    QTest::newRow("polygon withdrawn") << "polygon" << "sigSectionReset";
}

// A receiver that destroys the item in the middle of an operation stops it
// at the next step, without touching the lost item.
void TestRegionSelect::receiverDestroyingItem()
{
    QFETCH(QString, operation);
    QFETCH(QString, signal);
    TrigerGraphicScene scene(false, nullptr);
    scene.setSceneRect(0, 0, 500, 200);
    LocalStorage.set(kSelectModeKey, operation == QLatin1String("polygon") ? QStringLiteral("polygon")
                                                                           : QStringLiteral("free"));
    QPointer<TrigerGraphicRectSelectItem> item = new TrigerGraphicRectSelectItem(nullptr);
    scene.addItem(item);
    item->reset(QPoint(-200, 0));
    if (operation.endsWith(QLatin1String("RegionEdit"))) {
        item->setFreeSelectPath(rectPath(QRectF(50, 50, 100, 80)));
        if (operation != QLatin1String("beginRegionEdit"))
            QCOMPARE(item->beginRegionEdit(RegionSubtract), 0);
    }

    TrigerGraphicRectSelectItem *raw = item;
    bool fired = false;
    const auto destroyItem = [raw, &fired] {
        if (!fired) {
            fired = true;
            delete raw;
        }
    };
    if (signal == QLatin1String("sigSelectModeChanged"))
        QObject::connect(raw, &TrigerGraphicRectSelectItem::sigSelectModeChanged, destroyItem);
    else if (signal == QLatin1String("sigSectionReset"))
        QObject::connect(raw, &TrigerGraphicRectSelectItem::sigSectionReset, destroyItem);
    else if (signal == QLatin1String("sigSectionChange"))
        QObject::connect(raw, &TrigerGraphicRectSelectItem::sigSectionChange, destroyItem);
    else
        QObject::connect(raw, &TrigerGraphicRectSelectItem::sigSectionChangeEnd, destroyItem);

    if (operation == QLatin1String("setSelectMode")) {
        QCOMPARE(raw->setSelectMode(SelectPolygon), int(TrigerGraphicRectSelectItem::OperationItemDestroyed));
    } else if (operation == QLatin1String("beginRegionEdit")) {
        QCOMPARE(raw->beginRegionEdit(RegionUnite), int(TrigerGraphicRectSelectItem::OperationItemDestroyed));
    } else if (operation == QLatin1String("completeRegionEdit")) {
        QVERIFY(raw->completeRegionEdit(rectPath(QRectF(50, 50, 20, 20))));
    } else if (operation == QLatin1String("cancelRegionEdit")) {
        raw->cancelRegionEdit();
    } else if (operation == QLatin1String("stroke")) {
        const QVector<QPointF> points = circle(QPointF(200, 100), 40);
        raw->leftMousePressEvent(points.first(), nullptr);
        for (const QPointF &p : points)
            raw->leftMouseMoveEvent(p, nullptr);
        raw->leftMouseReleaseEvent(points.last(), nullptr);
    } else {
        raw->leftMousePressEvent(QPointF(100, 40), nullptr);
        raw->leftMouseReleaseEvent(QPointF(100, 40), nullptr);
        raw->rightMouseReleaseEvent(QPointF(100, 40), nullptr);
    }
    QVERIFY(fired);
    QVERIFY(item.isNull());
}

void TestRegionSelect::recordRestoresSelection_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("region");
    QTest::newRow("rectangle") << QStringLiteral("rect") << false;
    QTest::newRow("free-hand region") << QStringLiteral("free") << true;
    QTest::newRow("polygon region") << QStringLiteral("polygon") << true;
}

void TestRegionSelect::recordRestoresSelection()
{
    QFETCH(QString, mode);
    QFETCH(bool, region);
    Capture source(mode);
    if (region) {
        source.stroke(circle(QPointF(200, 100), 50));
        if (!source.item->hasFreeSelectPath())
            source.region(QRectF(150, 50, 100, 100));
    } else {
        source.drag(QPointF(20, 30), QPointF(140, 90));
    }
    QVERIFY(source.item->curRect().isValid());
    const QByteArray bytes = source.item->saveToByteArray();
    const QRectF rect = source.item->curRect();

    // A later capture in another mode takes the stored one back.
    Capture target(QStringLiteral("rect"));
    QSignalSpy modes(target.item, &TrigerGraphicRectSelectItem::sigSelectModeChanged);
    QVERIFY(target.item->loadFromByteArray(bytes));
    QCOMPARE(modes.count(), 1);
    QCOMPARE(target.item->status(), TrigerGraphicRectSelectItem::StatusCustom);
    QCOMPARE(SelectModeName(target.item->selectMode()), mode);
    // The view takes the stored rectangle as whole pixels: left and top
    // rounded, right and bottom rounded less one.
    const QRect whole(QPoint(qRound(rect.left()), qRound(rect.top())),
                      QPoint(qRound(rect.right()) - 1, qRound(rect.bottom()) - 1));
    QCOMPARE(target.view->getShotRect(), whole);
    QCOMPARE(target.item->curRect(), QRectF(whole));
    QCOMPARE(target.item->hasFreeSelectPath(), region);
    if (region)
        QVERIFY(target.item->getCurPath().contains(QPointF(200, 100)));
}

void TestRegionSelect::refusedRecordChangesNothing()
{
    Capture c(QStringLiteral("rect"));
    c.drag(QPointF(20, 30), QPointF(140, 90));
    const QRectF before = c.item->curRect();
    QSignalSpy changes(c.item, &TrigerGraphicRectSelectItem::sigSectionChange);
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not a record"), QByteArray(4, '\xff')}) {
        QVERIFY(!c.item->loadFromByteArray(bytes));
        QCOMPARE(c.item->curRect(), before);
    }
    QCOMPARE(changes.count(), 0);
    QCOMPARE(c.item->status(), TrigerGraphicRectSelectItem::StatusCustom);
}

ZOR_TEST_MAIN_ON_PRIVATE_DISPLAY(TestRegionSelect)
#include "test_regionselect.moc"
