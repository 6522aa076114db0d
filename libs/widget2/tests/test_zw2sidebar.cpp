// The sidebar navigation: items, search, metrics, mouse and keys.

#include "zw2scrollbar.h"
#include "zw2sidebarnavigation.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"
#include "zorbelicon.h"

#include <QSignalSpy>

using namespace ZorWidget2;

namespace {

void addSections(SidebarNavigation &sidebar, int count)
{
    for (int i = 0; i < count; ++i)
        sidebar.addMainItem(QStringLiteral("main%1").arg(i), QStringLiteral("Section %1").arg(i), QChar(0xE6EC));
}

void click(QWidget *widget, QPointF from, QPointF to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, widget->mapToGlobal(from.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, to, widget->mapToGlobal(to.toPoint()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

class TestSidebar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstItemCheckedSilently();
    void invalidAdditionsRefused();
    void spacesOnlyKeywordLeavesSearch();
    void searchGroupsMatches();
    void heightHints_data();
    void heightHints();
    void resultOfCheckedItemEmitsOnlySubSignal();
    void pressAndReleaseOnDifferentRows();
    void keysMoveFocusOnly();
};

void TestSidebar::initTestCase()
{
    ZorbelIcon::Init();
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestSidebar::firstItemCheckedSilently()
{
    SidebarNavigation sidebar;
    QSignalSpy checked(&sidebar, &SidebarNavigation::sigMainItemChecked);
    addSections(sidebar, 3);
    QCOMPARE(sidebar.checkedMainItemKey(), QStringLiteral("main0"));
    QCOMPARE(checked.count(), 0);
    QVERIFY(sidebar.setCheckedMainItem(QStringLiteral("main0")));
    QCOMPARE(checked.count(), 0);
    QVERIFY(sidebar.setCheckedMainItem(QStringLiteral("main2")));
    QCOMPARE(checked.count(), 1);
    QVERIFY(!sidebar.setCheckedMainItem(QStringLiteral("nope")));
}

void TestSidebar::invalidAdditionsRefused()
{
    SidebarNavigation sidebar;
    addSections(sidebar, 1);
    QTest::ignoreMessage(QtWarningMsg, "[SidebarNavigation::addMainItem] Duplicate key \"main0\"");
    sidebar.addMainItem(QStringLiteral("main0"), QStringLiteral("Again"), QChar(0xE6EC));
    QTest::ignoreMessage(QtWarningMsg, "[SidebarNavigation::addMainItem] Key, title and icon are required");
    sidebar.addMainItem(QStringLiteral("x"), QStringLiteral("X"), QChar());
    QVERIFY(sidebar.addSubItem(QStringLiteral("main0"), QStringLiteral("main0"), QStringLiteral("Sub"), QString()));
    QTest::ignoreMessage(QtWarningMsg, "[SidebarNavigation::addSubItem] Duplicate key \"main0\"");
    QVERIFY(!sidebar.addSubItem(QStringLiteral("main0"), QStringLiteral("main0"), QStringLiteral("Sub"), QString()));
    QTest::ignoreMessage(QtWarningMsg, "[SidebarNavigation::addSubItem] Main item not found \"none\"");
    QVERIFY(!sidebar.addSubItem(QStringLiteral("s2"), QStringLiteral("none"), QStringLiteral("Sub"), QString()));
    QCOMPARE(sidebar.displayRows().size(), 1);
}

void TestSidebar::spacesOnlyKeywordLeavesSearch()
{
    SidebarNavigation sidebar;
    addSections(sidebar, 2);
    sidebar.addSubItem(QStringLiteral("a"), QStringLiteral("main1"), QStringLiteral("Shadow"), QString());
    sidebar.searchByKeyWord(QStringLiteral(" shad "));
    QVERIFY(sidebar.isSearchMode());
    sidebar.searchByKeyWord(QStringLiteral("   "));
    QVERIFY(!sidebar.isSearchMode());
    QCOMPARE(sidebar.displayRows().size(), 2);
    QCOMPARE(sidebar.focusRow(), 0);
}

void TestSidebar::searchGroupsMatches()
{
    SidebarNavigation sidebar;
    addSections(sidebar, 3);
    sidebar.addSubItem(QStringLiteral("a"), QStringLiteral("main0"), QStringLiteral("Capture delay"), QString());
    sidebar.addSubItem(QStringLiteral("b"), QStringLiteral("main2"), QStringLiteral("Window border"),
                       QStringLiteral("frame delay"));
    sidebar.addSubItem(QStringLiteral("c"), QStringLiteral("main2"), QStringLiteral("Sounds"), QString());
    sidebar.searchByKeyWord(QStringLiteral("DELAY"));
    const QVector<SidebarNavigation::DisplayRow> rows = sidebar.displayRows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1].kind, 1);
    QCOMPARE(rows[2].mainIndex, 2);
    QCOMPARE(sidebar.accessibleDescription(), QStringLiteral("2 search results"));
    sidebar.searchByKeyWord(QStringLiteral("zzz"));
    QVERIFY(sidebar.displayRows().isEmpty());
    QCOMPARE(sidebar.focusRow(), -1);
    QCOMPARE(sidebar.accessibleDescription(), QStringLiteral("0 search results"));
}

void TestSidebar::heightHints_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("maximum");
    QTest::newRow("12") << 12 << 475 << 0;
    QTest::newRow("13") << 13 << 515 << 0;
    QTest::newRow("14") << 14 << 515 << 40;
}

void TestSidebar::heightHints()
{
    QFETCH(int, items);
    QFETCH(int, height);
    QFETCH(int, maximum);
    SidebarNavigation sidebar;
    QCOMPARE(sidebar.PixelRatio(), 1.0);
    addSections(sidebar, items);
    QCOMPARE(sidebar.sizeHint().height(), height);
    sidebar.resize(sidebar.width(), sidebar.sizeHint().height());
    sidebar.show();
    QCOMPARE(sidebar.scrollBar()->isVisible(), maximum > 0);
    QCOMPARE(sidebar.scrollBar()->maximum(), maximum);
}

void TestSidebar::resultOfCheckedItemEmitsOnlySubSignal()
{
    SidebarNavigation sidebar;
    addSections(sidebar, 2);
    sidebar.addSubItem(QStringLiteral("a"), QStringLiteral("main0"), QStringLiteral("Capture delay"), QString());
    sidebar.addSubItem(QStringLiteral("b"), QStringLiteral("main1"), QStringLiteral("Delay sound"), QString());
    sidebar.resize(sidebar.width(), 400);
    sidebar.searchByKeyWord(QStringLiteral("delay"));
    QSignalSpy checked(&sidebar, &SidebarNavigation::sigMainItemChecked);
    QSignalSpy clicked(&sidebar, &SidebarNavigation::sigSubItemClicked);
    const QVector<SidebarNavigation::DisplayRow> rows = sidebar.displayRows();
    click(&sidebar, rows[1].rect.center(), rows[1].rect.center());
    QCOMPARE(checked.count(), 0);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toString(), QStringLiteral("a"));
    click(&sidebar, rows[2].rect.center(), rows[2].rect.center());
    QCOMPARE(checked.count(), 1);
    QCOMPARE(sidebar.checkedMainItemKey(), QStringLiteral("main1"));
}

void TestSidebar::pressAndReleaseOnDifferentRows()
{
    SidebarNavigation sidebar;
    addSections(sidebar, 3);
    sidebar.resize(sidebar.width(), 200);
    QSignalSpy checked(&sidebar, &SidebarNavigation::sigMainItemChecked);
    const QVector<SidebarNavigation::DisplayRow> rows = sidebar.displayRows();
    click(&sidebar, rows[1].rect.center(), rows[2].rect.center());
    QCOMPARE(checked.count(), 0);
    QCOMPARE(sidebar.checkedMainItemKey(), QStringLiteral("main0"));
}

void TestSidebar::keysMoveFocusOnly()
{
    SidebarNavigation sidebar;
    addSections(sidebar, 3);
    QSignalSpy checked(&sidebar, &SidebarNavigation::sigMainItemChecked);
    QTest::keyClick(&sidebar, Qt::Key_End);
    QCOMPARE(sidebar.focusRow(), 2);
    QTest::keyClick(&sidebar, Qt::Key_Down);
    QCOMPARE(sidebar.focusRow(), 2);
    QCOMPARE(checked.count(), 0);
    QTest::keyClick(&sidebar, Qt::Key_Return);
    QCOMPARE(checked.count(), 1);
    QCOMPARE(sidebar.checkedMainItemKey(), QStringLiteral("main2"));
}

ZW2_TEST_MAIN(TestSidebar)
#include "test_zw2sidebar.moc"
