#include "finderscene.h"

#include <QCoreApplication>
#include <QtTest>

class TestUiElementFinder : public QObject
{
    Q_OBJECT
private slots:
    void mainLookup_data();
    void mainLookup();
    void leafAnswersFromCache();
    void groupIsQueriedAgain();
    void parentStepThenMoves();
    void parentStepAtOutermost();
    void childStep();
    void onlyWindowLeavesElementAlone();
    void depthLimit();
    void cycleGuard();
    void directLookupOutsideWindows_data();
    void directLookupOutsideWindows();
    void titleAndProcessName();
    void ownDialogPicksSmallestCandidate();
    void ownWindowIsNotAskedAbout();
    void hintsAreSwitchedBackOff();

private:
    FinderScene m_scene;
};

void TestUiElementFinder::mainLookup_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("looks through a group of its parent's size") << QPoint(20, 20) << QRect(10, 10, 50, 20);
    QTest::newRow("next sibling after a dead end") << QPoint(110, 110) << QRect(100, 100, 50, 20);
    QTest::newRow("scroll area clipped to its window") << QPoint(380, 200) << QRect(200, 150, 200, 100);
    QTest::newRow("element inside the scroll area") << QPoint(215, 165) << QRect(210, 160, 20, 10);
    QTest::newRow("window background") << QPoint(300, 50) << QRect(0, 0, 400, 300);
    QTest::newRow("ordinary window before a floating one") << QPoint(360, 260) << QRect(0, 0, 400, 300);
    QTest::newRow("floating window without elements") << QPoint(420, 320) << QRect(350, 250, 100, 100);
    QTest::newRow("another application") << QPoint(515, 15) << QRect(510, 10, 20, 20);
}

void TestUiElementFinder::mainLookup()
{
    QFETCH(QPoint, point);
    QFETCH(QRect, expected);
    auto finder = m_scene.finder();
    QCOMPARE(finder->WinGetWinRectByPoint(point.x(), point.y()), expected);
}

void TestUiElementFinder::leafAnswersFromCache()
{
    auto finder = m_scene.finder();
    QCOMPARE(finder->WinGetWinRectByPoint(20, 20), QRect(10, 10, 50, 20));
    const int queries = m_scene.tree->hitQueries;
    QCOMPARE(finder->WinGetWinRectByPoint(25, 25), QRect(10, 10, 50, 20));
    QCOMPARE(m_scene.tree->hitQueries, queries);
    QCOMPARE(finder->WinGetWinRectByPoint(110, 110), QRect(100, 100, 50, 20));
    QCOMPARE(m_scene.tree->hitQueries, queries + 1);
}

void TestUiElementFinder::groupIsQueriedAgain()
{
    auto finder = m_scene.finder();
    finder->WinGetWinRectByPoint(300, 50);
    const int queries = m_scene.tree->hitQueries;
    QCOMPARE(finder->WinGetWinRectByPoint(310, 60), QRect(0, 0, 400, 300));
    QCOMPARE(m_scene.tree->hitQueries, queries + 1);
}

void TestUiElementFinder::parentStepThenMoves()
{
    auto finder = m_scene.finder();
    QCOMPARE(finder->WinGetWinRectByPoint(215, 165), QRect(210, 160, 20, 10));
    QCOMPARE(finder->WinGetParantWinRect(215, 165), QRect(200, 150, 200, 100));
    const int queries = m_scene.tree->hitQueries;
    // Inside the enclosing element: it keeps answering.
    QCOMPARE(finder->WinGetWinRectByPoint(390, 240), QRect(200, 150, 200, 100));
    QCOMPARE(m_scene.tree->hitQueries, queries);
    // Out of it: a full lookup again.
    QCOMPARE(finder->WinGetWinRectByPoint(20, 20), QRect(10, 10, 50, 20));
    QCOMPARE(m_scene.tree->hitQueries, queries + 1);
    QCOMPARE(finder->WinGetParantWinRect(20, 20), QRect(0, 0, 400, 300));
    QCOMPARE(finder->WinGetWinRectByPoint(515, 15), QRect(510, 10, 20, 20));
}

void TestUiElementFinder::parentStepAtOutermost()
{
    auto finder = m_scene.finder();
    m_scene.tree->hitOverride = m_scene.tree->all.value("win");
    QCOMPARE(finder->WinGetWinRectByPoint(180, 280), QRect(0, 0, 400, 300));
    m_scene.tree->hitOverride.reset();
    QCOMPARE(finder->WinGetParantWinRect(180, 280), QRect(0, 0, 400, 300));
}

void TestUiElementFinder::childStep()
{
    auto finder = m_scene.finder();
    QCOMPARE(finder->WinGetChildWinRect(20, 20), QRect(10, 10, 50, 20)); // no element yet: main lookup
    QCOMPARE(finder->WinGetWinRectByPoint(380, 200), QRect(200, 150, 200, 100));
    QCOMPARE(finder->WinGetChildWinRect(215, 165), QRect(210, 160, 20, 10));
    QCOMPARE(finder->WinGetChildWinRect(215, 165), QRect(210, 160, 20, 10)); // nothing further inside
}

void TestUiElementFinder::onlyWindowLeavesElementAlone()
{
    auto finder = m_scene.finder();
    QCOMPARE(finder->WinGetWinRectByPoint(20, 20), QRect(10, 10, 50, 20));
    finder->setIsOnlyWindow(true);
    const int queries = m_scene.tree->hitQueries;
    QCOMPARE(finder->WinGetWinRectByPoint(110, 110), QRect(0, 0, 400, 300));
    QCOMPARE(m_scene.tree->hitQueries, queries);
    finder->setIsOnlyWindow(false);
    QCOMPARE(finder->WinGetParantWinRect(20, 20), QRect(0, 0, 400, 300));
}

void TestUiElementFinder::depthLimit()
{
    FinderScene scene;
    scene.windows.prepend(WinRect{0, 30, "Deep", "Deep", QRect(0, 400, 100, 100)});
    FakeNodePtr parent = scene.tree->node("deep0", "AXGroup", QRect(0, 400, 100, 100), scene.tree->application(30));
    FakeNodePtr top = parent;
    for (int i = 1; i < 200; ++i)
        parent = scene.tree->node(QStringLiteral("deep%1").arg(i), "AXGroup", QRect(0, 400, 100, 100), parent);
    scene.tree->hitOverride = top;
    auto finder = scene.finder();
    QTest::ignoreMessage(QtWarningMsg, "[UiElementFinder::getChildrenWhichBound] Accessibility tree depth limit reached: 128");
    QCOMPARE(finder->WinGetWinRectByPoint(50, 450), QRect(0, 400, 100, 100));
}

void TestUiElementFinder::cycleGuard()
{
    FinderScene scene;
    scene.windows.prepend(WinRect{0, 30, "Loop", "Loop", QRect(0, 400, 100, 100)});
    FakeNodePtr group = scene.tree->node("loop", "AXGroup", QRect(0, 400, 100, 100), scene.tree->application(30));
    FakeNodePtr inner = scene.tree->node("inner", "AXGroup", QRect(0, 400, 100, 100), group);
    inner->children << group; // a broken tree that points back up
    scene.tree->hitOverride = group;
    auto finder = scene.finder();
    QTest::ignoreMessage(QtWarningMsg, "[UiElementFinder::getChildrenWhichBound] Accessibility tree cycle detected at depth: 2");
    QCOMPARE(finder->WinGetWinRectByPoint(50, 450), QRect(0, 400, 100, 100));
}

void TestUiElementFinder::directLookupOutsideWindows_data()
{
    QTest::addColumn<bool>("onlyWindow");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("element") << false << QRect(690, 690, 20, 20);
    QTest::newRow("enclosing window") << true << QRect(650, 650, 200, 200);
}

void TestUiElementFinder::directLookupOutsideWindows()
{
    QFETCH(bool, onlyWindow);
    QFETCH(QRect, expected);
    FinderScene scene;
    scene.tree->systemWide = scene.tree->node("desktop", "AXApplication", QRect());
    FakeNodePtr window = scene.tree->node("dw", "AXWindow", QRect(650, 650, 200, 200), scene.tree->systemWide);
    scene.tree->node("dwb", "AXButton", QRect(690, 690, 20, 20), window);
    UiElementFinderParams params;
    params.onlyWindow = onlyWindow;
    QCOMPARE(scene.finder(params)->WinGetWinRectByPoint(700, 700), expected);
    // Without a system-wide element there is nothing to answer with.
    QTest::ignoreMessage(QtWarningMsg, "[UiElementFinder::DirectGetRect] Failed to reach the accessibility desktop");
    QCOMPARE(m_scene.finder(params)->WinGetWinRectByPoint(700, 700), QRect());
}

void TestUiElementFinder::titleAndProcessName()
{
    auto finder = m_scene.finder();
    QCOMPARE(finder->GetWinTitle(QPoint(20, 20)), QString("Editor"));
    QCOMPARE(finder->GetWinProcessName(QPoint(20, 20)), QString("Other"));
    QCOMPARE(finder->GetWinTitle(QPoint(360, 260)), QString("Editor"));
    QCOMPARE(finder->GetWinTitle(QPoint(1000, 1000)), QString());
    QCOMPARE(finder->GetWinProcessName(QPoint(1000, 1000)), QString());
}

void TestUiElementFinder::ownDialogPicksSmallestCandidate()
{
    FinderScene scene;
    scene.windows.prepend(WinRect{0, 40, "Settings", "Zorbel", QRect(600, 400, 200, 100)});
    FakeNodePtr app = scene.tree->application(40);
    FakeNodePtr dialog = scene.tree->node("dialog", "AXWindow", QRect(550, 350, 300, 200), app);
    dialog->subrole = "AXDialog";
    const auto panel = [&](const QString &id, const QRect &rect) {
        FakeNodePtr p = scene.tree->node(id, "AXGroup", rect);
        scene.tree->node(id + "-child", "AXButton", rect.adjusted(5, 5, -80, -80), p);
        app->navigationOrder << p;
        return p;
    };
    panel("wide", QRect(600, 400, 200, 100));
    panel("first", QRect(600, 400, 100, 100));
    panel("same-size", QRect(600, 400, 100, 100));
    panel("elsewhere", QRect(700, 400, 100, 100));
    scene.tree->hitOverride = dialog;
    auto finder = scene.finder();
    QCOMPARE(finder->WinGetWinRectByPoint(650, 450), QRect(600, 400, 100, 100));
    // The winner is the first of the two equal panels: it has no parent.
    QCOMPARE(finder->WinGetParantWinRect(650, 450), QRect(600, 400, 100, 100));
    scene.tree->all.value("same-size")->parent = scene.tree->all.value("wide").get();
    QCOMPARE(finder->WinGetParantWinRect(650, 450), QRect(600, 400, 100, 100));
}

// A window of this very process (a pin) is answered with its frame: its
// accessibility tree answers on the GUI thread, which may be the one waiting.
void TestUiElementFinder::ownWindowIsNotAskedAbout()
{
    FinderScene scene;
    const int ownPid = int(QCoreApplication::applicationPid());
    scene.windows.prepend(WinRect{3, ownPid, "Zorbel Pin", "Zorbel", QRect(600, 400, 200, 100)});
    FakeNodePtr app = scene.tree->application(ownPid);
    FakeNodePtr pin = scene.tree->node("pin", "AXWindow", QRect(600, 400, 200, 100), app);
    scene.tree->node("pin-view", "AXGroup", QRect(610, 410, 50, 50), pin);
    auto finder = scene.finder();
    const int queries = scene.tree->hitQueries;
    QCOMPARE(finder->WinGetWinRectByPoint(620, 420), QRect(600, 400, 200, 100));
    QCOMPARE(scene.tree->hitQueries, queries);
}

void TestUiElementFinder::hintsAreSwitchedBackOff()
{
    FakeNodePtr app = m_scene.tree->applications.value(10);
    app->flags = {{"AXManualAccessibility", false}, {"AXEnhancedUserInterface", true}};
    UiElementFinderParams params;
    params.enhanceAccessibility = true;
    {
        auto finder = m_scene.finder(params);
        finder->WinGetWinRectByPoint(20, 20);
        QCOMPARE(app->flags.value("AXManualAccessibility"), true);
    }
    QCOMPARE(app->flags.value("AXManualAccessibility"), false);
    QCOMPARE(app->flags.value("AXEnhancedUserInterface"), true);
    app->flags.clear();
}

QTEST_GUILESS_MAIN(TestUiElementFinder)
#include "test_uielementfinder.moc"
