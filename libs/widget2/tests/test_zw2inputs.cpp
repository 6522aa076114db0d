// Text, number and shortcut inputs, the outline animator and the dropdown
// selection rule.

#include "zw2colorpicker.h"
#include "zw2datafilterinput.h"
#include "zw2dropdownitem.h"
#include "zw2iconbutton.h"
#include "zw2searchlineedit.h"
#include "zw2focusborderanimator.h"
#include "zw2numberinput.h"
#include "zw2shortcutinput.h"
#include "zw2singlerowinput.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"
#include "zorbelicon.h"

#include <QDoubleSpinBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

using namespace ZorWidget2;

namespace {

class ColorHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    QColor color() const { return m_color; }
    void setColor(const QColor &color)
    {
        ++writes;
        m_color = color;
    }
    int writes = 0;

private:
    QColor m_color = Qt::black;
};

void sendMouse(QWidget *widget, QEvent::Type type, QPointF pos)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos.toPoint()),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void sendKey(QWidget *widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             const QString &text = QString())
{
    QKeyEvent event(type, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
}

// Fires the timer's timeouts due up to `until` ms on a virtual clock that
// starts when the timer was last started.
void runTimer(QTimer *timer, int until)
{
    int now = 0;
    while (timer->isActive() && now + timer->interval() <= until) {
        now += timer->interval();
        QMetaObject::invokeMethod(timer, "timeout");
    }
}

} // namespace

class TestInputs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void animatorWritesOnceWithoutAnimation();
    void animatorReversesFromTheMidpoint();
    void animatorEqualColoursWriteNothing();

    void clearIconAppearsWithTheFirstCharacter();
    void readOnlyHasNoClearButton();
    void clearButtonReleaseInsideClears();
    void clearButtonReleaseOutsideKeepsText();
    void returnDuringCompositionEmitsNothing();
    void embeddedMetrics();
    void focusDrivesOutline();

    void searchClearGlyphOrder();
    void searchClearOnlyEmitsChanged();
    void searchKeepsFixedSize();

    void filterPublishesOnceAfterQuickTyping();
    void filterTypeAndDeletePublishesNothing();
    void filterEscapePublishesEmptyOnce();
    void filterWaitsForComposition();
    void filterClearButtonFollowsText();

    void colourCommitsAtTheSixthDigit();
    void colourEightDigitsCarryAlpha();
    void colourInk_data();
    void colourInk();
    void colourWithoutAlphaChannel();
    void colourSameColourEmitsNothing();

    void numberFieldWidth_data();
    void numberFieldWidth();
    void numberUnitReservesMinimum();
    void numberHeldArrowRepeats();
    void numberInertAtMaximum();
    void numberReadOnlyArrowsOnlyFocus();
    void numberWheelStepsOnlyWithFocus();

    void selectionRule_data();
    void selectionRule();

    void shortcutLoneModifier_data();
    void shortcutLoneModifier();
    void shortcutHeldModifiersPreviewThenRecord();
    void shortcutSimpleKeysAsk_data();
    void shortcutSimpleKeysAsk();
    void shortcutClearIconEmitsChangedOnly();
    void shortcutPrintScreenCommitsOncePerPress();
    void shortcutSameSequenceEmitsNothing();
    void shortcutPreCheckVetoes();
};

void TestInputs::initTestCase()
{
    ZorbelIcon::Init();
}

void TestInputs::init()
{
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestInputs::cleanup()
{
    ThemeControl::instance()->setAnimationEnable(true);
    ShortcutInput::setSimpleKeyQuestion(nullptr);
}

void TestInputs::animatorWritesOnceWithoutAnimation()
{
    auto *holder = new ColorHolder;
    QScopedPointer<ColorHolder> owner(holder);
    auto *attached = new FocusBorderAnimator(holder, "color");
    attached->transitionTo(holder->color(), Qt::red, false);
    QCOMPARE(holder->writes, 1);
    QCOMPARE(holder->color(), QColor(Qt::red));
}

void TestInputs::animatorReversesFromTheMidpoint()
{
    ColorHolder holder;
    auto *animator = new FocusBorderAnimator(&holder, "color");
    auto *animation = holder.findChild<QPropertyAnimation *>();
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 160);
    animator->transitionTo(QColor(0, 0, 0), QColor(200, 200, 200), true);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    animation->setCurrentTime(80);
    const QColor middle = holder.color();
    QVERIFY(middle.red() > 0 && middle.red() < 200);
    animator->transitionTo(holder.color(), QColor(0, 0, 0), true);
    QCOMPARE(animation->startValue().value<QColor>(), middle);
    QCOMPARE(animation->endValue().value<QColor>(), QColor(0, 0, 0));
    animation->setCurrentTime(160);
    QCOMPARE(holder.color(), QColor(0, 0, 0));
}

void TestInputs::animatorEqualColoursWriteNothing()
{
    ColorHolder holder;
    auto *animator = new FocusBorderAnimator(&holder, "color");
    auto *animation = holder.findChild<QPropertyAnimation *>();
    animator->transitionTo(QColor(0, 0, 0), QColor(9, 9, 9), true);
    const int writes = holder.writes;
    animator->transitionTo(QColor(5, 5, 5), QColor(5, 5, 5), false);
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    QCOMPARE(holder.writes, writes);
}

void TestInputs::clearIconAppearsWithTheFirstCharacter()
{
    SingleRowInput input;
    input.resize(200, input.height());
    input.setClearIconVisible(true);
    const double r = input.PixelRatio();
    const int wide = input.lineEdit()->width();
    QVERIFY(!input.isClearButtonShown());
    input.setText(QStringLiteral("a"));
    QVERIFY(input.isClearButtonShown());
    QCOMPARE(wide - input.lineEdit()->width(), qRound(29.333 * r) - qRound(9.333 * r));
    input.setText(QString());
    QCOMPARE(input.lineEdit()->width(), wide);
}

void TestInputs::readOnlyHasNoClearButton()
{
    SingleRowInput input(QStringLiteral("text"));
    input.setClearIconVisible(true);
    input.setReadOnly(true);
    QVERIFY(!input.isClearButtonShown());
}

void TestInputs::clearButtonReleaseInsideClears()
{
    SingleRowInput input(QStringLiteral("text"));
    input.resize(200, input.height());
    input.setClearIconVisible(true);
    QStringList order;
    connect(&input, &SingleRowInput::sigTextChanged, this, [&](const QString &t) { order << "changed:" + t; });
    connect(&input, &SingleRowInput::sigTextEdited, this, [&](const QString &t) { order << "edited:" + t; });
    const QPointF centre = input.clearButtonRect().center();
    sendMouse(&input, QEvent::MouseButtonPress, centre);
    sendMouse(&input, QEvent::MouseButtonRelease, centre);
    QCOMPARE(order, QStringList({"changed:", "edited:"}));
    QVERIFY(input.text().isEmpty());
}

void TestInputs::clearButtonReleaseOutsideKeepsText()
{
    SingleRowInput input(QStringLiteral("text"));
    input.resize(200, input.height());
    input.setClearIconVisible(true);
    QSignalSpy edited(&input, &SingleRowInput::sigTextEdited);
    sendMouse(&input, QEvent::MouseButtonPress, input.clearButtonRect().center());
    sendMouse(&input, QEvent::MouseButtonRelease, QPointF(2, 2));
    QCOMPARE(input.text(), QStringLiteral("text"));
    QCOMPARE(edited.count(), 0);
}

void TestInputs::returnDuringCompositionEmitsNothing()
{
    SingleRowInput input;
    QSignalSpy returned(&input, &SingleRowInput::sigReturnPressed);
    QInputMethodEvent compose(QStringLiteral("ni"), {});
    QApplication::sendEvent(input.lineEdit(), &compose);
    QVERIFY(input.isComposing());
    sendKey(input.lineEdit(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCOMPARE(returned.count(), 0);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QApplication::sendEvent(input.lineEdit(), &commit);
    QVERIFY(!input.isComposing());
    sendKey(input.lineEdit(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCOMPARE(returned.count(), 1);
}

void TestInputs::embeddedMetrics()
{
    SingleRowInput input;
    const double r = input.PixelRatio();
    QCOMPARE(input.height(), qRound(24 * r));
    input.setEmbedded(true);
    QCOMPARE(input.height(), qRound(28 * r));
    QCOMPARE(input.lineEdit()->x(), qRound(4 * r));
}

void TestInputs::focusDrivesOutline()
{
    SingleRowInput input;
    const SemanticTheme &theme = ThemeControl::instance()->currentColorTheme();
    QCOMPARE(input.displayBorderColor(), theme.divider);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QSignalSpy focus(&input, &SingleRowInput::sigFocusChanged);
    QApplication::sendEvent(input.lineEdit(), &in);
    QCOMPARE(input.displayBorderColor(), theme.foreground);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(input.lineEdit(), &out);
    QCOMPARE(input.displayBorderColor(), theme.divider);
    QCOMPARE(focus.count(), 2);
}

void TestInputs::searchClearGlyphOrder()
{
    SearchLineEdit search;
    search.setText(QStringLiteral("shadow"));
    QStringList order;
    connect(&search, &SearchLineEdit::sigSearchTextChanged, this, [&](const QString &t) { order << "changed:" + t; });
    connect(&search, &SearchLineEdit::sigSearchTextCleared, this, [&] { order << "cleared"; });
    const QPointF glyph = search.clearButtonRect().center();
    sendMouse(&search, QEvent::MouseButtonPress, glyph);
    sendMouse(&search, QEvent::MouseButtonRelease, QPointF(3, 3));
    QVERIFY(order.isEmpty());
    sendMouse(&search, QEvent::MouseButtonPress, glyph);
    sendMouse(&search, QEvent::MouseButtonRelease, glyph);
    QCOMPARE(order, QStringList({"changed:", "cleared"}));
}

void TestInputs::searchClearOnlyEmitsChanged()
{
    SearchLineEdit search;
    search.setText(QStringLiteral("shadow"));
    QSignalSpy cleared(&search, &SearchLineEdit::sigSearchTextCleared);
    QSignalSpy changed(&search, &SearchLineEdit::sigSearchTextChanged);
    search.clear();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(cleared.count(), 0);
    const double r = search.PixelRatio();
    QCOMPARE(search.width() - search.lineEdit()->geometry().right() - 1, qRound(9 * r));
}

void TestInputs::searchKeepsFixedSize()
{
    SearchLineEdit search;
    QCOMPARE(search.size(), QSize(qRound(204.43 * search.PixelRatio()), qRound(32 * search.PixelRatio())));
    ThemeControl::instance()->setUiScaleFactor(2);
    search.refreshPixelRatioMetrics();
    QCOMPARE(search.size(), QSize(qRound(204.43 * search.PixelRatio()), qRound(32 * search.PixelRatio())));
    ThemeControl::instance()->setUiScaleFactor(1);
}

void TestInputs::filterPublishesOnceAfterQuickTyping()
{
    DataFilterInput filter;
    QSignalSpy published(&filter, &DataFilterInput::sigTextChanged);
    QTimer *timer = filter.debounceTimer();
    QCOMPARE(timer->interval(), 150);
    for (const char *c : {"d", "o", "c"}) {
        QTest::keyClicks(filter.input()->lineEdit(), QString::fromLatin1(c));
        QVERIFY(timer->isActive());
    }
    QCOMPARE(published.count(), 0);
    QMetaObject::invokeMethod(timer, "timeout");
    QCOMPARE(published.count(), 1);
    QCOMPARE(published.first().first().toString(), QStringLiteral("doc"));
}

void TestInputs::filterTypeAndDeletePublishesNothing()
{
    DataFilterInput filter;
    QSignalSpy published(&filter, &DataFilterInput::sigTextChanged);
    QTest::keyClicks(filter.input()->lineEdit(), QStringLiteral("x"));
    QTest::keyClick(filter.input()->lineEdit(), Qt::Key_Backspace);
    QMetaObject::invokeMethod(filter.debounceTimer(), "timeout");
    QCOMPARE(published.count(), 0);
}

void TestInputs::filterEscapePublishesEmptyOnce()
{
    DataFilterInput filter;
    QSignalSpy published(&filter, &DataFilterInput::sigTextChanged);
    QTest::keyClick(filter.input()->lineEdit(), Qt::Key_Escape);
    QCOMPARE(published.count(), 0);
    filter.setText(QStringLiteral("photos"));
    QMetaObject::invokeMethod(filter.debounceTimer(), "timeout");
    QCOMPARE(published.count(), 1);
    QTest::keyClick(filter.input()->lineEdit(), Qt::Key_Escape);
    QCOMPARE(published.count(), 2);
    QCOMPARE(published.last().first().toString(), QString());
    QVERIFY(!filter.debounceTimer()->isActive());
    QTest::keyClick(filter.input()->lineEdit(), Qt::Key_Escape);
    QCOMPARE(published.count(), 2);
}

void TestInputs::filterWaitsForComposition()
{
    DataFilterInput filter;
    QSignalSpy published(&filter, &DataFilterInput::sigTextChanged);
    QLineEdit *editor = filter.input()->lineEdit();
    QInputMethodEvent compose(QStringLiteral("wen"), {});
    QApplication::sendEvent(editor, &compose);
    QCoreApplication::processEvents();
    QVERIFY(!filter.debounceTimer()->isActive());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("文"));
    QApplication::sendEvent(editor, &commit);
    QCoreApplication::processEvents();
    QVERIFY(filter.debounceTimer()->isActive());
    QMetaObject::invokeMethod(filter.debounceTimer(), "timeout");
    QCOMPARE(published.count(), 1);
    QCOMPARE(published.first().first().toString(), QStringLiteral("文"));
}

void TestInputs::filterClearButtonFollowsText()
{
    DataFilterInput filter;
    filter.show();
    const double r = filter.PixelRatio();
    QVERIFY(!filter.clearButton()->isVisible());
    QCOMPARE(filter.input()->geometry().right() + 1, filter.width() - qRound(4 * r));
    filter.setText(QStringLiteral("a"));
    QVERIFY(filter.clearButton()->isVisible());
    QCOMPARE(filter.input()->geometry().right() + 1, filter.clearButton()->x());
}

void TestInputs::colourCommitsAtTheSixthDigit()
{
    ColorPicker picker;
    QSignalSpy changed(&picker, &ColorPicker::sigColorChanged);
    picker.lineEdit()->clear();
    QTest::keyClicks(picker.lineEdit(), QStringLiteral("#12ab3"));
    QCOMPARE(changed.count(), 0);
    QTest::keyClicks(picker.lineEdit(), QStringLiteral("4"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(picker.color(), QColor(0x12, 0xAB, 0x34));
    QCOMPARE(picker.lineEdit()->text(), QStringLiteral("#12ab34"));
    Q_EMIT picker.lineEdit()->editingFinished();
    QCOMPARE(picker.lineEdit()->text(), QStringLiteral("#12AB34"));
}

void TestInputs::colourEightDigitsCarryAlpha()
{
    ColorPicker picker;
    picker.lineEdit()->clear();
    QTest::keyClicks(picker.lineEdit(), QStringLiteral("80FF0000"));
    QCOMPARE(picker.color(), QColor(0xFF, 0, 0, 0x80));
    QCOMPARE(picker.displayColor().alpha(), 0x80);
    Q_EMIT picker.lineEdit()->editingFinished();
    QCOMPARE(picker.lineEdit()->text(), QStringLiteral("#80FF0000"));
}

void TestInputs::colourInk_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("ink");
    QTest::newRow("default blue") << QColor(0x33, 0x9C, 0xFF) << QColor(Qt::black);
    QTest::newRow("pure blue") << QColor(0, 0, 0xFF) << QColor(Qt::white);
    QTest::newRow("grey 118") << QColor(118, 118, 118) << QColor(Qt::black);
    QTest::newRow("grey 117") << QColor(117, 117, 117) << QColor(Qt::white);
}

void TestInputs::colourInk()
{
    QFETCH(QColor, fill);
    QFETCH(QColor, ink);
    ColorPicker picker(fill);
    QCOMPARE(picker.editorTextColor(), ink);
}

void TestInputs::colourWithoutAlphaChannel()
{
    ColorPicker picker(QColor(0, 0x80, 0, 0x40));
    QSignalSpy changed(&picker, &ColorPicker::sigColorChanged);
    picker.setAlphaChannelEnabled(false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(picker.color(), QColor(0, 0x80, 0));
    QCOMPARE(picker.lineEdit()->maxLength(), 7);
    picker.setColor(QColor(1, 2, 3, 4));
    QCOMPARE(picker.color().alpha(), 255);
}

void TestInputs::colourSameColourEmitsNothing()
{
    ColorPicker picker(QColor(0x12, 0xAB, 0x34));
    QSignalSpy changed(&picker, &ColorPicker::sigColorChanged);
    picker.lineEdit()->setText(QStringLiteral("#12"));
    picker.setColor(QColor(0x12, 0xAB, 0x34));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(picker.lineEdit()->text(), QStringLiteral("#12AB34"));
    QTest::ignoreMessage(QtWarningMsg, "[ColorPicker::setColor] Invalid color");
    picker.setColor(QColor());
    QCOMPARE(picker.color(), QColor(0x12, 0xAB, 0x34));
}

void TestInputs::numberFieldWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("expected");
    QTest::newRow("NaN ignored") << std::numeric_limits<double>::quiet_NaN() << 100.0;
    QTest::newRow("infinity ignored") << std::numeric_limits<double>::infinity() << 100.0;
    QTest::newRow("raised to the minimum") << 10.0 << 74.373;
    QTest::newRow("wider") << 120.0 << 120.0;
}

void TestInputs::numberFieldWidth()
{
    QFETCH(double, width);
    QFETCH(double, expected);
    NumberInput input;
    input.setUnitVisible(false);
    input.setFieldWidth(100);
    input.setFieldWidth(width);
    QCOMPARE(input.fieldWidth(), expected);
    QCOMPARE(input.width(), int(std::ceil(expected * input.PixelRatio())));
}

void TestInputs::numberUnitReservesMinimum()
{
    NumberInput input;
    input.setUnit(QStringLiteral("."));
    const double r = input.PixelRatio();
    QCOMPARE(input.width(), qRound(std::ceil(74.373 * r) + 7.937 * r + 19.69 * r));
    QCOMPARE(input.editor()->width(), qRound(42 * r));
}

void TestInputs::numberHeldArrowRepeats()
{
    NumberInput input(50);
    input.resize(input.sizeHint());
    QTimer *timer = input.findChild<QTimer *>();
    QVERIFY(timer);
    QSignalSpy changed(&input, &NumberInput::sigValueChanged);
    const QPointF arrow = input.decrementButtonRect().center();
    sendMouse(&input, QEvent::MouseMove, arrow);
    sendMouse(&input, QEvent::MouseButtonPress, arrow);
    runTimer(timer, 1000);
    QCOMPARE(changed.count(), 9);
    QCOMPARE(input.value(), 41.0);
    // Off the arrow the repetition pauses, back on it resumes.
    sendMouse(&input, QEvent::MouseMove, QPointF(2, 2));
    QMetaObject::invokeMethod(timer, "timeout");
    QCOMPARE(input.value(), 41.0);
    sendMouse(&input, QEvent::MouseMove, arrow);
    QMetaObject::invokeMethod(timer, "timeout");
    QCOMPARE(input.value(), 40.0);
    sendMouse(&input, QEvent::MouseButtonRelease, arrow);
    QVERIFY(!timer->isActive());
}

void TestInputs::numberInertAtMaximum()
{
    NumberInput input(10);
    input.setRange(0, 10);
    input.resize(input.sizeHint());
    QVERIFY(!input.canStep(NumberInput::Increment));
    QSignalSpy changed(&input, &NumberInput::sigValueChanged);
    const QPointF arrow = input.incrementButtonRect().center();
    sendMouse(&input, QEvent::MouseMove, arrow);
    sendMouse(&input, QEvent::MouseButtonPress, arrow);
    QVERIFY(input.findChild<QTimer *>()->isActive());
    runTimer(input.findChild<QTimer *>(), 1000);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(input.value(), 10.0);
}

void TestInputs::numberReadOnlyArrowsOnlyFocus()
{
    NumberInput input(5);
    input.setReadOnly(true);
    input.resize(input.sizeHint());
    sendMouse(&input, QEvent::MouseButtonPress, input.incrementButtonRect().center());
    QVERIFY(!input.findChild<QTimer *>()->isActive());
    QCOMPARE(input.value(), 5.0);
}

void TestInputs::numberWheelStepsOnlyWithFocus()
{
    QScrollArea area;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *other = new QLineEdit;
    auto *input = new NumberInput(5);
    layout->addWidget(other);
    layout->addWidget(input);
    layout->addSpacing(2000);
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    other->setFocus();
    const QPoint at = input->editor()->rect().center();
    QWheelEvent wheel(at, input->editor()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(input->editor(), &wheel);
    QCOMPARE(input->value(), 5.0);
    input->editor()->setFocus();
    QWheelEvent focused(at, input->editor()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(input->editor(), &focused);
    QCOMPARE(input->value(), 4.0);
}

void TestInputs::selectionRule_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<quint64>("field");
    QTest::addColumn<bool>("selected");
    QTest::newRow("multi zero never") << int(DropdownItem::Option) << int(DropdownItem::Multi) << quint64(0)
                                      << quint64(0) << false;
    QTest::newRow("multi all bits") << int(DropdownItem::Option) << int(DropdownItem::Multi) << quint64(6)
                                    << quint64(7) << true;
    QTest::newRow("multi some bits") << int(DropdownItem::Option) << int(DropdownItem::Multi) << quint64(6)
                                     << quint64(4) << false;
    QTest::newRow("single zero") << int(DropdownItem::Option) << int(DropdownItem::Single) << quint64(0) << quint64(0)
                                 << true;
    QTest::newRow("single other") << int(DropdownItem::Option) << int(DropdownItem::Single) << quint64(2)
                                  << quint64(3) << false;
    QTest::newRow("action") << int(DropdownItem::Action) << int(DropdownItem::Single) << quint64(3) << quint64(3)
                            << false;
    QTest::newRow("separator") << int(DropdownItem::Separator) << int(DropdownItem::Multi) << quint64(1)
                               << quint64(1) << false;
}

void TestInputs::selectionRule()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(quint64, value);
    QFETCH(quint64, field);
    QFETCH(bool, selected);
    DropdownItem item;
    item.kind = kind;
    item.value = value;
    QCOMPARE(DropdownItem::isSelected(item, mode, field), selected);
}

void TestInputs::shortcutLoneModifier_data()
{
    QTest::addColumn<bool>("auxiliary");
    QTest::newRow("auxiliary off") << false;
    QTest::newRow("auxiliary on") << true;
}

void TestInputs::shortcutLoneModifier()
{
    QFETCH(bool, auxiliary);
    ShortcutInput input;
    input.setAcceptAuxiliaryKey(auxiliary);
    input.beginListening();
    QSignalSpy edited(&input, &ShortcutInput::sigKeySequenceEdited);
    // Qt flips a modifier key's own bit, as X11 reports the state before the key.
    sendKey(&input, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    QCOMPARE(input.displayText(), QStringLiteral("Alt"));
    sendKey(&input, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(edited.count(), auxiliary ? 1 : 0);
    QCOMPARE(input.keySequence(), auxiliary ? QKeySequence(Qt::Key_Alt) : QKeySequence());
    QVERIFY(input.isListening());
}

void TestInputs::shortcutHeldModifiersPreviewThenRecord()
{
    ShortcutInput input;
    input.beginListening();
    QSignalSpy edited(&input, &ShortcutInput::sigKeySequenceEdited);
    sendKey(&input, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    sendKey(&input, QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(input.displayText(), QStringLiteral("Ctrl+Shift"));
    sendKey(&input, QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, QStringLiteral("A"));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(ShortcutInput::QKeySeqToStr(input.keySequence()), QStringLiteral("Ctrl+Shift+A"));
    QCOMPARE(input.displayText(), QStringLiteral("Ctrl+Shift+A"));
    QVERIFY(input.isListening());
}

void TestInputs::shortcutSimpleKeysAsk_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("asks");
    QTest::newRow("A") << int(Qt::Key_A) << 0 << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << true;
    QTest::newRow("Left") << int(Qt::Key_Left) << 0 << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << true;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << false;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << false;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << false;
}

void TestInputs::shortcutSimpleKeysAsk()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, asks);
    int questions = 0;
    QString shown;
    ShortcutInput::setSimpleKeyQuestion([&](ShortcutInput *, const QKeySequence &candidate) {
        ++questions;
        shown = ShortcutInput::QKeySeqToStr(candidate);
        return false;
    });
    ShortcutInput input;
    input.setAllowSimpleKey(false);
    input.beginListening();
    QSignalSpy edited(&input, &ShortcutInput::sigKeySequenceEdited);
    sendKey(&input, QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(questions, asks ? 1 : 0);
    QCOMPARE(edited.count(), asks ? 0 : 1);
    if (asks)
        QVERIFY(input.keySequence().isEmpty());
}

void TestInputs::shortcutClearIconEmitsChangedOnly()
{
    ShortcutInput input(QKeySequence(Qt::CTRL | Qt::Key_B));
    input.resize(200, input.height());
    input.setConflict(true);
    QSignalSpy changed(&input, &ShortcutInput::sigKeySequenceChanged);
    QSignalSpy edited(&input, &ShortcutInput::sigKeySequenceEdited);
    const QPointF icon = input.rightIconRect().center();
    sendMouse(&input, QEvent::MouseButtonPress, icon);
    sendMouse(&input, QEvent::MouseButtonRelease, icon);
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed.first().first().value<QKeySequence>().isEmpty());
    QCOMPARE(edited.count(), 0);
    QVERIFY(!input.hasConflict());
    QVERIFY(!input.isListening());
}

void TestInputs::shortcutPrintScreenCommitsOncePerPress()
{
    ShortcutInput input;
    input.beginListening();
    QSignalSpy edited(&input, &ShortcutInput::sigKeySequenceEdited);
    for (int press = 1; press <= 2; ++press) {
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Print, Qt::NoModifier);
        QApplication::sendEvent(&input, &override);
        QVERIFY(override.isAccepted());
        sendKey(&input, QEvent::KeyPress, Qt::Key_Print, Qt::NoModifier);
        sendKey(&input, QEvent::KeyRelease, Qt::Key_Print, Qt::NoModifier);
        QCOMPARE(edited.count(), press);
    }
    // A press the system swallowed still commits from its release.
    sendKey(&input, QEvent::KeyRelease, Qt::Key_Print, Qt::NoModifier);
    QCOMPARE(edited.count(), 3);
    QCOMPARE(input.keySequence(), QKeySequence(Qt::Key_Print));
}

void TestInputs::shortcutSameSequenceEmitsNothing()
{
    ShortcutInput input(QKeySequence(Qt::CTRL | Qt::Key_B));
    input.setConflict(true);
    QSignalSpy changed(&input, &ShortcutInput::sigKeySequenceChanged);
    input.setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_B));
    QCOMPARE(changed.count(), 0);
    QVERIFY(input.hasConflict());
    input.setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_C));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!input.hasConflict());
}

void TestInputs::shortcutPreCheckVetoes()
{
    ShortcutInput input;
    input.setKeySequencePreCheckFunc([](ShortcutInput *, const QKeySequence &s) { return s != QKeySequence("Ctrl+Q"); });
    input.beginListening();
    QSignalSpy edited(&input, &ShortcutInput::sigKeySequenceEdited);
    sendKey(&input, QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(edited.count(), 0);
    sendKey(&input, QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(input.keySequence(), QKeySequence("Ctrl+W"));
}

ZW2_TEST_MAIN(TestInputs)
#include "test_zw2inputs.moc"
