#include "zw2themecontrol.h"
#include "zw2tooltip.h"
#include "zw2tooltipmanager_p.h"
#include "zw2testsupport.h"
#include "zoreventloopstallprobe.h"
#include "zorhostilerichtext.h"
#include "zorpopupbutton.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolTip>

using namespace ZorWidget2;

namespace {

QStringList badgeTexts(const ZorTooltip *window)
{
    QStringList texts;
    for (const ZorTooltip::KeyItem &item : window->keyItems())
        texts << item.text;
    return texts;
}

void sendHelp(QWidget *widget)
{
    QHelpEvent event(QEvent::ToolTip, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
    QApplication::sendEvent(widget, &event);
}

void sendMove(QWidget *widget, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestTooltip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void position_data();
    void position();
    void badgesBesideOrBelow_data();
    void badgesBesideOrBelow();
    void badges_data();
    void badges();
    void badgesWrapInLayout();
    void lifetime_data();
    void lifetime();
    void repeatedShowKeepsTimer();
    void regionWithoutWidgetRefused();
    void regionKeepsTooltip();
    void registrationReplacesToolkitTooltip();
    void keyboardTooltipHides_data();
    void keyboardTooltipHides();
    void keySequencePropertyRefreshes();
    void emptyTextHides();
    void popupButtonKeysShowAsBadges();
    void outsideTextShowsQuickly_data();
    void outsideTextShowsQuickly();

private:
    std::unique_ptr<QWidget> m_host;
    QWidget *m_anchor = nullptr;
};

void TestTooltip::initTestCase()
{
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestTooltip::init()
{
    m_host = std::make_unique<QWidget>();
    m_host->setGeometry(300, 300, 300, 200);
    m_anchor = new QWidget(m_host.get());
    m_anchor->setGeometry(50, 50, 80, 30);
    m_anchor->setToolTip(QStringLiteral("Pin to screen"));
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get(), zorTestCeiling(kZorTestWaitMs)));
}

void TestTooltip::cleanup()
{
    ZorTooltip::hideText();
    m_host.reset();
}

void TestTooltip::position_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("avoid");
    QTest::addColumn<QPoint>("expected");
    const QRect none(-1000, -1000, 1, 1);
    // Area 0,0 1000x800; window 100x40; gap 4.
    QTest::newRow("above") << QRect(400, 400, 80, 30) << none << QPoint(389, 356);
    QTest::newRow("below near top") << QRect(400, 10, 80, 30) << none << QPoint(389, 44);
    QTest::newRow("above clear of cursor") << QRect(400, 400, 80, 30) << QRect(430, 380, 32, 32) << QPoint(389, 336);
    QTest::newRow("below clear of cursor") << QRect(400, 10, 80, 30) << QRect(430, 40, 32, 32) << QPoint(389, 76);
    QTest::newRow("left of cursor") << QRect(400, 0, 80, 800) << QRect(430, 770, 32, 20) << QPoint(326, 760);
    QTest::newRow("right of cursor") << QRect(0, 0, 80, 800) << QRect(20, 780, 32, 20) << QPoint(56, 760);
    QTest::newRow("clamped right") << QRect(980, 400, 20, 30) << none << QPoint(900, 356);
    QTest::newRow("clamped left") << QRect(0, 400, 20, 30) << none << QPoint(0, 356);
}

void TestTooltip::position()
{
    QFETCH(QRect, anchor);
    QFETCH(QRect, avoid);
    QFETCH(QPoint, expected);
    QCOMPARE(TooltipGeometry::Position(anchor, QSize(100, 40), QRect(0, 0, 1000, 800), avoid, 4), expected);
}

void TestTooltip::badgesBesideOrBelow_data()
{
    QTest::addColumn<double>("keys");
    QTest::addColumn<bool>("below");
    QTest::newRow("400 beside") << 400.0 << false;
    QTest::newRow("414 beside") << 414.0 << false;
    QTest::newRow("420 below") << 420.0 << true;
}

void TestTooltip::badgesBesideOrBelow()
{
    QFETCH(double, keys);
    QFETCH(bool, below);
    QCOMPARE(TooltipBadgesBelow(60, keys, 480, 1), below);
    QCOMPARE(TooltipBadgesBelow(120, keys * 2, 960, 2), below);
}

void TestTooltip::badges_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("ctrl shift k") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)
                                  << QStringList({"Ctrl", "Shift", "K"});
    QTest::newRow("all modifiers") << QKeySequence(Qt::META | Qt::ALT | Qt::SHIFT | Qt::CTRL | Qt::Key_A)
                                   << QStringList({"Ctrl", "Shift", "Alt", "Super", "A"});
    QTest::newRow("two chords and keypad") << QKeySequence(Qt::CTRL | Qt::Key_K, Qt::KeypadModifier | Qt::Key_5)
                                           << QStringList({"Ctrl", "K", ",", "Num", "5"});
    QTest::newRow("comma key") << QKeySequence(Qt::CTRL | Qt::Key_Comma) << QStringList({"Ctrl", ","});
}

void TestTooltip::badges()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QStringList, texts);
    ZorTooltip::showText(m_anchor->mapToGlobal(QPoint(5, 5)), QStringLiteral("Copy"), m_anchor, QRect(), -1, keys);
    ZorTooltip *window = ZorTooltipManager::instance(false)->window();
    QVERIFY(ZorTooltip::isVisible());
    QCOMPARE(badgeTexts(window), texts);
    const QVector<ZorTooltip::KeyItem> &items = window->keyItems();
    QCOMPARE(items.first().rect.left(), 8 + window->textRect().width() + 6);
    for (int i = 1; i < items.size(); ++i)
        QCOMPARE(items[i].rect.left(), items[i - 1].rect.right() + 3);
    // The comma between chords has no badge of its own, the comma key does.
    const bool chordSeparator = QTest::currentDataTag() == QByteArray("two chords and keypad");
    QCOMPARE(items.size() > 2 && items[2].separator, chordSeparator);
}

void TestTooltip::badgesWrapInLayout()
{
    const QString text = QStringLiteral("Capture the region under the pointer and pin it to the screen");
    const QKeySequence keys(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_F12,
                            Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_F11,
                            Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_F10);
    ZorTooltip::showText(m_anchor->mapToGlobal(QPoint(5, 5)), text, m_anchor, QRect(), -1, keys);
    ZorTooltip *window = ZorTooltipManager::instance(false)->window();
    const QVector<ZorTooltip::KeyItem> &items = window->keyItems();
    QVERIFY(items.first().rect.top() >= window->textRect().bottom() + 6 - 0.01);
    QCOMPARE(items.first().rect.left(), 8.0);
    QVERIFY(window->width() <= 480 + 16);
    QVERIFY(items.last().rect.top() > items.first().rect.top());
}

void TestTooltip::lifetime_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lifetime");
    QTest::newRow("30 characters") << 30 << 10000;
    QTest::newRow("200 characters") << 200 << 14000;
}

void TestTooltip::lifetime()
{
    QFETCH(int, length);
    QFETCH(int, lifetime);
    ZorTooltip::showText(m_anchor->mapToGlobal(QPoint(5, 5)), QString(length, QLatin1Char('x')), m_anchor);
    QCOMPARE(ZorTooltipManager::instance(false)->hideTimer().interval(), lifetime);
    ZorTooltip::showText(m_anchor->mapToGlobal(QPoint(5, 5)), QStringLiteral("three seconds"), m_anchor, QRect(), 3000);
    QCOMPARE(ZorTooltipManager::instance(false)->hideTimer().interval(), 3000);
}

void TestTooltip::repeatedShowKeepsTimer()
{
    const QPoint at = m_anchor->mapToGlobal(QPoint(5, 5));
    ZorTooltip::showText(at, QStringLiteral("Width"), m_anchor);
    ZorTooltip *window = ZorTooltipManager::instance(false)->window();
    const QPoint placed = window->pos();
    // A pause: the hide timer runs down a little, which a restarted timer
    // would undo.
    zorTestPause(60);
    const int before = ZorTooltipManager::instance(false)->hideTimer().remainingTime();
    ZorTooltip::showText(at + QPoint(20, 0), QStringLiteral("Width"), m_anchor, QRect(0, 0, 10, 10));
    const int after = ZorTooltipManager::instance(false)->hideTimer().remainingTime();
    QVERIFY(after <= before);
    QCOMPARE(window->pos(), placed);
    QCOMPARE(window->keptRegion(), QRect(0, 0, 10, 10));
    ZorTooltip::showText(at, QStringLiteral("Another width"), m_anchor);
    QVERIFY(ZorTooltipManager::instance(false)->hideTimer().remainingTime() > before);
}

void TestTooltip::regionWithoutWidgetRefused()
{
    ZorTooltip::showText(QPoint(10, 10), QStringLiteral("first"));
    QTest::ignoreMessage(QtWarningMsg, "[ZorTooltipManager::showText] A tooltip region requires a widget");
    ZorTooltip::showText(QPoint(10, 10), QStringLiteral("second"), nullptr, QRect(0, 0, 5, 5));
    QCOMPARE(ZorTooltip::text(), QStringLiteral("first"));
}

void TestTooltip::regionKeepsTooltip()
{
    ZorTooltip::showText(m_anchor->mapToGlobal(QPoint(5, 5)), QStringLiteral("kept"), m_anchor, QRect(0, 0, 20, 20));
    sendMove(m_anchor, QPoint(10, 10));
    QVERIFY(ZorTooltip::isVisible());
    sendMove(m_anchor, QPoint(40, 10));
    QVERIFY(!ZorTooltip::isVisible());
}

void TestTooltip::registrationReplacesToolkitTooltip()
{
    sendHelp(m_anchor);
    QVERIFY(!ZorTooltip::isVisible());
    QVERIFY(QToolTip::isVisible());
    ZorTooltip::registerApplicationTooltip();
    ZorTooltip::setKeySequence(m_anchor, QKeySequence(Qt::CTRL | Qt::Key_P));
    sendHelp(m_anchor);
    QVERIFY(ZorTooltip::isVisible());
    QCOMPARE(ZorTooltip::text(), QStringLiteral("Pin to screen"));
    ZOR_TRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(badgeTexts(ZorTooltipManager::instance(false)->window()), QStringList({"Ctrl", "P"}));
    m_anchor->setEnabled(false);
    QVERIFY(!ZorTooltip::isVisible());
    sendHelp(m_anchor);
    QVERIFY(!ZorTooltip::isVisible());
}

void TestTooltip::keyboardTooltipHides_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("focus out") << 0;
    QTest::newRow("click") << 1;
    QTest::newRow("key") << 2;
}

void TestTooltip::keyboardTooltipHides()
{
    QFETCH(int, ending);
    ZorTooltip::registerApplicationTooltip();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(m_anchor, &focusIn);
    QVERIFY(ZorTooltip::isVisible());
    sendMove(m_host.get(), QPoint(280, 180));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_anchor, &leave);
    QVERIFY(ZorTooltip::isVisible());
    if (ending == 0) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(m_anchor, &out);
    } else if (ending == 1) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_host.get(), &press);
    } else {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(m_host.get(), &key);
    }
    QVERIFY(!ZorTooltip::isVisible());
}

void TestTooltip::keySequencePropertyRefreshes()
{
    ZorTooltip::registerApplicationTooltip();
    sendHelp(m_anchor);
    ZorTooltip *window = ZorTooltipManager::instance(false)->window();
    QCOMPARE(badgeTexts(window), QStringList());
    ZorTooltip::setKeySequence(m_anchor, QKeySequence(Qt::SHIFT | Qt::Key_F1));
    QCOMPARE(badgeTexts(window), QStringList({"Shift", "F1"}));
    m_anchor->setToolTip(QStringLiteral("Pin the capture"));
    QCOMPARE(ZorTooltip::text(), QStringLiteral("Pin the capture"));
    m_anchor->setToolTip(QString());
    QVERIFY(!ZorTooltip::isVisible());
}

void TestTooltip::emptyTextHides()
{
    ZorTooltip::showText(QPoint(10, 10), QStringLiteral("shown"));
    QVERIFY(ZorTooltip::isVisible());
    ZorTooltip::showText(QPoint(10, 10), QString());
    QVERIFY(!ZorTooltip::isVisible());
}

void TestTooltip::popupButtonKeysShowAsBadges()
{
    ZorTooltip::registerApplicationTooltip();
    ZorPopupButton::Params params;
    params.items = {{QChar(0xE6EC), "Rectangle", QString(), QStringLiteral("rect"), QKeySequence(Qt::Key_R)},
                    {QChar(0xE6C8), "Arrow", QString(), QStringLiteral("arrow"),
                     QKeySequence(Qt::SHIFT | Qt::Key_A)}};
    params.value = QStringLiteral("arrow");
    auto *popup = new ZorPopupButton(params, m_host.get());
    popup->move(150, 60);
    popup->show();
    QWidget *main = popup->iconButton();
    QVERIFY(main->isVisible());
    sendHelp(main);
    QVERIFY(ZorTooltip::isVisible());
    QCOMPARE(ZorTooltip::text(), QStringLiteral("Arrow"));
    QCOMPARE(badgeTexts(ZorTooltipManager::instance(false)->window()), QStringList({"Shift", "A"}));
}

void TestTooltip::outsideTextShowsQuickly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keptRich");
    for (const ZorHostileRichText &value : zorHostileRichTexts())
        QTest::newRow(value.name) << value.text << value.keptRich;
}

// A widget's tip may hold outside text (a path, a program's name, an
// imported action's title): over the rich-text budget it shows as its
// plain text, at once.
void TestTooltip::outsideTextShowsQuickly()
{
    QFETCH(QString, text);
    QFETCH(bool, keptRich);
    ZorHostileTextShowing showing;
    ZorTooltip::showText(m_anchor->mapToGlobal(QPoint(5, 5)), text, m_anchor);
    ZorTooltip *window = ZorTooltipManager::instance(false)->window();
    QVERIFY(window);
    window->grab();
    const QString fault = showing.fault(QStringLiteral("the tip of %1 characters").arg(text.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QString shown = window->accessibleName();
    if (keptRich && Qt::mightBeRichText(text))
        QVERIFY2(!shown.contains(QLatin1Char('<')) && shown.contains(QStringLiteral("bold")), qPrintable(shown));
}

ZW2_TEST_MAIN(TestTooltip)
#include "test_zw2tooltip.moc"
