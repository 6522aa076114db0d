// A user whose home is on a FAT file system (a vfat image through fusefat,
// which keeps no modes) types a quick-save template into the running
// Zorbel's settings window: the settings file takes it, no notice says the
// settings could not be saved, and after a restart a quick save follows the
// template.

#include "confwidgetsave.h"
#include "zorsuffixcombolineedit.h"
#include "settingspagesx11support.h"
#include "zorfatmount.h"

#include <QDate>
#include <QDirIterator>

using namespace ZorCaptureDesktop;
using namespace SettingsPagesTest;
using namespace SettingsPagesX11;

namespace {

QByteArray settingsFile(const QString &home)
{
    QFile file(home + QStringLiteral("/data/Zorbel/Config/ZorbelConfig.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The corner notices of the program on the screen now (its notice window's
// name is "Zorbel notification").
QStringList shownNotices(const QByteArray &display)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Zorbel notification$")}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestSettingsFatHomeX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void settingKeptAcrossARestart();

private:
    QTemporaryDir m_replicaHome;
};

void TestSettingsFatHomeX11::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
    declareSettings(m_replicaHome.filePath(QStringLiteral("LocalStorage.data")));
}

void TestSettingsFatHomeX11::settingKeptAcrossARestart()
{
    QTemporaryDir fat;
    const ZorFatMount mount(fat.filePath(QStringLiteral("home.img")), fat.filePath(QStringLiteral("home")), 64);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    const QString home = fat.filePath(QStringLiteral("home"));
    const QByteArray display = qgetenv("DISPLAY");
    PatternWindow screen(display);
    QString typed;
    {
        RunningZorbel zorbel;
        zorbel.setHome(home);
        const QRect real = startOnPage(zorbel, screen, QStringLiteral("Save"),
                                       R"({"Save.QuickSave.showNotification": {"v": false, "t": 1700000000}})");
        QVERIFY2(!real.isEmpty(), qPrintable(zorbel.log()));
        KvConf::ConfigurationWindow *replica = replicaAt(QStringLiteral("Save"), real.size());
        auto *quick = rowFor<KvConf::ConfWidgetQuickSave>(replica, QStringLiteral("Save.QuickSave"));
        QVERIFY(quick);
        const QPoint pathField = onScreen(quick->pathEdit(), replica, real);
        replica->hide();
        waitWithEvents(300);
        click(display, pathField);
        key(display, QStringLiteral("ctrl+a"));
        typed = home + QStringLiteral("/quick/$yyyy$/fat_%width%x%height%.png");
        type(display, typed);
        // The settings file on the FAT home takes the template.
        if (!waitFor([&] { return settingsFile(home).contains(typed.toUtf8()); }, 30000)) {
            saveScreen(screen, QStringLiteral("settings-fathome-not-saved.png"));
            QFAIL(qPrintable(QStringLiteral("the settings file never held the template:\n%1\n%2")
                                 .arg(QString::fromUtf8(settingsFile(home)), zorbel.log())));
        }
        saveScreen(screen, QStringLiteral("settings-fathome-typed.png"));
        QVERIFY2(shownNotices(display).isEmpty(), qPrintable(zorbel.log()));
        zorbel.quit();
        QVERIFY2(zorbel.endedCleanly(), qPrintable(zorbel.log()));
    }

    // The next start on the same home: a quick save of a known area follows
    // the template, and no notice comes.
    RunningZorbel zorbel;
    zorbel.setHome(home);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY(screen.show());
    QVERIFY2(!openCaptureByHotKey(display, screen, 1).isEmpty(), qPrintable(zorbel.log()));
    const QRect selection(200, 150, 240, 160);
    QVERIFY2(selectAreaInCapture(display, screen, selection), qPrintable(zorbel.log()));
    key(display, QStringLiteral("ctrl+shift+s"));
    const QString expected =
        QStringLiteral("%1/quick/%2/fat_240x160.png").arg(home, QString::number(QDate::currentDate().year()));
    if (!waitFor([&] { return QImage(expected).size() == selection.size(); }, 15000)) {
        saveScreen(screen, QStringLiteral("settings-fathome-no-quick-save.png"));
        QString found;
        QDirIterator it(home, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found += it.next() + QLatin1Char('\n');
        QFAIL(qPrintable(QStringLiteral("no %1; PNGs: %2\n%3").arg(expected, found, zorbel.log())));
    }
    saveScreen(screen, QStringLiteral("settings-fathome-after-restart.png"));
    QVERIFY2(shownNotices(display).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY(settingsFile(home).contains(typed.toUtf8()));
    zorbel.quit();
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsFatHomeX11)

#include "test_settings_fathome_x11.moc"
