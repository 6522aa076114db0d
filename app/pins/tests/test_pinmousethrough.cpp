// A pin that lets clicks through (offscreen, one 800 by 600 screen): the bar
// that comes with it, its place at the screen's edges, its opacity slider,
// its exit and the guide shown until "Don't show again"; the frame shade's
// hit test; and close requests made while a global shortcut runs.
#include "actionsbar.h"
#include "mousethroughctrl.h"
#include "pintesthome.h"
#include "pintestinput.h"
#include "pintestrenders.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "scaleopacityindicateitem.h"
#include "zorbel.h"
#include "zorfeatureguidepanel.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zorslider.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QString tipOf(PinWindowPixmap *pin)
{
    return pin->indicator() ? pin->indicator()->tipText() : QString();
}

// The guide's own widgets, by the names the panel gives them.
template <class T>
T *guideChild(MouseThroughCtrl *ctrl, const char *name)
{
    return ctrl->guidePanel()->findChild<T *>(QString::fromLatin1(name));
}

bool guideVisible(MouseThroughCtrl *ctrl)
{
    return ctrl->guidePanel() && ctrl->guidePanel()->isVisible();
}

// The panel comes up on the next turn of the event loop and leaves after
// its hover grace; what stays away is given that long too: a pause, as
// nothing comes.
bool guideStaysAway(MouseThroughCtrl *ctrl)
{
    zorTestPause(300);
    return !guideVisible(ctrl);
}

} // namespace

class TestPinMouseThrough : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void toolbarPlacement_data();
    void toolbarPlacement();
    void barFollowsPenetration_data();
    void barFollowsPenetration();
    void exitEndsPenetration();
    void noBarWhenSwitchedOff();
    void sliderSetsOpacity();
    void guideShownOnce();
    void guideCancelEndsPenetration();
    void restoredPinShowsBar();
    void windowMoveIsFollowed();
    void shadeMovesFromInside_data();
    void shadeMovesFromInside();
    void globalShortcutCountsAsKey();
    void renders_data();
    void renders();

private:
    PinWindowPixmap *makePin(const QSize &size = QSize(200, 100), const QPoint &at = QPoint(300, 250));
};

void TestPinMouseThrough::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestPinMouseThrough::init()
{
    const ZorSettingsRecord defaults;
    gSet.pinShowMouseThroughToolBar = true;
    gSet.pinMaxOpacityMousePenetration = 50;
    gSet.pinLockType = 15;
    gSet.pinConfirmationFlags = 15;
    gSet.pinShowLockTips = true;
    gSet.pinPosition = 0;
    gSet.mouseAdjust = defaults.mouseAdjust;
    gSet.pinResizeByMouseOnBorder = true;
    LocalStorage.remove(key(MouseThroughCtrl::kNoShowGuideKey));
    PinWindowRoute::registerInstance(new PinWindowManager);
}

void TestPinMouseThrough::cleanup()
{
    clearPinTestStore();
}

PinWindowPixmap *TestPinMouseThrough::makePin(const QSize &size, const QPoint &at)
{
    auto *pin = PinWindowPixmap::fromQPixmap(picture(size.width(), size.height()), &at);
    PinWindowManager::manager()->registerPinWindow(pin, true);
    pin->show();
    return pin;
}

void TestPinMouseThrough::toolbarPlacement_data()
{
    QTest::addColumn<QRect>("pin");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    // A bar of 300 by 40.
    const QRect screen(0, 0, 800, 600);
    QTest::newRow("room above: above, left edges aligned") << QRect(200, 200, 200, 100) << screen << QPoint(200, 160);
    QTest::newRow("near the top: below") << QRect(200, 20, 200, 100) << screen << QPoint(200, 120);
    QTest::newRow("exactly room above") << QRect(200, 40, 200, 100) << screen << QPoint(200, 0);
    QTest::newRow("left of the screen") << QRect(-50, 200, 200, 100) << screen << QPoint(0, 160);
    QTest::newRow("past the right edge") << QRect(650, 200, 200, 100) << screen << QPoint(500, 160);
    QTest::newRow("filling the screen: kept on it") << QRect(0, 0, 800, 600) << screen << QPoint(0, 560);
    QTest::newRow("second screen") << QRect(1300, 10, 100, 50) << QRect(1280, 0, 1024, 768) << QPoint(1300, 60);
    QTest::newRow("no screen: no clamping") << QRect(-50, 10, 100, 50) << QRect() << QPoint(-50, -30);
}

void TestPinMouseThrough::toolbarPlacement()
{
    QFETCH(QRect, pin);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(MouseThroughCtrl::toolbarPosition(pin, QSize(300, 40), screen), expected);
}

void TestPinMouseThrough::barFollowsPenetration_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("below");
    QTest::newRow("room above") << QPoint(300, 250) << false;
    QTest::newRow("near the top edge") << QPoint(300, 5) << true;
}

void TestPinMouseThrough::barFollowsPenetration()
{
    QFETCH(QPoint, at);
    QFETCH(bool, below);
    PinWindowPixmap *pin = makePin(QSize(200, 100), at);
    QVERIFY(!pin->mouseThroughCtrl());
    pin->setMousePenetration(true);
    MouseThroughCtrl *ctrl = pin->mouseThroughCtrl();
    QVERIFY(ctrl);
    ActionsBar *bar = ctrl->toolBar();
    QVERIFY(bar);
    ZOR_TRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->mode(), ActionsBar::ActionsBarModeSubWindow);
    const QRect content = pin->getContentRect();
    const QRect real = bar->calcRealGlobalGeometry();
    QCOMPARE(real.left(), content.left());
    if (below)
        QCOMPARE(real.top(), content.top() + content.height());
    else
        QCOMPARE(real.top() + real.height(), content.top());

    // It goes with the pin: hidden with it, back with it, and along a move.
    pin->hide();
    QVERIFY(!bar->isVisible());
    pin->show();
    QVERIFY(bar->isVisible());
    pin->moveWindowBy(40, 30);
    ZOR_TRY_COMPARE(bar->calcRealGlobalGeometry().left(), pin->getContentRect().left());
}

void TestPinMouseThrough::exitEndsPenetration()
{
    PinWindowPixmap *pin = makePin();
    pin->setMousePenetration(true);
    MouseThroughCtrl *ctrl = pin->mouseThroughCtrl();
    ZOR_TRY_VERIFY(ctrl->toolBar()->isVisible());
    QVERIFY(ctrl->exitButton());
    QCOMPARE(ctrl->exitButton()->toolTip(), QStringLiteral("Exit mouse penetration"));
    ctrl->exitButton()->click();
    QVERIFY(!pin->getMousePenetration());
    QVERIFY(!ctrl->isEnabled());
    QVERIFY(!ctrl->toolBar()->isVisible());
    // The opacity from before comes back.
    QCOMPARE(pin->windowOpacityValue(), 1.0);
    // And on again from the menu or a script, the same bar returns.
    ActionsBar *bar = ctrl->toolBar();
    pin->setMousePenetration(true);
    QCOMPARE(pin->mouseThroughCtrl()->toolBar(), bar);
    QVERIFY(bar->isVisible());
}

void TestPinMouseThrough::noBarWhenSwitchedOff()
{
    gSet.pinShowMouseThroughToolBar = false;
    PinWindowPixmap *pin = makePin();
    pin->setMousePenetration(true);
    QVERIFY(pin->getMousePenetration());
    QVERIFY(!pin->mouseThroughCtrl());
}

void TestPinMouseThrough::sliderSetsOpacity()
{
    PinWindowPixmap *pin = makePin();
    pin->setMousePenetration(true);
    ZorSlider *slider = pin->mouseThroughCtrl()->slider();
    QVERIFY(slider);
    QCOMPARE(slider->minimum(), 10.0);
    QCOMPARE(slider->maximum(), 100.0);
    QCOMPARE(slider->singleStep(), 1.0);
    // Penetration lowered the opacity to "maxOpacityMousePenetration".
    QCOMPARE(pin->windowOpacityValue(), 0.5);
    QCOMPARE(slider->value(), 50.0);

    pin->indicator()->clearTips();
    slider->setValue(30);
    QCOMPARE(pin->windowOpacityValue(), 0.3);
    QCOMPARE(pin->windowData().getDouble(key("WinOpacity")), 0.3);
    QVERIFY2(tipOf(pin).isEmpty(), qPrintable(tipOf(pin)));
    slider->setValue(5);
    QCOMPARE(pin->windowOpacityValue(), 0.1);

    // Changed elsewhere (the wheel, a script), the slider follows without
    // writing back.
    pin->setWindowOpacity(0.8, false);
    QCOMPARE(slider->value(), 80.0);
    QCOMPARE(pin->windowOpacityValue(), 0.8);
}

void TestPinMouseThrough::guideShownOnce()
{
    PinWindowPixmap *pin = makePin();
    pin->setMousePenetration(true);
    MouseThroughCtrl *ctrl = pin->mouseThroughCtrl();
    ZOR_TRY_VERIFY(guideVisible(ctrl));
    // Leaving penetration takes the guide away; coming back shows it again
    // while "Don't show again" was not ticked.
    pin->setMousePenetration(false);
    QVERIFY(guideStaysAway(ctrl));
    pin->setMousePenetration(true);
    ZOR_TRY_VERIFY(guideVisible(ctrl));

    guideChild<QCheckBox>(ctrl, "ZorFeatureGuidePanelNoShowCheckBox")->setChecked(true);
    guideChild<QPushButton>(ctrl, "ZorFeatureGuidePanelAcceptButton")->click();
    QVERIFY(guideStaysAway(ctrl));
    QVERIFY(pin->getMousePenetration());
    QVERIFY(LocalStorage.get(key(MouseThroughCtrl::kNoShowGuideKey), false).toBool());

    pin->setMousePenetration(false);
    pin->setMousePenetration(true);
    QVERIFY(guideStaysAway(ctrl));
    PinWindowPixmap *other = makePin(QSize(120, 80), QPoint(100, 400));
    other->setMousePenetration(true);
    QVERIFY(other->mouseThroughCtrl()->toolBar()->isVisible());
    QVERIFY(guideStaysAway(other->mouseThroughCtrl()));
}

void TestPinMouseThrough::guideCancelEndsPenetration()
{
    PinWindowPixmap *pin = makePin();
    pin->setMousePenetration(true);
    MouseThroughCtrl *ctrl = pin->mouseThroughCtrl();
    ZOR_TRY_VERIFY(guideVisible(ctrl));
    guideChild<QPushButton>(ctrl, "ZorFeatureGuidePanelCancelButton")->click();
    QVERIFY(!pin->getMousePenetration());
    QVERIFY(guideStaysAway(ctrl));
    QVERIFY(!ctrl->toolBar()->isVisible());
    QVERIFY(!LocalStorage.get(key(MouseThroughCtrl::kNoShowGuideKey), false).toBool());
}

void TestPinMouseThrough::restoredPinShowsBar()
{
    LocalStorage.set(key(MouseThroughCtrl::kNoShowGuideKey), true);
    PinWindowPixmap *pin = makePin();
    pin->setMousePenetration(true);
    QVERIFY(QTest::qWaitFor([pin] { return pin->isSourceSaved(); }, zorTestCeiling(10000)));
    pin->saveData();
    PinWindowManager *manager = restartPinManager();
    QCOMPARE(manager->pinWindows().size(), 1);
    auto *restored = qobject_cast<PinWindowPixmap *>(manager->pinWindows().first());
    QVERIFY(restored);
    QVERIFY(restored->getMousePenetration());
    QVERIFY(restored->mouseThroughCtrl());
    ZOR_TRY_VERIFY(restored->mouseThroughCtrl()->toolBar()->isVisible());
    QCOMPARE(restored->mouseThroughCtrl()->slider()->value(), 50.0);
}

void TestPinMouseThrough::windowMoveIsFollowed()
{
    // Moved from outside (the window manager, the bar's handle), the pin
    // keeps its new place through the next layout.
    PinWindowPixmap *pin = makePin(QSize(201, 101));
    const QPointF before = pin->windowData().getPointF(key("CenterPos"));
    const QPoint window = pin->pos();
    pin->move(window + QPoint(37, 21));
    QCOMPARE(pin->windowData().getPointF(key("CenterPos")), before + QPointF(37, 21));
    QCOMPARE(pin->getContentRect().topLeft(), pin->pos() + QPoint(15, 15));
    pin->refreshTransform();
    QCOMPARE(pin->pos(), window + QPoint(37, 21));

    pin->setMousePenetration(true);
    emit pin->mouseThroughCtrl()->toolBar()->sigMove(QPoint(100, 300));
    QCOMPARE(pin->pos(), QPoint(100, 300));
    QCOMPARE(pin->getContentRect().topLeft(), QPoint(115, 315));
    ZOR_TRY_COMPARE(pin->mouseThroughCtrl()->toolBar()->calcRealGlobalGeometry().left(), 115);
    // Its own moves are left alone: a key move lands where it says.
    pin->moveWindowBy(3, 0);
    QCOMPARE(pin->getContentRect().topLeft(), QPoint(118, 315));
    // Locked against moves, the handle moves nothing.
    pin->setLockedDirect(true);
    emit pin->mouseThroughCtrl()->toolBar()->sigMove(QPoint(10, 10));
    QCOMPARE(pin->getContentRect().topLeft(), QPoint(118, 315));
}

void TestPinMouseThrough::shadeMovesFromInside_data()
{
    QTest::addColumn<bool>("shade");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("moved");
    // A press 3 px inside the bottom-right corner, after the pointer hovered
    // there: with the shade the content moves the pin, without it the
    // corner's band resizes it.
    QTest::newRow("shade on: a move") << true << 1.0 << QPointF(100, 20);
    QTest::newRow("shade off: a corner resize") << false << 1.5 << QPointF(50, 25);
}

void TestPinMouseThrough::shadeMovesFromInside()
{
    QFETCH(bool, shade);
    QFETCH(double, zoom);
    QFETCH(QPointF, moved);
    PinWindowPixmap *pin = makePin();
    pin->setWindowShadow(shade);
    const QPointF before = pin->windowData().getPointF(key("CenterPos"));
    const QRect content = pin->getContentRect();
    const QPoint corner(content.x() + content.width() - 3, content.y() + content.height() - 3);
    sendMouse(pin, QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
    drag(pin, corner, corner + QPoint(100, 20));
    QVERIFY2(qAbs(pin->scaleValue() - zoom) < 0.02, qPrintable(QString::number(pin->scaleValue())));
    const QPointF shift = pin->windowData().getPointF(key("CenterPos")) - before;
    QVERIFY2(qAbs(shift.x() - moved.x()) <= 2 && qAbs(shift.y() - moved.y()) <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(shift.x()).arg(shift.y())));
}

void TestPinMouseThrough::globalShortcutCountsAsKey()
{
    // A global shortcut's command closing a locked pin is a key request:
    // refused with the tip, as "Disable close by key" says. From a script
    // outside such a command, nothing asks and nothing refuses.
    Zorbel *zorbel = Zorbel::instance();
    QPointer<PinWindowPixmap> pin = makePin();
    pin->setLockedDirect(true);
    zorbel->beginTrigger(Zorbel::TriggerGlobalAction);
    pin->closePin();
    zorbel->endTrigger(Zorbel::TriggerGlobalAction);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pin);
    QVERIFY(pin->isVisible());
    QCOMPARE(tipOf(pin), QStringLiteral("Locked, right click to unlock"));

    // Unlocked, the shortcut closes it without the key question.
    pin->setLockedDirect(false);
    zorbel->beginTrigger(Zorbel::TriggerGlobalAction);
    pin->closePin();
    zorbel->endTrigger(Zorbel::TriggerGlobalAction);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pin || !pin->isVisible());

    QPointer<PinWindowPixmap> scripted = makePin();
    scripted->setLockedDirect(true);
    scripted->closePin();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!scripted || !scripted->isVisible());
}

void TestPinMouseThrough::renders_data()
{
    addThemeRatioRows();
}

// The pin, its bar above it and the guide pointing at the bar's handle, as
// they stand on the screen.
void TestPinMouseThrough::renders()
{
    QFETCH(int, theme);
    QFETCH(double, ratio);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    ZorStyleTheme::instance()->realLoadMainQss();
    PinWindowPixmap *pin = makePin(QSize(360, 160), QPoint(120, 330));
    pin->setMousePenetration(true);
    MouseThroughCtrl *ctrl = pin->mouseThroughCtrl();
    ZOR_TRY_VERIFY(guideVisible(ctrl));
    QCoreApplication::sendPostedEvents();
    ActionsBar *bar = ctrl->toolBar();
    ZorFeatureGuidePanel *guide = ctrl->guidePanel();
    const QRect pinRect = pin->geometry();
    const QRect barRect(bar->getPosGlobal(), bar->size());
    const QRect guideRect = guide->geometry();
    const QRect all = pinRect.united(barRect).united(guideRect).adjusted(-10, -10, 10, 10);
    QImage canvas(all.size() * ratio, QImage::Format_ARGB32);
    canvas.fill(theme == ZorStyleTheme::Light ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x20, 0x20, 0x20));
    {
        QPainter painter(&canvas);
        painter.drawImage((pinRect.topLeft() - all.topLeft()) * ratio, renderPinAt(pin, ratio));
        painter.drawImage((barRect.topLeft() - all.topLeft()) * ratio, renderWidgetAt(bar, ratio));
        painter.drawImage((guideRect.topLeft() - all.topLeft()) * ratio, renderWidgetAt(guide, ratio));
    }
    // The bar's panel sits right above the content.
    const QRect panel = bar->calcRealGlobalGeometry();
    QCOMPARE(panel.top() + panel.height(), pin->getContentRect().top());
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const QString name = QStringLiteral("pin-interaction-penetration-%1-r%2.png")
                                 .arg(theme == ZorStyleTheme::Light ? "light" : "dark")
                                 .arg(ratio);
        QVERIFY(canvas.save(QDir(folder).filePath(name)));
    }
}

PIN_TEST_MAIN(TestPinMouseThrough)
#include "test_pinmousethrough.moc"
