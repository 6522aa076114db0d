#include "zw2buttoninteraction.h"
#include "zw2divider.h"
#include "zw2iconbutton.h"
#include "zw2pushbutton.h"
#include "zw2scrollbar.h"
#include "zw2switchtoggle.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"
#include "zorbelicon.h"
#include "zorlookcheck.h"

#include <QAccessible>
#include <QHash>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <limits>

using namespace ZorWidget2;

namespace {

void pressKey(QWidget *widget, int key, bool autoRepeat = false)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(widget, &event);
}

void releaseKey(QWidget *widget, int key, bool autoRepeat = false)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(widget, &event);
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void sendFocusIn(QWidget *widget, Qt::FocusReason reason)
{
    QFocusEvent event(QEvent::FocusIn, reason);
    QApplication::sendEvent(widget, &event);
}

QWheelEvent wheel(QPoint pixel, QPoint angle)
{
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), pixel, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
}

} // namespace

class TestControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pushButtonSize_data();
    void pushButtonSize();
    void pushButtonKeepsLayoutWidth();
    void pushButtonReleaseOutside();
    void pushButtonHeldSpaceClicksOnce();
    void pushButtonDisabledNeverClicks();
    void pushButtonFocusRing();
    void pushButtonSetters();
    void pushButtonAccessibleName();
    void pushButtonLabelReads_data();
    void pushButtonLabelReads();
    void transitionDurations();
    void iconButtonSize_data();
    void iconButtonSize();
    void iconButtonClicks();
    void switchGeometry();
    void switchReleaseOutside();
    void switchKeys();
    void switchDisabledReleasesPress();
    void dividerOpacity_data();
    void dividerOpacity();
    void dividerLength_data();
    void dividerLength();
    void dividerSizeHints();
    void scrollThumb();
    void scrollRange();
    void scrollWheel_data();
    void scrollWheel();
    void scrollDisableMidDrag();
    void scrollPressZones();
};

void TestControls::init()
{
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestControls::cleanup()
{
    ThemeControl::instance()->setUiScaleFactor(1.0);
    ThemeControl::instance()->setAnimationEnable(true);
}

void TestControls::pushButtonSize_data()
{
    QTest::addColumn<int>("appearance");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("size");
    QTest::newRow("filled") << int(PushButton::Filled) << 1.0 << QSize(24, 24);
    QTest::newRow("link") << int(PushButton::Link) << 1.0 << QSize(24, 24);
    QTest::newRow("toolbar") << int(PushButton::Toolbar) << 1.0 << QSize(24, 28);
    QTest::newRow("embedded") << int(PushButton::EmbeddedAccent) << 1.0 << QSize(24, 30);
    QTest::newRow("embedded r2") << int(PushButton::EmbeddedAccent) << 2.0 << QSize(48, 60);
}

void TestControls::pushButtonSize()
{
    QFETCH(int, appearance);
    QFETCH(double, scale);
    QFETCH(QSize, size);
    ThemeControl::instance()->setUiScaleFactor(scale);
    PushButton button;
    button.setAppearance(PushButton::Appearance(appearance));
    QCOMPARE(button.size(), size);
    QCOMPARE(button.sizeHint(), size);
}

void TestControls::pushButtonKeepsLayoutWidth()
{
    PushButton button(QStringLiteral("Save"));
    const int automatic = button.width();
    QVERIFY(automatic > 24);
    button.setText(QStringLiteral("Save everything now"));
    QVERIFY(button.width() > automatic);
    button.resize(200, button.height());
    button.setText(QStringLiteral("Go"));
    QCOMPARE(button.width(), 200);

    PushButton iconLink(QStringLiteral("Link"));
    const int plain = iconLink.width();
    iconLink.setIconChar(QChar(0xE6EC));
    QCOMPARE(iconLink.width(), plain + 22);
}

void TestControls::pushButtonReleaseOutside()
{
    PushButton button(QStringLiteral("Press"));
    button.show();
    QSignalSpy clicked(&button, &PushButton::sigClicked);
    sendMouse(&button, QEvent::MouseButtonPress, QPoint(5, 5));
    QCOMPARE(button.interactionProgress(), 2.0);
    sendMouse(&button, QEvent::MouseMove, QPoint(-20, 5));
    QCOMPARE(button.interactionProgress(), 0.0);
    sendMouse(&button, QEvent::MouseButtonRelease, QPoint(-20, 5), Qt::NoButton);
    QCOMPARE(clicked.count(), 0);

    sendMouse(&button, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(&button, QEvent::MouseMove, QPoint(-20, 5));
    sendMouse(&button, QEvent::MouseMove, QPoint(6, 6));
    QCOMPARE(button.interactionProgress(), 2.0);
    sendMouse(&button, QEvent::MouseButtonRelease, QPoint(6, 6), Qt::NoButton);
    QCOMPARE(clicked.count(), 1);
}

void TestControls::pushButtonHeldSpaceClicksOnce()
{
    PushButton button(QStringLiteral("Hold"));
    QSignalSpy clicked(&button, &PushButton::sigClicked);
    pressKey(&button, Qt::Key_Space);
    QCOMPARE(button.interactionProgress(), 2.0);
    QVERIFY(button.isFocusVisible());
    for (int i = 0; i < 5; ++i) {
        pressKey(&button, Qt::Key_Space, true);
        releaseKey(&button, Qt::Key_Space, true);
    }
    QCOMPARE(clicked.count(), 0);
    releaseKey(&button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
    releaseKey(&button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
}

void TestControls::pushButtonDisabledNeverClicks()
{
    PushButton button(QStringLiteral("Off"));
    button.show();
    button.setEnabled(false);
    QSignalSpy clicked(&button, &PushButton::sigClicked);
    button.click();
    sendMouse(&button, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(&button, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    pressKey(&button, Qt::Key_Return);
    releaseKey(&button, Qt::Key_Return);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(button.interactionProgress(), 0.0);
}

void TestControls::pushButtonFocusRing()
{
    PushButton button(QStringLiteral("Focus"));
    sendFocusIn(&button, Qt::TabFocusReason);
    QVERIFY(button.isFocusVisible());
    sendFocusIn(&button, Qt::MouseFocusReason);
    QVERIFY(!button.isFocusVisible());
    sendFocusIn(&button, Qt::BacktabFocusReason);
    QVERIFY(button.isFocusVisible());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&button, &out);
    QVERIFY(!button.isFocusVisible());
}

void TestControls::pushButtonLabelReads_data()
{
    QTest::addColumn<int>("appearance");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("progress");
    const struct
    {
        const char *name;
        PushButton::Appearance appearance;
        PushButton::Status status;
    } kinds[] = {
        {"normal", PushButton::Filled, PushButton::Normal},
        {"recommended", PushButton::Filled, PushButton::Recommended},
        {"warning", PushButton::Filled, PushButton::Warning},
        {"error", PushButton::Filled, PushButton::Error},
        {"success", PushButton::Filled, PushButton::Success},
        {"recommended toolbar", PushButton::Toolbar, PushButton::Recommended},
        {"link", PushButton::Link, PushButton::Normal},
        {"embedded", PushButton::EmbeddedAccent, PushButton::Normal},
    };
    for (const auto &kind : kinds) {
        for (bool dark : {false, true}) {
            for (double progress : {0.0, 1.0}) {
                QTest::addRow("%s/%s/%s", kind.name, dark ? "dark" : "light", progress > 0 ? "hover" : "rest")
                    << int(kind.appearance) << int(kind.status) << dark << progress;
            }
        }
    }
}

// The label against the commonest colour of the button as it shows on the
// surface: at least 4.5:1 whatever the kit's role colours are.
void TestControls::pushButtonLabelReads()
{
    QFETCH(int, appearance);
    QFETCH(int, status);
    QFETCH(bool, dark);
    QFETCH(double, progress);
    ThemeControl::instance()->setThemeMode(dark ? ThemeControl::Dark : ThemeControl::Light);
    const auto restore = qScopeGuard([] { ThemeControl::instance()->setThemeMode(ThemeControl::Light); });
    PushButton button(QStringLiteral("Enter next step"), PushButton::Status(status));
    button.setAppearance(PushButton::Appearance(appearance));
    button.setInteractionProgress(progress);
    const SemanticTheme &theme = button.ColorTheme();
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(theme.surface);
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // The inner box, clear of the border and the rounded corners.
    const QRect inner = image.rect().adjusted(4, 4, -4, -4);
    QHash<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    const QColor text = ZorLookCheck::mostDistinct(image, QColor(background), inner);
    const double ratio = contrastRatio(text, QColor(background));
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2 is %3:1")
                                          .arg(text.name(), QColor(background).name())
                                          .arg(ratio, 0, 'f', 2)));
}

void TestControls::pushButtonSetters()
{
    PushButton button(QStringLiteral("A"));
    QSignalSpy texts(&button, &PushButton::sigTextChanged);
    QSignalSpy statuses(&button, &PushButton::sigStatusChanged);
    button.setText(QStringLiteral("A"));
    button.setStatus(PushButton::Normal);
    QCOMPARE(texts.count(), 0);
    QCOMPARE(statuses.count(), 0);
    button.setStatus(PushButton::Error);
    QCOMPARE(statuses.count(), 1);
    button.setHorizontalPadding(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(button.horizontalPadding(), 12.0);
    button.setHorizontalPadding(-5);
    QCOMPARE(button.horizontalPadding(), 0.0);
    button.setInteractionProgress(7);
    QCOMPARE(button.interactionProgress(), 2.0);
}

void TestControls::pushButtonAccessibleName()
{
    PushButton button(QStringLiteral("Upload"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&button);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Upload"));
    QAccessibleActionInterface *action = iface->actionInterface();
    QVERIFY(action);
    QSignalSpy clicked(&button, &PushButton::sigClicked);
    action->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 1);
}

void TestControls::transitionDurations()
{
    using namespace Internal::ButtonInteraction;
    QCOMPARE(transitionDuration(0, 1), 120);
    QCOMPARE(transitionDuration(1, 0), 120);
    QCOMPARE(transitionDuration(1, 2), 80);
    QCOMPARE(transitionDuration(2, 1), 100);
    QCOMPARE(blendColor(QColor(0, 0, 0, 0), QColor(200, 100, 50, 255), 2.0), QColor(200, 100, 50, 255));
}

void TestControls::iconButtonSize_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("glyph");
    QTest::newRow("r1") << 1.0 << 24 << 16.0;
    QTest::newRow("r1.5") << 1.5 << 36 << 24.0;
    QTest::newRow("r2") << 2.0 << 48 << 32.0;
}

void TestControls::iconButtonSize()
{
    QFETCH(double, scale);
    QFETCH(int, side);
    QFETCH(double, glyph);
    ZorbelIcon::Init();
    ThemeControl::instance()->setUiScaleFactor(scale);
    IconButton button(QChar(0xE6EC));
    button.updateMetrics();
    QCOMPARE(button.size(), QSize(side, side));
    button.grab();
    QCOMPARE(button.cachedGlyphSize(), glyph);
    button.setIconChar(QChar(0xE6C8));
    QCOMPARE(button.size(), QSize(side, side));
    QCOMPARE(button.cachedGlyphSize(), -1.0);
}

void TestControls::iconButtonClicks()
{
    IconButton button(QChar(0xE6EC));
    QSignalSpy clicked(&button, &IconButton::sigClicked);
    QCOMPARE(button.accessibleName(), QStringLiteral("Icon button"));
    pressKey(&button, Qt::Key_Return);
    releaseKey(&button, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
    button.setEnabled(false);
    button.click();
    QCOMPARE(clicked.count(), 1);
}

void TestControls::switchGeometry()
{
    SwitchToggle toggle;
    QCOMPARE(toggle.size(), QSize(32, 24));
    QCOMPARE(toggle.knobRect(), QRectF(2, 5, 14, 14));
    QSignalSpy toggled(&toggle, &SwitchToggle::sigToggled);
    toggle.setChecked(true);
    toggle.setChecked(true);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QCOMPARE(toggle.knobPosition(), 1.0);
    QCOMPARE(toggle.knobRect(), QRectF(16, 5, 14, 14));
    toggle.setPressedState(true);
    QCOMPARE(toggle.knobRect(), QRectF(14, 5, 16, 14));
    toggle.setChecked(false);
    QCOMPARE(toggle.knobRect(), QRectF(2, 5, 16, 14));
}

void TestControls::switchReleaseOutside()
{
    SwitchToggle toggle;
    toggle.show();
    QSignalSpy toggled(&toggle, &SwitchToggle::sigToggled);
    sendMouse(&toggle, QEvent::MouseButtonPress, QPoint(4, 4));
    QVERIFY(toggle.isPressedState());
    sendMouse(&toggle, QEvent::MouseButtonRelease, QPoint(80, 4), Qt::NoButton);
    QCOMPARE(toggled.count(), 0);
    QVERIFY(!toggle.isPressedState());
    sendMouse(&toggle, QEvent::MouseButtonPress, QPoint(4, 4));
    sendMouse(&toggle, QEvent::MouseButtonRelease, QPoint(4, 4), Qt::NoButton);
    QCOMPARE(toggled.count(), 1);
    QVERIFY(toggle.isChecked());
}

void TestControls::switchKeys()
{
    SwitchToggle toggle;
    QSignalSpy toggled(&toggle, &SwitchToggle::sigToggled);
    releaseKey(&toggle, Qt::Key_Space);
    QCOMPARE(toggled.count(), 0);
    pressKey(&toggle, Qt::Key_Space);
    pressKey(&toggle, Qt::Key_Space, true);
    pressKey(&toggle, Qt::Key_Space, true);
    QCOMPARE(toggled.count(), 0);
    releaseKey(&toggle, Qt::Key_Space);
    QCOMPARE(toggled.count(), 1);
}

void TestControls::switchDisabledReleasesPress()
{
    SwitchToggle toggle;
    toggle.setPressedState(true);
    QCOMPARE(toggle.pressProgress(), 1.0);
    toggle.setEnabled(false);
    QVERIFY(!toggle.isPressedState());
    QCOMPARE(toggle.pressProgress(), 0.0);
}

void TestControls::dividerOpacity_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("emitted");
    QTest::newRow("nan from half") << 0.5 << std::numeric_limits<double>::quiet_NaN() << 1.0 << 1;
    QTest::newRow("nan from one") << 1.0 << std::numeric_limits<double>::quiet_NaN() << 1.0 << 0;
    QTest::newRow("two") << 0.5 << 2.0 << 1.0 << 1;
    QTest::newRow("minus one") << 0.5 << -1.0 << 0.0 << 1;
}

void TestControls::dividerOpacity()
{
    QFETCH(double, start);
    QFETCH(double, value);
    QFETCH(double, expected);
    QFETCH(int, emitted);
    Divider divider;
    divider.setLineOpacity(start);
    QSignalSpy spy(&divider, &Divider::sigLineOpacityChanged);
    divider.setLineOpacity(value);
    QCOMPARE(divider.lineOpacity(), expected);
    QCOMPARE(spy.count(), emitted);
}

void TestControls::dividerLength_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("length");
    QTest::newRow("24 draws nothing") << 24 << 0.0;
    QTest::newRow("25 draws one") << 25 << 1.0;
    QTest::newRow("100") << 100 << 76.0;
}

void TestControls::dividerLength()
{
    QFETCH(int, width);
    QFETCH(double, length);
    Divider divider(Qt::Horizontal);
    divider.resize(width, 1);
    QCOMPARE(divider.lineSegment().length(), length);
    QVERIFY(divider.testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(divider.focusPolicy(), Qt::NoFocus);
}

void TestControls::dividerSizeHints()
{
    Divider horizontal(Qt::Horizontal);
    Divider vertical(Qt::Vertical);
    QCOMPARE(horizontal.sizeHint(), QSize(120, 1));
    QCOMPARE(horizontal.minimumSizeHint(), QSize(25, 1));
    QCOMPARE(vertical.sizeHint(), QSize(1, 120));
    ThemeControl::instance()->setUiScaleFactor(2.0);
    QCOMPARE(horizontal.sizeHint(), QSize(240, 2));
    QCOMPARE(horizontal.minimumSizeHint(), QSize(50, 2));
}

void TestControls::scrollThumb()
{
    ScrollBar bar;
    bar.resize(22, 200);
    bar.setRange(0, 300);
    bar.setPageStep(100);
    bar.setValue(150);
    const QRectF thumb = bar.thumbRect();
    QCOMPARE(thumb.height(), 42.0);
    QCOMPARE(thumb.top(), 79.0);
    QCOMPARE(thumb.width(), 8.0);
    QCOMPARE(bar.valueFromThumbStart(79), 150);
    QCOMPARE(bar.valueFromThumbStart(-500), 0);
    QCOMPARE(bar.valueFromThumbStart(5000), 300);
    bar.setRange(0, 1000000);
    QCOMPARE(bar.thumbRect().height(), 24.0);
}

void TestControls::scrollRange()
{
    ScrollBar bar;
    QCOMPARE(bar.pageStep(), 10);
    QCOMPARE(bar.singleStep(), 20);
    bar.setRange(10, 5);
    QCOMPARE(bar.minimum(), 10);
    QCOMPARE(bar.maximum(), 10);
    bar.setRange(0, 20);
    QStringList order;
    connect(&bar, &ScrollBar::sigValueChanged, this, [&order] { order << QStringLiteral("value"); });
    connect(&bar, &ScrollBar::sigRangeChanged, this, [&order] { order << QStringLiteral("range"); });
    bar.setMinimum(50);
    QCOMPARE(bar.maximum(), 50);
    QCOMPARE(bar.value(), 50);
    QCOMPARE(order, QStringList({QStringLiteral("value"), QStringLiteral("range")}));
    bar.setSingleStep(0);
    QCOMPARE(bar.singleStep(), 1);
    bar.setPageStep(-3);
    QCOMPARE(bar.pageStep(), 0);
}

void TestControls::scrollWheel_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("moved");
    QTest::newRow("notch") << QPoint() << QPoint(0, -120) << 120 << true;
    QTest::newRow("notch up") << QPoint() << QPoint(0, 120) << 80 << true;
    QTest::newRow("angle 3") << QPoint() << QPoint(0, 3) << 99 << true;
    QTest::newRow("angle 2") << QPoint() << QPoint(0, 2) << 100 << false;
    QTest::newRow("pixels") << QPoint(0, 7) << QPoint(0, 120) << 93 << true;
}

void TestControls::scrollWheel()
{
    QFETCH(QPoint, pixel);
    QFETCH(QPoint, angle);
    QFETCH(int, value);
    QFETCH(bool, moved);
    ScrollBar bar;
    bar.setRange(0, 1000);
    bar.setValue(100);
    QCOMPARE(bar.scrollByWheel(wheel(pixel, angle)), moved);
    QCOMPARE(bar.value(), value);

    bar.setValue(0);
    QVERIFY(!bar.scrollByWheel(wheel(QPoint(), QPoint(0, 120))));
    bar.setRange(5, 5);
    QVERIFY(!bar.scrollByWheel(wheel(QPoint(), QPoint(0, -120))));
}

void TestControls::scrollDisableMidDrag()
{
    ScrollBar bar;
    bar.resize(22, 200);
    bar.setRange(0, 300);
    bar.setPageStep(100);
    bar.show();
    QSignalSpy pressed(&bar, &ScrollBar::sigSliderPressed);
    QSignalSpy released(&bar, &ScrollBar::sigSliderReleased);
    sendMouse(&bar, QEvent::MouseButtonPress, QPoint(11, 20));
    QCOMPARE(pressed.count(), 1);
    QVERIFY(bar.isSliderDown());
    sendMouse(&bar, QEvent::MouseMove, QPoint(11, 83));
    QCOMPARE(bar.value(), 150);
    bar.setEnabled(false);
    QCOMPARE(released.count(), 1);
    QVERIFY(!bar.isSliderDown());
    sendMouse(&bar, QEvent::MouseButtonRelease, QPoint(11, 83), Qt::NoButton);
    QCOMPARE(released.count(), 1);
}

void TestControls::scrollPressZones()
{
    ScrollBar bar;
    bar.resize(22, 200);
    bar.setRange(0, 300);
    bar.setPageStep(100);
    bar.setValue(150);
    bar.setSingleStep(5);
    bar.show();
    sendMouse(&bar, QEvent::MouseButtonPress, QPoint(11, 10));
    QCOMPARE(bar.value(), 145);
    sendMouse(&bar, QEvent::MouseButtonPress, QPoint(11, 195));
    QCOMPARE(bar.value(), 150);
    sendMouse(&bar, QEvent::MouseButtonPress, QPoint(11, 40));
    QCOMPARE(bar.value(), 50);
    pressKey(&bar, Qt::Key_End);
    QCOMPARE(bar.value(), 300);
    pressKey(&bar, Qt::Key_Left);
    QCOMPARE(bar.value(), 300);
    pressKey(&bar, Qt::Key_Up);
    QCOMPARE(bar.value(), 295);
}

ZW2_TEST_MAIN(TestControls)
#include "test_zw2controls.moc"
