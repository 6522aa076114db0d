#include "zorflatbutton.h"
#include "zorpopupbutton.h"
#include "zorwidgettest.h"
#include "zortesttime.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWheelEvent>

namespace {

ZorPopupButton::Params threeTools(const QString &value = "rect")
{
    ZorPopupButton::Params params;
    params.items = {{QChar(0xE613), "Rectangle", "R", "rect", QKeySequence("R")},
                    {QChar(0xE602), "Ellipse", "E", "ellipse", QKeySequence("E")},
                    {QChar(0xE62A), "Arrow", "A", "arrow", QKeySequence("A")}};
    params.value = value;
    return params;
}

void turnWheel(QWidget *w, int dy)
{
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// Signal names in the order they were emitted.
struct Recorder
{
    QStringList log;
    explicit Recorder(ZorPopupButton *b)
    {
        QObject::connect(b, &ZorPopupButton::sigSelected, [this](const QString &v) { log << "selected:" + v; });
        QObject::connect(b, &ZorPopupButton::sigUnSelected, [this](const QString &v) { log << "unselected:" + v; });
        QObject::connect(b, &ZorPopupButton::sigValueChanged, [this](const QString &v) { log << "changed:" + v; });
        QObject::connect(b, &ZorPopupButton::sigBlockedClicked, [this](const QString &v) { log << "blocked:" + v; });
        QObject::connect(b, &ZorPopupButton::sigAdjustClicked, [this] { log << "adjust"; });
    }
};

} // namespace

class TestZorPopupButton : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void oneItemHasNoArrow();
    void iconClickSelectsAndBlockedClickReports();
    void blockedDimsTheControl();
    void wheelWraps_data();
    void wheelWraps();
    void wheelOntoBlockedValueDoesNothing();
    void wheelWhileSelected();
    void listChoiceAndReselect();
    void listRowsShowState();
    void adjustClosesFirst();
    void clickOnArrowWhileOpenDoesNotReopen();
    void listOpensWhereThereIsRoom();
    void keySequenceCanBeHidden();
    void rightClickOpensTheList();
};

void TestZorPopupButton::construction()
{
    ZorPopupButton button(threeTools());
    QCOMPARE(button.objectName(), QString("ZorPopupButton"));
    QCOMPARE(button.getCurrentValue(), QString("rect"));
    QVERIFY(!button.isSelected());
    QCOMPARE(button.iconButton()->iconChar(), QChar(0xE613));
    QCOMPARE(button.iconButton()->toolTip(), QString("Rectangle"));
    QCOMPARE(button.iconButton()->property("ZorTooltipKeySequence").value<QKeySequence>(), QKeySequence("R"));
    QVERIFY(button.dropdownButton());
    QCOMPARE(button.dropdownButton()->objectName(), QString("ZorPopupButton_DropdownButton"));
    QCOMPARE(button.dropdownButton()->text(), QString(" "));
    QVERIFY(button.setSelected("arrow"));
    QVERIFY(button.isSelected());
    QCOMPARE(button.iconButton()->iconChar(), QChar(0xE62A));
    QVERIFY(!button.setSelected("missing"));
    QCOMPARE(button.getCurrentValue(), QString("arrow"));
    button.setUnSelected();
    QVERIFY(!button.isSelected());
    QCOMPARE(button.getCurrentValue(), QString("arrow"));
}

void TestZorPopupButton::oneItemHasNoArrow()
{
    ZorPopupButton::Params params = threeTools();
    params.items = params.items.mid(0, 1);
    ZorPopupButton button(params);
    QVERIFY(!button.dropdownButton());
    button.expandMenu();
    button.setPreferredPopupDirection(ZorPopupButton::Up);
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&button, &event);
    QVERIFY(!event.isAccepted());
    button.iconButton()->click();
    QVERIFY(button.isSelected());
}

void TestZorPopupButton::iconClickSelectsAndBlockedClickReports()
{
    ZorPopupButton button(threeTools());
    Recorder r(&button);
    button.iconButton()->click();
    button.iconButton()->click();
    QCOMPARE(r.log, QStringList({"selected:rect", "unselected:rect"}));
    r.log.clear();
    button.setBlockedValues({"rect"});
    button.iconButton()->click();
    QVERIFY(!button.isSelected());
    QCOMPARE(r.log, QStringList({"blocked:rect"}));
    r.log.clear();
    button.setSelected("rect");
    button.iconButton()->click();
    QCOMPARE(r.log, QStringList({"unselected:rect"}));
}

void TestZorPopupButton::blockedDimsTheControl()
{
    ZorPopupButton button(threeTools());
    button.setBlockedValues({"rect", "arrow"});
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button.graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 0.45);
    QVERIFY(button.isValueBlocked("arrow"));
    button.setBlockedValues({"arrow"});
    QVERIFY(!button.graphicsEffect());
}

void TestZorPopupButton::wheelWraps_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("expected");
    QTest::newRow("away on the first") << "rect" << 120 << "arrow";
    QTest::newRow("towards on the last") << "arrow" << -120 << "rect";
    QTest::newRow("horizontal steps forward") << "rect" << 0 << "ellipse";
}

void TestZorPopupButton::wheelWraps()
{
    QFETCH(QString, start);
    QFETCH(int, delta);
    QFETCH(QString, expected);
    ZorPopupButton button(threeTools(start));
    Recorder r(&button);
    turnWheel(&button, delta);
    QCOMPARE(button.getCurrentValue(), expected);
    QVERIFY(!button.isSelected());
    QCOMPARE(r.log, QStringList({"changed:" + expected}));
}

void TestZorPopupButton::wheelOntoBlockedValueDoesNothing()
{
    ZorPopupButton button(threeTools());
    button.setBlockedValues({"ellipse"});
    Recorder r(&button);
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&button, &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(button.getCurrentValue(), QString("rect"));
    QVERIFY(r.log.isEmpty());
}

void TestZorPopupButton::wheelWhileSelected()
{
    ZorPopupButton button(threeTools());
    button.setSelected("rect");
    Recorder r(&button);
    turnWheel(&button, -120);
    QCOMPARE(r.log, QStringList({"selected:ellipse", "changed:ellipse"}));
    QVERIFY(button.isSelected());
}

void TestZorPopupButton::listChoiceAndReselect()
{
    QWidget window;
    auto *button = new ZorPopupButton(threeTools(), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Recorder r(button);
    button->expandMenu();
    ZorPopupMenu *menu = button->dropdownButton()->menu();
    QVERIFY(menu);
    ZOR_TRY_VERIFY(menu->isVisible());
    menu->actions().at(1)->trigger();
    QCOMPARE(r.log, QStringList({"selected:ellipse", "changed:ellipse"}));
    QVERIFY(button->isSelected());
    QCOMPARE(button->iconButton()->iconChar(), QChar(0xE602));
    r.log.clear();
    ZOR_TRY_VERIFY(!button->dropdownButton()->isChecked());
    // A pause: the dropdown does not reopen within 200 ms of a close.
    zorTestPause(220);
    button->expandMenu();
    ZOR_TRY_VERIFY(button->dropdownButton()->isMenuOpen());
    button->dropdownButton()->menu()->actions().at(1)->trigger();
    QCOMPARE(r.log, QStringList({"selected:ellipse"}));
    r.log.clear();
    button->setBlockedValues({"arrow"});
    QVERIFY(!button->dropdownButton()->menu());
    QVERIFY(!button->dropdownButton()->isChecked());
    // A pause: the dropdown does not reopen within 200 ms of a close.
    zorTestPause(220);
    button->expandMenu();
    ZOR_TRY_VERIFY(button->dropdownButton()->isMenuOpen());
    button->dropdownButton()->menu()->actions().at(2)->trigger();
    QCOMPARE(r.log, QStringList({"blocked:arrow"}));
    QCOMPARE(button->getCurrentValue(), QString("ellipse"));
}

void TestZorPopupButton::listRowsShowState()
{
    QWidget window;
    auto *button = new ZorPopupButton(threeTools(), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    button->setBlockedValues({"arrow"});
    button->expandMenu();
    ZOR_TRY_VERIFY(button->dropdownButton()->isMenuOpen());
    // Not selected: the current value's row is not highlighted.
    QList<ZorPopupMenuItem *> rows = button->dropdownButton()->menu()->rows();
    QCOMPARE(rows.size(), 3);
    QVERIFY(!rows.at(0)->isSelected());
    QVERIFY(rows.at(2)->isBlocked());
    QCOMPARE(rows.at(2)->findChild<QLabel *>("ZorPopupMenuItemTitleLabel")->styleSheet(),
             QString("color: rgba(90, 90, 90, 230);"));
    QCOMPARE(rows.at(0)->findChild<QLabel *>("ZorPopupMenuItemShortcutLabel")->text(), QString("R"));
    button->dropdownButton()->click();
    ZOR_TRY_VERIFY(!button->dropdownButton()->menu());
    button->setSelected("rect");
    // A pause: the dropdown does not reopen within 200 ms of a close.
    zorTestPause(220);
    button->expandMenu();
    ZOR_TRY_VERIFY(button->dropdownButton()->isMenuOpen());
    rows = button->dropdownButton()->menu()->rows();
    QVERIFY(rows.at(0)->isSelected());
    QCOMPARE(rows.at(0)->findChild<QLabel *>("ZorPopupMenuItemTitleLabel")->styleSheet(), QString("color: white;"));
    button->dropdownButton()->setMenuCurrentValue("ellipse");
    QVERIFY(!rows.at(0)->isSelected());
    QVERIFY(rows.at(1)->isSelected());
}

void TestZorPopupButton::adjustClosesFirst()
{
    QWidget window;
    auto *button = new ZorPopupButton(threeTools(), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool menuOpenAtAdjust = true;
    connect(button, &ZorPopupButton::sigAdjustClicked,
            [button, &menuOpenAtAdjust] { menuOpenAtAdjust = button->dropdownButton()->isMenuOpen(); });
    button->expandMenu();
    ZOR_TRY_VERIFY(button->dropdownButton()->isMenuOpen());
    auto *adjust = button->dropdownButton()->menu()->findChild<ZorFlatButton *>("btnAdjust");
    QVERIFY(adjust);
    QCOMPARE(adjust->iconChar(), QChar(0xE695));
    QCOMPARE(adjust->title(), QString("Adjust"));
    adjust->click();
    QVERIFY(!menuOpenAtAdjust);
}

void TestZorPopupButton::clickOnArrowWhileOpenDoesNotReopen()
{
    QWidget window;
    auto *button = new ZorPopupButton(threeTools(), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ZorPopupDropdownButton *arrow = button->dropdownButton();
    arrow->click();
    ZOR_TRY_VERIFY(arrow->isMenuOpen());
    // The outside click closes the list; its press lands on the arrow.
    arrow->menu()->close();
    ZOR_TRY_VERIFY(!arrow->menu());
    arrow->click();
    QVERIFY(!arrow->isMenuOpen());
    ZOR_TRY_VERIFY(!arrow->isChecked());
}

void TestZorPopupButton::listOpensWhereThereIsRoom()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(area.left() + 100, area.top() + 10, 200, 40);
    auto *button = new ZorPopupButton(threeTools(), &window);
    button->setPreferredPopupDirection(ZorPopupButton::Up);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCursor::setPos(window.geometry().center());
    button->expandMenu();
    ZOR_TRY_VERIFY(button->dropdownButton()->isMenuOpen());
    const QPoint arrowBottom = button->dropdownButton()->mapToGlobal(QPoint(0, button->dropdownButton()->height()));
    QCOMPARE(button->dropdownButton()->menu()->geometry().top(), arrowBottom.y());
    QCOMPARE(button->dropdownButton()->menu()->geometry().left(), arrowBottom.x());
}

void TestZorPopupButton::keySequenceCanBeHidden()
{
    ZorPopupButton::Params params = threeTools();
    params.showKeySequence = false;
    ZorPopupButton button(params);
    QCOMPARE(button.iconButton()->property("ZorTooltipKeySequence").value<QKeySequence>(), QKeySequence());
}

void TestZorPopupButton::rightClickOpensTheList()
{
    QWidget window;
    auto *button = new ZorPopupButton(threeTools(), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button->iconButton(), Qt::RightButton);
    ZOR_TRY_VERIFY(button->dropdownButton()->isMenuOpen());
    QVERIFY(!button->isSelected());
}

ZOR_WIDGET_TEST_MAIN(TestZorPopupButton)
#include "test_zorpopupbutton.moc"
