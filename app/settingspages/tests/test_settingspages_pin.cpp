// The "Pin" page's desktop row and mouse-penetration toolbar switch over the
// real store, with a desktop list the test sets.

#include "confwidgetpindesktop.h"
#include "settingspagestestsupport.h"
#include "zordesktops.h"
#include "zordialoganswer.h"
#include "zormsgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using namespace SettingsPagesTest;

Q_DECLARE_METATYPE(MacVirtualDesktop)

namespace {

const QString kMode = QStringLiteral("Pin.DesktopDisplayMode");
const QString kIndex = QStringLiteral("Pin.DesktopDisplayMode.SpecificDesktopIndex");
const QString kToolBar = QStringLiteral("Pin.showMouseThroughToolBar");

QList<MacVirtualDesktop> gDesktops;

MacVirtualDesktop desktop(quint64 id, const QString &name = QString(), bool fullScreen = false)
{
    MacVirtualDesktop made;
    made.id = id;
    made.name = name;
    made.isFullScreen = fullScreen;
    return made;
}

QStringList texts(const QComboBox *box)
{
    QStringList found;
    for (int i = 0; i < box->count(); ++i)
        found << box->itemText(i);
    return found;
}

} // namespace

class TestSettingsPagesPin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void desktopNames_data();
    void desktopNames();
    void specificDesktopShowsTheList();
    void vanishedDesktopShowsTheFirst();
    void newDesktopListedWhenTheListOpens();
    void toolBarSwitch_data();
    void toolBarSwitch();

private:
    QTemporaryDir m_dir;
    KvConf::ConfigurationWindow *m_window = nullptr;
};

void TestSettingsPagesPin::initTestCase()
{
    KvConf::ConfWidgetPinDesktopDisplay::desktopLister = [] { return gDesktops; };
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
}

void TestSettingsPagesPin::init()
{
    storeClock() = storeClock().addSecs(60);
    gDesktops = {desktop(1), desktop(2, QStringLiteral("Work")), desktop(3)};
    ConfStorage::instance()->setToDefault(kMode, false);
    ConfStorage::instance()->setToDefault(kIndex, false);
    ConfStorage::instance()->setToDefault(kToolBar, false);
    m_window = openPage(QStringLiteral("Pin"));
    QVERIFY(m_window);
}

void TestSettingsPagesPin::desktopNames_data()
{
    QTest::addColumn<QList<MacVirtualDesktop>>("desktops");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("unnamed") << QList<MacVirtualDesktop>{desktop(1), desktop(2)}
                             << QStringList{"Desktop 1", "Desktop 2"};
    QTest::newRow("names from the window manager") << QList<MacVirtualDesktop>{desktop(1, "Mail"), desktop(2)}
                                                   << QStringList{"Mail", "Desktop 2"};
    QTest::newRow("full-screen counted apart")
        << QList<MacVirtualDesktop>{desktop(1), desktop(2, {}, true), desktop(3, {}, true), desktop(4)}
        << QStringList{"Desktop 1", "Full screen desktop 1", "Full screen desktop 2", "Desktop 2"};
    QTest::newRow("none") << QList<MacVirtualDesktop>{} << QStringList{};
}

void TestSettingsPagesPin::desktopNames()
{
    QFETCH(QList<MacVirtualDesktop>, desktops);
    QFETCH(QStringList, shown);
    gDesktops = desktops;
    auto *row = rowFor<KvConf::ConfWidgetPinDesktopDisplay>(m_window, kMode);
    QVERIFY(row);
    row->refreshDesktopList();
    QCOMPARE(texts(row->desktopBox()), shown);
    QVERIFY(changeTime(kIndex).isNull());
}

void TestSettingsPagesPin::specificDesktopShowsTheList()
{
    auto *row = rowFor<KvConf::ConfWidgetPinDesktopDisplay>(m_window, kMode);
    QVERIFY(row);
    QVERIFY(row->desktopBox()->isHidden());
    row->modeBox()->setCurrentIndex(2);
    QCOMPARE(ConfStorage::instance()->get<int>(kMode), 2);
    QCOMPARE(changeTime(kMode), storeClock());
    QVERIFY(!row->desktopBox()->isHidden());
    QCOMPARE(texts(row->desktopBox()), QStringList({"Desktop 1", "Work", "Desktop 3"}));
    // The pins read the desktop's EWMH index: the list's id less one.
    row->desktopBox()->setCurrentIndex(2);
    QCOMPARE(ConfStorage::instance()->get<int>(kIndex), 2);
    row->modeBox()->setCurrentIndex(1);
    QVERIFY(row->desktopBox()->isHidden());
    QCOMPARE(ConfStorage::instance()->get<int>(kMode), 1);
}

void TestSettingsPagesPin::vanishedDesktopShowsTheFirst()
{
    ConfStorage::instance()->set(kMode, 2);
    ConfStorage::instance()->set(kIndex, 7);
    const QDateTime stamped = changeTime(kIndex);
    storeClock() = storeClock().addSecs(5);
    m_window = openPage(QStringLiteral("Pin"));
    auto *row = rowFor<KvConf::ConfWidgetPinDesktopDisplay>(m_window, kMode);
    QVERIFY(row);
    QCOMPARE(row->desktopBox()->currentIndex(), 0);
    QCOMPARE(ConfStorage::instance()->get<int>(kIndex), 7);
    QCOMPARE(changeTime(kIndex), stamped);
}

void TestSettingsPagesPin::newDesktopListedWhenTheListOpens()
{
    ConfStorage::instance()->set(kMode, 2);
    m_window = openPage(QStringLiteral("Pin"));
    auto *row = rowFor<KvConf::ConfWidgetPinDesktopDisplay>(m_window, kMode);
    QVERIFY(row);
    gDesktops << desktop(4);
    row->desktopBox()->showPopup();
    QCOMPARE(row->desktopBox()->count(), 4);
    row->desktopBox()->hidePopup();
}

void TestSettingsPagesPin::toolBarSwitch_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Cancel keeps it on") << 0 << true;
    QTest::newRow("Disable switches it off") << 1 << false;
}

void TestSettingsPagesPin::toolBarSwitch()
{
    QFETCH(int, button);
    QFETCH(bool, stored);
    auto *row = rowFor<KvConf::ConfDefWidgetMousePenetrationToolBar>(m_window, kToolBar);
    QVERIFY(row);
    QCOMPARE(row->getLabelWidget(), row->checkBox());
    QVERIFY(row->checkBox()->isChecked());
    QCOMPARE(answerMsgBoxesDuring(button, [row] { row->checkBox()->click(); }).size(), 1);
    QCOMPARE(row->checkBox()->isChecked(), stored);
    QCOMPARE(ConfStorage::instance()->get<bool>(kToolBar), stored);
    if (stored) {
        QVERIFY(changeTime(kToolBar).isNull());
        return;
    }
    // Switching it on again asks nothing.
    row->checkBox()->click();
    QVERIFY(row->checkBox()->isChecked());
    QVERIFY(ConfStorage::instance()->get<bool>(kToolBar));
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesPin)

#include "test_settingspages_pin.moc"
