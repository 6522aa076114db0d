#include "zw2basewindow.h"
#include "zw2themecontrol.h"
#include "zw2windowtitlebar.h"
#include "zw2testsupport.h"
#include "zorbelicon.h"
#include "zortesttime.h"

#include <QLabel>
#include <QSignalSpy>

using namespace ZorWidget2;

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, QPoint global, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Press at a point of the widget, drag by delta and release.
void drag(QWidget *widget, QPoint pos, QPoint delta)
{
    const QPoint global = widget->mapToGlobal(pos);
    sendMouse(widget, QEvent::MouseButtonPress, pos, global, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, pos + delta, global + delta, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, pos + delta, global + delta, Qt::NoButton);
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void edgeBand_data();
    void edgeBand();
    void fixedWidthHasNoSideEdges();
    void pixelRatioNotificationsCoalesce();
    void lightWindowInDarkApplication();
    void foreignTitleBarRefused();
    void fallbackLeftResizeClamps();
    void dragOnTitleMovesWindow();
    void controlButtonZeroKeepsClose();
    void groupBitsCompletedOnce();
    void titleElision();
    void overlayOnDarkKeepsDefaults();
    void buttonHeight();
    void windowButtonsFollowBits();
    void closeButtonCloses();
    void centerWidgetMovesBetweenBars();
};

void TestWindow::initTestCase()
{
    ZorbelIcon::Init();
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestWindow::cleanup()
{
    ThemeControl::instance()->setUiScaleFactor(1.0);
    ThemeControl::instance()->setThemeMode(ThemeControl::Light);
    ThemeControl::instance()->setAccentColor(QColor(0x04, 0x85, 0xF7));
}

void TestWindow::edgeBand_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("band");
    QTest::newRow("r2") << 2.0 << 10;
    QTest::newRow("r1.25") << 1.25 << 6;
    QTest::newRow("r1") << 1.0 << 5;
}

void TestWindow::edgeBand()
{
    QFETCH(double, scale);
    QFETCH(int, band);
    ThemeControl::instance()->setUiScaleFactor(scale);
    BaseWindow window;
    window.resize(400, 300);
    QCOMPARE(window.resizeEdgesAt(QPoint(band - 1, 150)), Qt::Edges(Qt::LeftEdge));
    QCOMPARE(window.resizeEdgesAt(QPoint(band, 150)), Qt::Edges());
    QCOMPARE(window.resizeEdgesAt(QPoint(400 - band, 150)), Qt::Edges(Qt::RightEdge));
    QCOMPARE(window.resizeEdgesAt(QPoint(0, 299)), Qt::Edges(Qt::LeftEdge | Qt::BottomEdge));
    window.setMouseResizeEnabled(false);
    QCOMPARE(window.resizeEdgesAt(QPoint(0, 0)), Qt::Edges());
}

void TestWindow::fixedWidthHasNoSideEdges()
{
    BaseWindow window;
    window.setFixedWidth(400);
    window.resize(400, 300);
    QCOMPARE(window.resizeEdgesAt(QPoint(1, 150)), Qt::Edges());
    QCOMPARE(window.resizeEdgesAt(QPoint(398, 150)), Qt::Edges());
    QCOMPARE(window.resizeEdgesAt(QPoint(200, 1)), Qt::Edges(Qt::TopEdge));
}

void TestWindow::pixelRatioNotificationsCoalesce()
{
    BaseWindow window;
    QSignalSpy spy(&window, &BaseWindow::sigPixelRatioChanged);
    ThemeControl *control = ThemeControl::instance();
    control->blockSignals(true);
    control->setUiScaleFactor(2.0);
    control->blockSignals(false);
    window.schedulePixelRatioRefresh();
    window.schedulePixelRatioRefresh();
    window.schedulePixelRatioRefresh();
    QCOMPARE(spy.count(), 0);
    ZOR_TRY_COMPARE(spy.count(), 1);
    // A pause: no second notification follows the first.
    zorTestPause(20);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(window.PixelRatio(), 2.0);
    window.schedulePixelRatioRefresh();
    // A pause: a refresh at an unchanged ratio notifies no one.
    zorTestPause(20);
    QCOMPARE(spy.count(), 1);
}

void TestWindow::lightWindowInDarkApplication()
{
    ThemeControl::instance()->setThemeMode(ThemeControl::Dark);
    BaseWindow window;
    auto *inner = new BaseWidget;
    window.setMainWidget(inner);
    QCOMPARE(inner->ColorTheme().surface, genDarkSemanticTheme().surface);
    QSignalSpy spy(&window, &BaseWindow::sigThemeChanged);
    window.setThemeMode(BaseWindow::LightMode);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(inner->ColorTheme().surface, genLightSemanticTheme().surface);
    QTest::ignoreMessage(QtWarningMsg, "[BaseWindow::setThemeMode] Invalid theme mode");
    window.setThemeMode(BaseWindow::ThemeMode(3));
    QCOMPARE(window.themeMode(), BaseWindow::LightMode);
}

void TestWindow::foreignTitleBarRefused()
{
    BaseWindow first;
    BaseWindow second;
    auto *bar = new WindowTitleBar;
    first.setWindowTitleBar(bar);
    QCOMPARE(first.windowTitleBar(), bar);
    QTest::ignoreMessage(QtWarningMsg,
                         "[BaseWindow::setWindowTitleBar] WindowTitleBar already belongs to another BaseWindow");
    second.setWindowTitleBar(bar);
    QCOMPARE(second.windowTitleBar(), nullptr);
    QCOMPARE(first.windowTitleBar(), bar);
}

void TestWindow::fallbackLeftResizeClamps()
{
    BaseWindow window;
    window.setMinimumWidth(200);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, zorTestCeiling(kZorTestWaitMs)));
    const QRect before = window.geometry();
    const QPoint pos(2, 100);
    const QPoint global = window.mapToGlobal(pos);
    sendMouse(&window, QEvent::MouseButtonPress, pos, global, Qt::LeftButton);
    sendMouse(&window, QEvent::MouseMove, pos + QPoint(40, 0), global + QPoint(40, 0), Qt::LeftButton);
    QCOMPARE(window.geometry().width(), 260);
    QCOMPARE(window.geometry().right(), before.right());
    sendMouse(&window, QEvent::MouseMove, pos + QPoint(500, 0), global + QPoint(500, 0), Qt::LeftButton);
    QCOMPARE(window.geometry().width(), 200);
    QCOMPARE(window.geometry().right(), before.right());
    sendMouse(&window, QEvent::MouseButtonRelease, pos, global, Qt::NoButton);
}

void TestWindow::dragOnTitleMovesWindow()
{
    BaseWindow window;
    auto *bar = new WindowTitleBar;
    window.setWindowTitleBar(bar);
    window.setWindowTitle(QStringLiteral("Presets"));
    window.setGeometry(100, 100, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, zorTestCeiling(kZorTestWaitMs)));
    QSignalSpy started(&window, &BaseWindow::sigMoveStart);
    QSignalSpy ended(&window, &BaseWindow::sigMoveEnd);
    const QPoint before = window.pos();
    drag(bar, bar->titleLabel()->geometry().center(), QPoint(30, 20));
    QCOMPARE(window.pos(), before + QPoint(30, 20));
    QCOMPARE(started.count(), 1);
    QCOMPARE(ended.count(), 1);

    WindowTitleButton *pin = bar->buttonGroup()->topmostButton();
    const QPoint pinBefore = window.pos();
    drag(pin, pin->rect().center(), QPoint(30, 20));
    QCOMPARE(window.pos(), pinBefore);
}

void TestWindow::controlButtonZeroKeepsClose()
{
    WindowTitleBar bar;
    bar.setControlButton(0);
    QCOMPARE(bar.controlButton(), 8);
    QCOMPARE(bar.buttonGroup()->width(), 66);
    QVERIFY(bar.buttonGroup()->topmostButton()->isHidden());
    bar.setTopmostButtonVisible(true);
    QCOMPARE(bar.controlButton(), 9);
    QCOMPARE(bar.buttonGroup()->width(), 66 + 28);
}

void TestWindow::groupBitsCompletedOnce()
{
    WindowTitleBar bar;
    bar.setControlButton(0);
    QSignalSpy spy(&bar, &WindowTitleBar::sigControlButtonChanged);
    bar.buttonGroup()->setControlButton(7);
    QCOMPARE(bar.controlButton(), 15);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 15);
}

void TestWindow::titleElision()
{
    BaseWindow window;
    auto *bar = new WindowTitleBar;
    window.setWindowTitleBar(bar);
    const QString title = QStringLiteral("A rather long window title that cannot fit in a narrow window");
    window.setWindowTitle(title);
    window.resize(320, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, zorTestCeiling(kZorTestWaitMs)));
    QLabel *label = bar->titleLabel();
    QVERIFY(label->text() != title);
    QCOMPARE(label->toolTip(), title);
    window.resize(1200, 200);
    ZOR_TRY_COMPARE(label->text(), title);
    QCOMPARE(label->toolTip(), QString());
    QCOMPARE(bar->accessibleDescription(), title);
}

void TestWindow::overlayOnDarkKeepsDefaults()
{
    WindowTitleBar bar;
    bar.setAppearance(WindowTitleBar::OverlayOnDark);
    ThemeControl::instance()->setAccentColor(QColor(0xD0, 0x20, 0x20));
    QCOMPARE(bar.controlTheme().accent, QColor(0x04, 0x85, 0xF7));
    QCOMPARE(bar.titleLabel()->palette().color(QPalette::Active, QPalette::WindowText), QColor(0xFC, 0xFC, 0xFC));
    bar.setAppearance(WindowTitleBar::Standard);
    QCOMPARE(bar.controlTheme().accent, QColor(0xD0, 0x20, 0x20));
}

void TestWindow::buttonHeight()
{
    WindowTitleBarButtonGroup group;
    group.setButtonHeight(40);
    QCOMPARE(group.height(), 40);
    QCOMPARE(group.topmostButton()->width(), 35);
    QTest::ignoreMessage(QtWarningMsg, "[WindowTitleBarButtonGroup::setButtonHeight] Invalid button height");
    group.setButtonHeight(0);
    QCOMPARE(group.buttonHeight(), 40.0);
}

void TestWindow::windowButtonsFollowBits()
{
    BaseWindow window;
    auto *bar = new WindowTitleBar;
    window.setWindowTitleBar(bar);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, zorTestCeiling(kZorTestWaitMs)));
    WindowTitleBarButtonGroup *group = bar->buttonGroup();
    WindowTitleButton *close = group->windowButton(WindowTitleButton::Close);
    WindowTitleButton *minimize = group->windowButton(WindowTitleButton::Minimize);
    WindowTitleButton *zoom = group->windowButton(WindowTitleButton::MaximizeRestore);
    QVERIFY(close->isVisible());
    QVERIFY(minimize->isEnabled());
    QVERIFY(zoom->isEnabled());
    // Button i at i * 20 + 6 + (20 - w) / 2, centred in the 32 high title.
    QCOMPARE(close->geometry(), QRect(7, 7, 18, 18));
    QCOMPARE(minimize->x(), 27);
    QCOMPARE(zoom->x(), 47);
    bar->setMinimizeButtonVisible(false);
    QVERIFY(!minimize->isEnabled());
    QVERIFY(zoom->isEnabled());
    bar->setMaximizeButtonVisible(false);
    QVERIFY(!zoom->isEnabled());
    bar->setEnabled(false);
    QVERIFY(!close->isEnabled());

    BaseWindow bare;
    bare.resize(300, 200);
    bare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bare, zorTestCeiling(kZorTestWaitMs)));
    bare.windowTitleBarButtonGroup()->setControlButton(7);
    QVERIFY(bare.windowTitleBarButtonGroup()->windowButton(WindowTitleButton::Close)->isHidden());
}

void TestWindow::closeButtonCloses()
{
    BaseWindow window;
    window.setWindowTitleBar(new WindowTitleBar);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, zorTestCeiling(kZorTestWaitMs)));
    QSignalSpy minimize(window.windowTitleBar(), &WindowTitleBar::sigMinimizeRequested);
    window.windowTitleBarButtonGroup()->windowButton(WindowTitleButton::Minimize)->click();
    QCOMPARE(minimize.count(), 1);
    window.windowTitleBarButtonGroup()->windowButton(WindowTitleButton::Close)->click();
    QVERIFY(!window.isVisible());
}

void TestWindow::centerWidgetMovesBetweenBars()
{
    QWidget host;
    auto *first = new WindowTitleBar(&host);
    auto *second = new WindowTitleBar(&host);
    auto *centre = new QLabel(QStringLiteral("centre"));
    first->setCenterWidget(centre);
    QVERIFY(first->titleLabel()->isHidden());
    second->setCenterWidget(centre);
    QCOMPARE(first->centerWidget(), nullptr);
    QVERIFY(!first->titleLabel()->isHidden());
    QCOMPARE(second->centerWidget(), centre);
    second->setCenterWidget(second->titleLabel());
    QCOMPARE(second->centerWidget(), nullptr);
    QTest::ignoreMessage(QtWarningMsg, "[WindowTitleBar::setCenterWidget] Invalid center widget hierarchy");
    second->setCenterWidget(&host);
}

ZW2_TEST_MAIN(TestWindow)
#include "test_zw2window.moc"
