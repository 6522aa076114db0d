// The dropdown field, its popup list, the multi-select preview and the
// floating panel transition, offscreen.

#include "zw2dropdownselect.h"
#include "zw2dropdownselectpopup.h"
#include "zw2dropdownselectpreview.h"
#include "zw2floatingpaneltransition.h"
#include "zw2singleselect.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"
#include "zorbelicon.h"

#include <QPropertyAnimation>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

using namespace ZorWidget2;

namespace {

DropdownItem option(const QString &text, quint64 value, const QString &description = QString())
{
    return DropdownItem{text, value, description, DropdownItem::Option};
}

DropdownItem separator()
{
    return DropdownItem{QString(), 0, QString(), DropdownItem::Separator};
}

void pressKey(QWidget *widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestDropdown : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstOptionBecomesValueSilently();
    void presetValueIsKept();
    void reChoosingEmitsOnlyAccepted();
    void multiTogglesBits();
    void actionKeepsValue();
    void clearItemsEmitsOnlyForNonZero();
    void widthStableWhenTicking();
    void separatorsOnlyNeverOpens();
    void arrowsSkipSeparators();
    void tallListIsCappedAndScrolls();
    void spaciousSingleChoiceFadesOutFirst();
    void chevronFollowsPopupWithoutAnimation();

    void previewHiddenForOneOption();
    void previewBelowNearTheTop();
    void previewTimerWaits300ms();

    void transitionWithoutAnimationIsOpaque();

    void singleSelectFirstItemChosenSilently();
    void singleSelectEndsClamp_data();
    void singleSelectEndsClamp();
    void singleSelectWidthIndependentOfChoice();
};

void TestDropdown::initTestCase()
{
    ZorbelIcon::Init();
}

void TestDropdown::init()
{
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestDropdown::cleanup()
{
    ThemeControl::instance()->setAnimationEnable(true);
}

void TestDropdown::firstOptionBecomesValueSilently()
{
    DropdownSelect select(DropdownSelect::Single);
    QSignalSpy changed(&select, &DropdownSelect::sigValueChanged);
    select.addItem(option("Five", 5));
    select.addItem(option("Seven", 7));
    QCOMPARE(select.value(), 5ull);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(select.displayText(), QStringLiteral("Five"));
}

void TestDropdown::presetValueIsKept()
{
    DropdownSelect select(DropdownSelect::Single);
    select.setValue(9);
    select.setEmptyTitle(QStringLiteral("No preset"));
    select.addItem(option("Five", 5));
    select.addItem(option("Seven", 7));
    QCOMPARE(select.value(), 9ull);
    QCOMPARE(select.displayText(), QStringLiteral("No preset"));
}

void TestDropdown::reChoosingEmitsOnlyAccepted()
{
    DropdownSelect select(DropdownSelect::Single);
    select.addItem(option("Five", 5));
    select.addItem(option("Seven", 7));
    QSignalSpy changed(&select, &DropdownSelect::sigValueChanged);
    QSignalSpy accepted(&select, &DropdownSelect::sigSelectionAccepted);
    select.popup()->activateIndex(0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(accepted.count(), 1);
    select.popup()->activateIndex(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(accepted.last().first().toULongLong(), 7ull);
}

void TestDropdown::multiTogglesBits()
{
    DropdownSelect select(DropdownSelect::Multi);
    select.addItem(option("One", 1));
    select.addItem(option("Two", 2));
    select.addItem(option("Four", 4));
    QCOMPARE(select.value(), 0ull);
    select.popup()->activateIndex(1);
    select.popup()->activateIndex(2);
    QCOMPARE(select.value(), 6ull);
    QCOMPARE(select.displayText(), QStringLiteral("2 selected"));
    select.popup()->activateIndex(1);
    QCOMPARE(select.value(), 4ull);
    QCOMPARE(select.displayText(), QStringLiteral("Four"));
}

void TestDropdown::actionKeepsValue()
{
    DropdownSelect select(DropdownSelect::Single);
    select.addItem(DropdownItem{"Save preset", 42, QString(), DropdownItem::Action});
    select.addItem(separator());
    select.addItem(option("Five", 5));
    QSignalSpy action(&select, &DropdownSelect::sigActionTriggered);
    select.popup()->activateIndex(0);
    QCOMPARE(action.count(), 1);
    QCOMPARE(action.first().first().toULongLong(), 42ull);
    QCOMPARE(select.value(), 5ull);
}

void TestDropdown::clearItemsEmitsOnlyForNonZero()
{
    DropdownSelect select(DropdownSelect::Multi);
    select.addItem(option("One", 1));
    QSignalSpy changed(&select, &DropdownSelect::sigValueChanged);
    select.clearItems();
    QCOMPARE(changed.count(), 0);
    select.addItem(option("One", 1));
    select.setValue(1);
    select.clearItems();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toULongLong(), 0ull);
}

void TestDropdown::widthStableWhenTicking()
{
    DropdownSelect select(DropdownSelect::Multi);
    for (int i = 0; i < 12; ++i)
        select.addItem(option(QString::number(i), 1ull << i));
    const int width = select.sizeHint().width();
    select.setValue(0xfff);
    QCOMPARE(select.sizeHint().width(), width);
}

void TestDropdown::separatorsOnlyNeverOpens()
{
    QWidget window;
    auto *select = new DropdownSelect(DropdownSelect::Single, &window);
    select->addItem(separator());
    select->addItem(separator());
    window.show();
    select->openPopup(true);
    QVERIFY(!select->popup()->isVisible());
    QCOMPARE(select->chevronAngle(), 0.0);
}

void TestDropdown::arrowsSkipSeparators()
{
    QWidget window;
    auto *select = new DropdownSelect(DropdownSelect::Single, &window);
    select->addItem(option("A", 1));
    select->addItem(separator());
    select->addItem(separator());
    select->addItem(option("B", 2));
    window.show();
    select->openPopup(true);
    DropdownSelectPopup *popup = select->popup();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->currentIndex(), 0);
    QVERIFY(popup->isKeyboardNavigation());
    pressKey(popup, Qt::Key_Up);
    QCOMPARE(popup->currentIndex(), 0);
    pressKey(popup, Qt::Key_Down);
    QCOMPARE(popup->currentIndex(), 3);
    pressKey(popup, Qt::Key_Down);
    QCOMPARE(popup->currentIndex(), 3);
    pressKey(popup, Qt::Key_Return);
    QCOMPARE(select->value(), 2ull);
    QVERIFY(!popup->isVisible());
}

void TestDropdown::tallListIsCappedAndScrolls()
{
    QWidget window;
    auto *select = new DropdownSelect(DropdownSelect::Single, &window);
    for (int i = 0; i < 200; ++i)
        select->addItem(option(QStringLiteral("Preset %1").arg(i), quint64(i + 1), QStringLiteral("Region")));
    window.show();
    select->openPopup(true);
    DropdownSelectPopup *popup = select->popup();
    const QRect available = select->screen()->availableGeometry();
    QVERIFY(popup->height() <= available.height());
    QVERIFY(available.contains(popup->geometry()));
    QVERIFY(popup->maximumScrollOffset() > 0);
    pressKey(popup, Qt::Key_End);
    QCOMPARE(popup->currentIndex(), 199);
    const double r = popup->PixelRatio();
    const QRectF last = popup->itemRect(199, r).translated(0, -popup->scrollOffset());
    QVERIFY(last.bottom() <= popup->height());
    QVERIFY(last.top() >= 0);
    QCOMPARE(popup->indexAt(last.center(), r), 199);
    pressKey(popup, Qt::Key_Home);
    QCOMPARE(popup->scrollOffset(), 0.0);
}

void TestDropdown::spaciousSingleChoiceFadesOutFirst()
{
    QWidget window;
    auto *select = new DropdownSelect(DropdownSelect::Single, &window);
    select->setAppearance(DropdownSelect::Filled);
    select->addItem(option("A", 1));
    select->addItem(option("B", 2));
    window.show();
    select->openPopup(false);
    DropdownSelectPopup *popup = select->popup();
    QSignalSpy activated(popup, &DropdownSelectPopup::sigItemActivated);
    // Offscreen there is no compositor, so the choice is reported at once;
    // the fade-out needs one and is covered by the X11 tests.
    popup->activateIndex(1);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(select->value(), 2ull);
}

void TestDropdown::chevronFollowsPopupWithoutAnimation()
{
    QWidget window;
    auto *select = new DropdownSelect(DropdownSelect::Single, &window);
    select->addItem(option("A", 1));
    window.show();
    select->openPopup(false);
    QCOMPARE(select->chevronAngle(), 180.0);
    select->popup()->hide();
    QCOMPARE(select->chevronAngle(), 0.0);
}

void TestDropdown::previewHiddenForOneOption()
{
    QWidget window;
    auto *field = new QWidget(&window);
    field->setGeometry(100, 200, 120, 24);
    window.show();
    DropdownSelectPreview preview(field);
    preview.showFor(field, {option("One", 1)});
    QVERIFY(!preview.isVisible());
    preview.showFor(field, {option("One", 1), option("Two", 2)});
    QVERIFY(preview.isVisible());
    QCOMPARE(preview.windowOpacity(), 1.0);
}

void TestDropdown::previewBelowNearTheTop()
{
    QWidget window;
    window.setGeometry(QRect(QPoint(0, 0), QSize(400, 300)));
    auto *field = new QWidget(&window);
    field->setGeometry(10, 0, 60, 24);
    window.show();
    DropdownSelectPreview preview(field);
    preview.showFor(field, {option("A very long option name", 1), option("Two", 2)});
    QVERIFY(!preview.isOpenedAbove());
    const double r = preview.PixelRatio();
    QCOMPARE(preview.arrowRect().top(), 0.0);
    QVERIFY(preview.panelRect().width() >= preview.chips().first().rect.width() + 12 * r - 1e-9);
    QVERIFY(preview.arrowRect().left() >= preview.panelRect().left() + 6 * r - 1e-9);
    QVERIFY(preview.y() >= field->mapToGlobal(QPoint(0, field->height())).y());
}

void TestDropdown::previewTimerWaits300ms()
{
    DropdownSelect select(DropdownSelect::Multi);
    select.addItem(option("One", 1));
    select.addItem(option("Two", 2));
    select.setValue(3);
    QCOMPARE(select.previewTimer()->interval(), 300);
    QVERIFY(select.previewTimer()->isSingleShot());
    select.schedulePreview();
    QVERIFY(select.previewTimer()->isActive());
    select.setValue(1);
    QVERIFY(!select.previewTimer()->isActive());
    select.schedulePreview();
    QVERIFY(!select.previewTimer()->isActive());
}

void TestDropdown::transitionWithoutAnimationIsOpaque()
{
    FloatingPanelTransition transition;
    QWidget panel(nullptr, Qt::ToolTip);
    panel.resize(40, 20);
    transition.showPanel(&panel, QPoint(10, 10), false);
    QVERIFY(panel.isVisible());
    QCOMPARE(panel.windowOpacity(), 1.0);
    QCOMPARE(panel.pos(), QPoint(10, 10));
    transition.cancel();
    QCOMPARE(panel.windowOpacity(), 1.0);
    panel.hide();
    transition.animateHiddenPanel(&panel, false);
    QVERIFY(!transition.isShowingSnapshot());
    transition.showPanel(nullptr, QPoint(), true);
}

void TestDropdown::singleSelectFirstItemChosenSilently()
{
    SingleSelect select;
    QSignalSpy changed(&select, &SingleSelect::sigValueChanged);
    select.addItem(QStringLiteral("PNG"), QStringLiteral("png"));
    select.addItem(QStringLiteral("JPEG"), QStringLiteral("jpg"));
    QCOMPARE(select.value(), QVariant(QStringLiteral("png")));
    select.setValue(QStringLiteral("png"));
    select.setValue(QStringLiteral("gif"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(select.currentIndex(), 0);
    select.setValue(QStringLiteral("jpg"));
    QCOMPARE(changed.count(), 1);
}

void TestDropdown::singleSelectEndsClamp_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("emitted");
    QTest::newRow("left on first") << 0 << int(Qt::Key_Left) << 0 << 0;
    QTest::newRow("up on first") << 0 << int(Qt::Key_Up) << 0 << 0;
    QTest::newRow("right on last") << 2 << int(Qt::Key_Right) << 2 << 0;
    QTest::newRow("down in the middle") << 1 << int(Qt::Key_Down) << 2 << 1;
    QTest::newRow("home") << 2 << int(Qt::Key_Home) << 0 << 1;
    QTest::newRow("end") << 0 << int(Qt::Key_End) << 2 << 1;
}

void TestDropdown::singleSelectEndsClamp()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    QFETCH(int, emitted);
    SingleSelect select;
    for (int i = 0; i < 3; ++i)
        select.addItem(QString::number(i), i);
    select.selectIndex(start, false);
    QSignalSpy changed(&select, &SingleSelect::sigValueChanged);
    pressKey(&select, key);
    QCOMPARE(select.currentIndex(), expected);
    QCOMPARE(changed.count(), emitted);
}

void TestDropdown::singleSelectWidthIndependentOfChoice()
{
    SingleSelect select;
    select.addItem(QStringLiteral("Small"), 1);
    select.addItem(QStringLiteral("A much longer label"), 2);
    const int width = select.width();
    select.selectIndex(1, false);
    QCOMPARE(select.width(), width);
    QCOMPARE(select.sizeHint().width(), width);
}

ZW2_TEST_MAIN(TestDropdown)
#include "test_zw2dropdown.moc"
