#include "zw2basewidget.h"
#include "zw2basewindow.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"

#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QSignalSpy>
#include <limits>

using namespace ZorWidget2;

namespace {

// Sets a style sheet whenever the theme changes, as hosts do.
class SheetWidget : public BaseWidget
{
public:
    using BaseWidget::BaseWidget;
    int themeCalls = 0;

protected:
    void onThemeChanged() override
    {
        ++themeCalls;
        setStyleSheet(QStringLiteral("background: %1;").arg(ColorTheme().surface.name()));
    }
};

class CountingWidget : public BaseWidget
{
public:
    using BaseWidget::BaseWidget;
    int themeCalls = 0;

protected:
    void onThemeChanged() override { ++themeCalls; }
};

const int kDerived[] = {0, 1, 2, 3, 4, 5, 58};

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void recordsHoldEveryRole();
    void defaultAccentRestoresDerivedRoles();
    void accentAlphaIsForcedOpaque();
    void invalidAccentIsRefused();
    void nearWhiteAccentUsesDarkInk();
    void scaleFactor_data();
    void scaleFactor();
    void equalModeIsSilent();
    void animationSwitch();
    void widgetOutsideWindowFollowsGlobalMode();
    void destroyedManagedWidgetIsDropped();
    void sheetSetOnThemeChangeRefreshesOnce();
    void pixelRatioOfWidgets();
    void themeWalkSkipsNestedWindows();
    void kitFontReachesEveryWidget();
    void followsTheProgramTheme();
};

void TestTheme::cleanup()
{
    ThemeControl *control = ThemeControl::instance();
    control->setThemeMode(ThemeControl::Light);
    control->setAccentColor(QColor(0x04, 0x85, 0xF7));
    control->setUiScaleFactor(1.0);
    control->setAnimationEnable(true);
}

void TestTheme::recordsHoldEveryRole()
{
    const SemanticTheme light = genLightSemanticTheme();
    const SemanticTheme dark = genDarkSemanticTheme();
    for (int i = 0; i < SemanticTheme::RoleCount; ++i) {
        QVERIFY2(light.role(i).isValid(), qPrintable(QString::number(i)));
        QVERIFY2(dark.role(i).isValid(), qPrintable(QString::number(i)));
    }
    QCOMPARE(light.role(6), QColor(0xF5, 0xF5, 0xF5));
    QCOMPARE(dark.role(63), QColor(0x22, 0x23, 0x26));
    QCOMPARE(light.surfaceTransparent.alphaF(), QColor::fromRgbF(1, 1, 1, 0.0001).alphaF());
    QCOMPARE(dark.segment, QColor::fromRgbF(0.9038461447, 0.9230768681, 1.0, 0.16));
    QCOMPARE(light.onSurface, QColor::fromRgbF(0.9307767153, 0.9307767153, 0.9307767153, 1.0));
    QCOMPARE(ThemeControl::instance()->accentColor(), QColor(0x04, 0x85, 0xF7));
}

void TestTheme::defaultAccentRestoresDerivedRoles()
{
    ThemeControl *control = ThemeControl::instance();
    control->setAccentColor(QColor(0xE0, 0x30, 0x90));
    QVERIFY(control->colorTheme(ThemeControl::Light).accent != genLightSemanticTheme().accent);
    control->setAccentColor(QColor(QStringLiteral("#0485F7")));
    const SemanticTheme light = genLightSemanticTheme();
    const SemanticTheme dark = genDarkSemanticTheme();
    for (int i : kDerived) {
        QCOMPARE(control->colorTheme(ThemeControl::Light).role(i), light.role(i));
        QCOMPARE(control->colorTheme(ThemeControl::Dark).role(i), dark.role(i));
    }
}

void TestTheme::accentAlphaIsForcedOpaque()
{
    ThemeControl *control = ThemeControl::instance();
    QSignalSpy spy(control, &ThemeControl::sigThemeChanged);
    control->setAccentColor(QColor(0x20, 0xA0, 0x40, 128));
    QCOMPARE(control->accentColor(), QColor(0x20, 0xA0, 0x40, 255));
    QCOMPARE(spy.count(), 1);
    control->setAccentColor(QColor(0x20, 0xA0, 0x40, 7));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(control->colorTheme(ThemeControl::Light).accentSoft.alphaF(), QColor::fromRgbF(0, 0, 0, 0.15).alphaF());
}

void TestTheme::invalidAccentIsRefused()
{
    ThemeControl *control = ThemeControl::instance();
    QSignalSpy spy(control, &ThemeControl::sigThemeChanged);
    QTest::ignoreMessage(QtWarningMsg, "[ThemeControl::setAccentColor] Invalid accent color");
    control->setAccentColor(QColor());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(control->accentColor(), QColor(0x04, 0x85, 0xF7));
}

void TestTheme::nearWhiteAccentUsesDarkInk()
{
    ThemeControl *control = ThemeControl::instance();
    const QColor accent(0xF4, 0xF4, 0xF6);
    control->setAccentColor(accent);
    const QColor darkInk(0x18, 0x18, 0x1B);
    const SemanticTheme &light = control->colorTheme(ThemeControl::Light);
    QCOMPARE(light.accentForeground, darkInk);
    QCOMPARE(light.focus, darkInk);
    QVERIFY(contrastRatio(light.accentHover, accent) >= 1.2);
    QVERIFY(light.accentHover.lightnessF() < accent.lightnessF());
    QVERIFY(light.accentHover != darkInk);
    // Dark surface #18181B contrasts well with a near-white accent.
    QCOMPARE(control->colorTheme(ThemeControl::Dark).focus, accent);
}

void TestTheme::scaleFactor_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("warns");
    QTest::newRow("zero") << 0.0 << true;
    QTest::newRow("negative") << -1.0 << true;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << true;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << true;
    QTest::newRow("fuzzy equal") << 1.0 + 1e-15 << false;
}

void TestTheme::scaleFactor()
{
    QFETCH(double, factor);
    QFETCH(bool, warns);
    ThemeControl *control = ThemeControl::instance();
    QSignalSpy spy(control, &ThemeControl::sigUiScaleFactorChanged);
    if (warns)
        QTest::ignoreMessage(QtWarningMsg,
                             "[ThemeControl::setUiScaleFactor] UI scale factor must be finite and greater than zero");
    control->setUiScaleFactor(factor);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(control->uiScaleFactor(), 1.0);
    control->setUiScaleFactor(1.5);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 1.5);
}

void TestTheme::equalModeIsSilent()
{
    ThemeControl *control = ThemeControl::instance();
    BaseWindow window;
    QSignalSpy spy(control, &ThemeControl::sigThemeChanged);
    QSignalSpy windowSpy(&window, &BaseWindow::sigThemeChanged);
    control->setThemeMode(ThemeControl::Light);
    // A pause: setting the mode it already has notifies no one.
    zorTestPause(10);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(windowSpy.count(), 0);
}

void TestTheme::animationSwitch()
{
    ThemeControl *control = ThemeControl::instance();
    QSignalSpy spy(control, &ThemeControl::sigAnimationEnableChanged);
    BaseWidget widget;
    QVERIFY(widget.AnimationEnable());
    control->setAnimationEnable(false);
    control->setAnimationEnable(false);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QVERIFY(!widget.AnimationEnable());
}

void TestTheme::widgetOutsideWindowFollowsGlobalMode()
{
    ThemeControl *control = ThemeControl::instance();
    QCOMPARE(&control->colorTheme(static_cast<const QWidget *>(nullptr)), &control->currentColorTheme());
    QWidget plain;
    BaseWidget child(&plain);
    control->setThemeMode(ThemeControl::Dark);
    QCOMPARE(child.ColorTheme().surface, genDarkSemanticTheme().surface);
    control->setThemeMode(ThemeControl::Light);
    QCOMPARE(child.ColorTheme().surface, genLightSemanticTheme().surface);
}

void TestTheme::destroyedManagedWidgetIsDropped()
{
    ThemeControl *control = ThemeControl::instance();
    auto *widget = new QWidget;
    control->addWindowToManage(widget);
    control->addWindowToManage(widget);
    QVERIFY(control->isWindowManaged(widget));
    delete widget;
    QVERIFY(!control->isWindowManaged(widget));
    // Walks over the managed set must not touch the destroyed widget.
    control->refreshAllWindows();
    QFont font = control->currentFont();
    font.setPixelSize(17);
    control->setFont(font);
    control->setFont(QApplication::font());
}

void TestTheme::sheetSetOnThemeChangeRefreshesOnce()
{
    BaseWindow window;
    auto *widget = new SheetWidget(&window);
    window.setMainWidget(widget);
    window.resize(240, 160);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, zorTestCeiling(kZorTestWaitMs)));
    QSignalSpy spy(&window, &BaseWindow::sigThemeChanged);
    const int before = widget->themeCalls;
    ThemeControl::instance()->setThemeMode(ThemeControl::Dark);
    // One call from the global signal, one from the window's single refresh.
    ZOR_TRY_COMPARE(widget->themeCalls - before, 2);
    ZOR_TRY_COMPARE(spy.count(), 2);
    // A pause: no further refresh follows.
    zorTestPause(50);
    QCOMPARE(widget->themeCalls - before, 2);
    QCOMPARE(spy.count(), 2);
}

void TestTheme::pixelRatioOfWidgets()
{
    ThemeControl *control = ThemeControl::instance();
    BaseWidget loose;
    QCOMPARE(loose.PixelRatio(), 1.0);
    control->setUiScaleFactor(1.5);
    QCOMPARE(loose.PixelRatio(), 1.5);
    control->setUiScaleFactor(1.0);

    BaseWindow window;
    auto *inner = new BaseWidget;
    window.setMainWidget(inner);
    QSignalSpy spy(&window, &BaseWindow::sigPixelRatioChanged);
    control->setUiScaleFactor(2.0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(inner->PixelRatio(), 2.0);
    QCOMPARE(window.PixelRatio(), 2.0);
    BaseWidget::refreshPixelRatioMetrics(nullptr);
}

void TestTheme::themeWalkSkipsNestedWindows()
{
    QWidget container;
    auto *outer = new CountingWidget(&container);
    auto *nested = new BaseWindow(&container);
    nested->setWindowFlags(Qt::Widget);
    auto *inside = new CountingWidget(nested);
    BaseWidget::refreshTheme(&container);
    QCOMPARE(outer->themeCalls, 1);
    QCOMPARE(inside->themeCalls, 0);
}

void TestTheme::kitFontReachesEveryWidget()
{
    QWidget parent;
    QFont other = parent.font();
    other.setPixelSize(31);
    parent.setFont(other);
    auto *child = new BaseWidget(&parent);
    QFont kit = ThemeControl::instance()->currentFont();
    kit.setPixelSize(19);
    ThemeControl::instance()->setFont(kit);
    QCOMPARE(child->font().pixelSize(), 19);
    ThemeControl::instance()->setFont(QApplication::font());
}

ZW2_TEST_MAIN(TestTheme)
void TestTheme::followsTheProgramTheme()
{
    ThemeControl *control = ThemeControl::instance();
    ZorStyleTheme *program = ZorStyleTheme::instance();
    program->setThemeMode(ZorStyleTheme::Light);
    QCOMPARE(control->currentThemeMode(), ThemeControl::Light);
    program->setThemeMode(ZorStyleTheme::Dark);
    QCOMPARE(control->currentThemeMode(), ThemeControl::Dark);
    program->setThemeMode(ZorStyleTheme::Light);
    QCOMPARE(control->currentThemeMode(), ThemeControl::Light);
}

#include "test_zw2theme.moc"
