// The "Tray Icon" row over the real store: the four choices, the confirmed
// hiding, the custom colour and the tray redraw it asks for.

#include "confwidgettrayconfig.h"
#include "settingspagestestsupport.h"
#include "zorcolorbuttons.h"
#include "zordialoganswer.h"
#include "zormsgbox.h"

#include <QPushButton>
#include <QRadioButton>

using namespace SettingsPagesTest;

namespace {

const QString kTray = QStringLiteral("Appearance.TrayIcon");
const QString kColor = QStringLiteral("Appearance.TrayIcon.color");

} // namespace

class TestSettingsPagesTray : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unknownValueShowsAuto();
    void choices_data();
    void choices();
    void colour();
    void restoreDefault();

private:
    KvConf::ConfWidgetTrayConfig *row();

    QTemporaryDir m_dir;
    int m_redraws = 0;
};

void TestSettingsPagesTray::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    settingsOwners().refreshSystemTrayIcon = [this] { ++m_redraws; };
}

void TestSettingsPagesTray::init()
{
    storeClock() = storeClock().addSecs(60);
    ConfStorage::instance()->setToDefault(kTray, false);
    ConfStorage::instance()->setToDefault(kColor, false);
    m_redraws = 0;
}

void TestSettingsPagesTray::cleanup() { ConfStorage::instance()->setToDefault(kTray, false); }

KvConf::ConfWidgetTrayConfig *TestSettingsPagesTray::row()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Appearance"));
    return window ? rowFor<KvConf::ConfWidgetTrayConfig>(window, kTray) : nullptr;
}

void TestSettingsPagesTray::unknownValueShowsAuto()
{
    ConfStorage::instance()->set(kTray, QStringLiteral("Color"));
    const QDateTime stored = changeTime(kTray);
    storeClock() = storeClock().addSecs(5);
    KvConf::ConfWidgetTrayConfig *tray = row();
    QVERIFY(tray);
    QVERIFY(tray->radio(QStringLiteral("auto"))->isChecked());
    QCOMPARE(ConfStorage::instance()->get<QString>(kTray), QStringLiteral("Color"));
    QCOMPARE(changeTime(kTray), stored);
}

void TestSettingsPagesTray::choices_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("coloured program icon") << "src" << -1 << "src";
    QTest::newRow("custom colour") << "color" << -1 << "color";
    QTest::newRow("Hide, Yes") << "hide" << 1 << "hide";
    QTest::newRow("Hide, No keeps the previous") << "hide" << 0 << "src";
}

void TestSettingsPagesTray::choices()
{
    QFETCH(QString, clicked);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    ConfStorage::instance()->set(kTray, QStringLiteral("src"));
    KvConf::ConfWidgetTrayConfig *tray = row();
    QVERIFY(tray);
    QVERIFY(tray->radio(QStringLiteral("src"))->isChecked());
    const QStringList said = answerMsgBoxesDuring(std::max(answer, 0), [&] { tray->radio(clicked)->click(); });
    QCOMPARE(said.size(), answer >= 0 ? 1 : 0);
    QCOMPARE(ConfStorage::instance()->get<QString>(kTray), stored);
    QVERIFY(tray->radio(stored)->isChecked());
    QCOMPARE(tray->colorButton()->isEnabled(), stored == QLatin1String("color"));
}

void TestSettingsPagesTray::colour()
{
    KvConf::ConfWidgetTrayConfig *tray = row();
    QVERIFY(tray);
    emit tray->colorButton()->sigColorChanged(QColor(Qt::white));
    QCOMPARE(m_redraws, 0);
    QVERIFY(changeTime(kColor).isNull());
    emit tray->colorButton()->sigColorChanged(QColor(0x20, 0x40, 0x80));
    QCOMPARE(m_redraws, 1);
    QCOMPARE(ConfStorage::instance()->get<QColor>(kColor), QColor(0x20, 0x40, 0x80));
    QCOMPARE(changeTime(kColor), storeClock());
}

void TestSettingsPagesTray::restoreDefault()
{
    ConfStorage::instance()->set(kTray, QStringLiteral("hide"));
    ConfStorage::instance()->set(kColor, QColor(Qt::red));
    KvConf::ConfWidgetTrayConfig *tray = row();
    QVERIFY(tray);
    tray->restoreDefault();
    tray->loadConf();
    QCOMPARE(ConfStorage::instance()->get<QString>(kTray), QStringLiteral("auto"));
    QCOMPARE(ConfStorage::instance()->get<QColor>(kColor), QColor(Qt::white));
    QVERIFY(tray->radio(QStringLiteral("auto"))->isChecked());
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesTray)

#include "test_settingspages_tray.moc"
