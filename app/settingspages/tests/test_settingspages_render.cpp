// Pictures of the pages these editors fill, in both themes, and of the
// variable help, colour format and palette windows; run once more at pixel
// ratio 2.

#include "colorformatdialogs.h"
#include "confsync.h"
#include "confwidgetcolorpalette.h"
#include "confwidgetabout.h"
#include "confwidgetactions.h"
#include "confwidgetconfigmanage.h"
#include "manualsavevarhelpdialog.h"
#include "settingspagestestsupport.h"
#include "zormetadataclass.h"
#include "zorpixelratio.h"
#include "zortesttime.h"

#include <QScreen>
#include <QScrollArea>

#include <memory>

using namespace SettingsPagesTest;

namespace {

QString themeName(int mode) { return mode == ZorStyleTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"); }

// "-r2" at pixel ratio 2, nothing at 1.
QString ratioSuffix()
{
    const double ratio = getPixelRatio(QGuiApplication::primaryScreen());
    return ratio > 1.5 ? QStringLiteral("-r%1").arg(qRound(ratio)) : QString();
}

// The settings window's own test draws the "Pin", "System" and "Appearance"
// pages as they are declared; these show them with the rows made here.
QString fileName(const QString &page)
{
    if (page == QLatin1String("Pin"))
        return QStringLiteral("pin-desktop");
    if (page == QLatin1String("System"))
        return QStringLiteral("system-languages");
    if (page == QLatin1String("Appearance"))
        return QStringLiteral("appearance-tray");
    QString name = page.toLower();
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-'));
    return name;
}

} // namespace

class TestSettingsPagesRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void variableHelp_data();
    void variableHelp();
    void pageRows_data();
    void pageRows();
    void colourDialogs_data();
    void colourDialogs();
    void aboutPage_data();
    void aboutPage();

private:
    QTemporaryDir m_dir;
};

void TestSettingsPagesRender::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    SettingsPages::connectSyncAndAboutPage();
    QCoreApplication::setApplicationVersion(QStringLiteral(ZORBEL_VERSION));
    // One changed setting shows the bold marker of its editor.
    ConfStorage::instance()->set(QStringLiteral("Save.QuickSave.notifAction"), 1);
    ConfStorage::instance()->set(QStringLiteral("Global Mouse.ignoreProcessList"), QStringLiteral("gimp,,inkscape"));
}

void TestSettingsPagesRender::pages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("mode");
    QStringList pages = {"Save", "Shortcuts/Actions"};
    if (ratioSuffix().isEmpty())
        pages << QStringLiteral("Built-in Shortcut") << QStringLiteral("Global Mouse") << QStringLiteral("Pin")
              << QStringLiteral("System") << QStringLiteral("Appearance");
    // All rows of one theme, then the other's: switching the theme
    // restyles every widget, the most of a row's time.
    for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)})
        for (const QString &page : pages)
            QTest::addRow("%s-%s", qPrintable(page), qPrintable(themeName(mode))) << page << mode;
}

void TestSettingsPagesRender::pages()
{
    QFETCH(QString, page);
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    KvConf::ConfigurationWindow *window = openPage(page);
    QVERIFY(window);
    // The whole page at any ratio: the window grows with it.
    const double ratio = qMax(1.0, getPixelRatio(QGuiApplication::primaryScreen()));
    window->resize(window->size().expandedTo(QSize(900, 1180) * ratio));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!window->itemWidgets().isEmpty());
    // The desktop row sits low on its page.
    if (QWidget *desktopRow = rowFor<QWidget>(window, QStringLiteral("Pin.DesktopDisplayMode"))) {
        for (QScrollArea *area : window->findChildren<QScrollArea *>())
            if (area->isAncestorOf(desktopRow))
                area->ensureWidgetVisible(desktopRow);
        QCoreApplication::processEvents();
    }
    const QImage image = window->grab().toImage();
    const QString file = QStringLiteral("settings-page-%1-%2%3.png").arg(fileName(page), themeName(mode), ratioSuffix());
    QVERIFY(image.save(artifactPath(file)));
    const QColor background = ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorBg0);
    QCOMPARE(image.pixelColor(image.width() / 40, image.height() - 4).name(), background.name());
}

void TestSettingsPagesRender::variableHelp_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

void TestSettingsPagesRender::variableHelp()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    auto *help = new KvConf::ManualSaveVarHelpDialog;
    help->show();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QCoreApplication::processEvents();
    const QImage image = help->grab().toImage();
    QVERIFY(image.save(artifactPath(
        QStringLiteral("settings-variable-help-%1%2.png").arg(themeName(mode), ratioSuffix()))));
    QVERIFY(image.width() > 300 && image.height() > 400);
    help->close();
}

// Rows shown in their pages: the settings that leave the machine (the
// export page after a sync that failed, no account service here, so its
// status line shows) and the colour editors.
void TestSettingsPagesRender::pageRows_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    const struct {
        const char *page, *key, *name;
    } rows[] = {{"Export/Import", "Export/Import.Export/Import", "exportimport"},
                {"System", "System.Update.UpgradeMode", "update"},
                {"System", "System.Network Proxy.NetworkProxy", "proxy"},
                {"System", "System.Translate.TranslateKey", "translatekey"},
                {"Screenshot", "Screenshot.MagnifierColorFormat", "page-screenshot-colorformat"},
                {"Screenshot", "Screenshot.Polygon screenshot.PolygonCornerRadius", "page-screenshot-polygon"},
                {"Appearance", "Appearance.Screenshot.SelectionBorderColorMode", "page-appearance-border"},
                {"Pin", "Pin.Image.TextHighlightColors", "page-pin-highlight"},
                {"Mark", "Mark.UseTheSameColorForAllTools", "page-mark-palette"},
                {"Mark", "Mark.Serial.outlineColorMode", "page-mark-serial"}};
    // One theme's rows, then the other's (see pages_data).
    for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)})
        for (const auto &row : rows)
            QTest::addRow("%s-%s", row.name, qPrintable(themeName(mode)))
                << QString::fromLatin1(row.page) << QString::fromLatin1(row.key) << QString::fromLatin1(row.name) << mode;
}

void TestSettingsPagesRender::pageRows()
{
    QFETCH(QString, page);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    if (!ConfSync::instance()->lastSyncTime().isValid()) {
        ConfSync::instance()->sync();
        ZOR_TRY_COMPARE(ConfSync::instance()->state(), ConfSync::Idle);
    }
    KvConf::ConfigurationWindow *window = openPage(page);
    QVERIFY(window);
    const double ratio = qMax(1.0, getPixelRatio(QGuiApplication::primaryScreen()));
    window->resize(window->size().expandedTo(QSize(900, 640) * ratio));
    QCoreApplication::processEvents();
    QWidget *row = rowFor<QWidget>(window, key);
    QVERIFY(row);
    for (QScrollArea *area : window->findChildren<QScrollArea *>())
        if (area->isAncestorOf(row))
            area->ensureWidgetVisible(row, 0, int(120 * ratio));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QImage image = window->grab().toImage();
    QVERIFY(image.save(artifactPath(QStringLiteral("settings-%1-%2%3.png").arg(name, themeName(mode), ratioSuffix()))));
    // The row lies inside the window's right-hand part.
    const QRect rowRect(row->mapTo(window, QPoint(0, 0)), row->size());
    QVERIFY2(window->rect().contains(rowRect.topLeft()) && rowRect.right() <= window->width(),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(rowRect.x()).arg(rowRect.y()).arg(rowRect.width()).arg(rowRect.height())));
}

void TestSettingsPagesRender::colourDialogs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)})
        for (const char *name : {"color-formats", "color-format-edit", "palette"})
            QTest::addRow("%s-%s", name, qPrintable(themeName(mode))) << QString::fromLatin1(name) << mode;
}

void TestSettingsPagesRender::colourDialogs()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    std::unique_ptr<QDialog> dialog;
    if (name == QLatin1String("color-formats")) {
        dialog = std::make_unique<ColorFormatManageDialog>(QString(), nullptr);
    } else if (name == QLatin1String("color-format-edit")) {
        ColorFormatItem item;
        item.name = QStringLiteral("#HEX");
        item.pattern = QStringLiteral("#%ReX%GrX%BlX");
        dialog = std::make_unique<ColorFormatEditDialog>(item, nullptr);
    } else {
        auto *palette = new EditPaletteDialog;
        palette->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.reset(palette);
    }
    ZorStyleTheme::instance()->appleStyleTo(dialog.get(), AppleStyleParams());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QImage image = dialog->grab().toImage();
    QVERIFY(image.save(artifactPath(QStringLiteral("settings-%1-%2%3.png").arg(name, themeName(mode), ratioSuffix()))));
    QVERIFY(image.width() > 200 && image.height() > 80);
    dialog->close();
}

void TestSettingsPagesRender::aboutPage_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("mode");
    for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)})
        for (int region : {int(ZorMetaDataClass::International), int(ZorMetaDataClass::MainlandChina)})
            QTest::addRow("%s-%s", region == ZorMetaDataClass::MainlandChina ? "cn" : "intl", qPrintable(themeName(mode)))
                << region << mode;
}

void TestSettingsPagesRender::aboutPage()
{
    QFETCH(int, region);
    QFETCH(int, mode);
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::RegionType(region));
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("About"));
    QVERIFY(window);
    const double ratio = qMax(1.0, getPixelRatio(QGuiApplication::primaryScreen()));
    window->resize(window->size().expandedTo(QSize(900, 760) * ratio));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(window->findChild<KvConf::ConfWidgetAbout *>());
    const QString regionName = region == ZorMetaDataClass::MainlandChina ? QStringLiteral("-cn") : QString();
    const QImage image = window->grab().toImage();
    QVERIFY(image.save(artifactPath(QStringLiteral("settings-about%1-%2%3.png").arg(regionName, themeName(mode), ratioSuffix()))));
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesRender)

#include "test_settingspages_render.moc"
