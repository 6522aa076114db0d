// The settings window over the program's declared settings: the pages with
// their editor rows, and how the main pages look in both themes.

#include "configitemwidget.h"
#include "configurationwindow.h"
#include "kvconfmanage.h"
#include "settingstestsupport.h"
#include "zorsettings.h"

#include <zorbelicon.h>
#include <zorlocalstorage.h>
#include <zorstyletheme.h>

#include <QDir>
#include <QListView>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesHaveRows_data();
    void pagesHaveRows();
    void render_data();
    void render();
    void recordingRowsShowOnTheScreenshotPage();

private:
    KvConf::ConfigurationWindow *open(const QString &page);

    QTemporaryDir m_localDir;
};

void TestSettingsWindow::initTestCase()
{
    ZorbelIcon::Init();
    LocalStorage.init(m_localDir.filePath(QStringLiteral("LocalStorage.data")));
    InitConfManage();
}

KvConf::ConfigurationWindow *TestSettingsWindow::open(const QString &page)
{
    KvConf::ConfigurationWindow *window = KvConf::KvConfManage::instance()->ShowWindow(page);
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    QCoreApplication::processEvents();
    return window;
}

void TestSettingsWindow::pagesHaveRows_data()
{
    QTest::addColumn<QString>("page");
    for (const char *page : {"System", "Appearance", "Screenshot", "Pin", "Save", "Mark", "Built-in Shortcut", "Mouse",
                             "Global Mouse"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

void TestSettingsWindow::pagesHaveRows()
{
    QFETCH(QString, page);
    KvConf::ConfigurationWindow *window = open(page);
    QVERIFY(window);
    auto *list = window->findChild<QListView *>(QStringLiteral("configList"));
    QVERIFY(list);
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names << list->model()->index(row, 0).data(Qt::UserRole + 1).toString();
    QVERIFY2(names.contains(page), qPrintable(names.join(QLatin1Char(','))));
    QVERIFY(!window->itemWidgets().isEmpty());
    for (KvConf::ConfigItemWidget *row : window->itemWidgets())
        QCOMPARE(row->item()->className, page);
}

void TestSettingsWindow::render_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("mode");
    for (const char *page : {"System", "Appearance", "Pin", "Mark"}) {
        QTest::addRow("%s-light", page) << QString::fromLatin1(page) << int(ZorStyleTheme::Light);
        QTest::addRow("%s-dark", page) << QString::fromLatin1(page) << int(ZorStyleTheme::Dark);
    }
}

void TestSettingsWindow::render()
{
    QFETCH(QString, page);
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    KvConf::ConfigurationWindow *window = open(page);
    QVERIFY(window);
    window->resize(900, 1180);
    QCoreApplication::processEvents();
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    const QString file = QStringLiteral("settings-page-%1-%2.png")
                             .arg(page.toLower(), mode == ZorStyleTheme::Dark ? QStringLiteral("dark")
                                                                              : QStringLiteral("light"));
    const QImage image = window->grab().toImage();
    QVERIFY(image.save(QDir(folder).filePath(file)));
    const QColor background = ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorBg0);
    QCOMPARE(image.pixelColor(image.width() / 40, image.height() - 4).name(), background.name());
}

void TestSettingsWindow::recordingRowsShowOnTheScreenshotPage()
{
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
    KvConf::ConfigurationWindow *window = open(QStringLiteral("Screenshot"));
    QVERIFY(window);
    window->resize(900, 1180);
    QCoreApplication::processEvents();
    const QStringList keys = {"ZorMovie.encode.exitRecordAfterEncode", "ZorMovie.record.dontShowRecordingWarning",
                              "EnableHardwareAcceleration", "ZorMovie.playback.mouse.smoothTrack",
                              "Screenshot.Dynamic Screenshot.ZorMovie.record.recordToolbarDisplayType",
                              "ZorMovie.playback.keyboard.maxHistoryCount", "ZorMovie.playback.keyboard.keepTime",
                              "ZorMovie.playback.keyboard.maxContinueChar", "ZorMovie.playback.mouse.simplifyAnimation"};
    KvConf::ConfigItemWidget *last = nullptr;
    for (const QString &key : keys) {
        KvConf::ConfigItemWidget *found = nullptr;
        for (KvConf::ConfigItemWidget *row : window->itemWidgets())
            if (row->item()->key() == key)
                found = row;
        QVERIFY2(found, qPrintable(key));
        last = found;
    }
    // Scrolled to the end of the page, where the recording section sits.
    for (QScrollArea *area : window->findChildren<QScrollArea *>())
        if (area->isAncestorOf(last))
            area->ensureWidgetVisible(last);
    QCoreApplication::processEvents();
    const QImage sheet = window->grab().toImage();
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    QVERIFY(sheet.save(QDir(folder).filePath(QStringLiteral("settings-dynamic-screenshot-rows.png"))));
}

ZOR_SETTINGS_TEST_MAIN(TestSettingsWindow)
#include "test_settingswindow.moc"
