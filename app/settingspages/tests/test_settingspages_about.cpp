// The About page: the log export's file choice, names and redacted copies,
// the icon's Shift-clicks, where links go, the licence dialog's one About Qt
// box, the debug text and the social block by region.

#include "aboutdialogs.h"
#include "confwidgetabout.h"
#include "logexport.h"
#include "settingspagesfactories.h"
#include "settingspagestestsupport.h"
#include "zormetadataclass.h"
#include "zorshellutils.h"
#include "zortestfiles.h"

#include <QJsonDocument>
#include <QMessageBox>
#include <QSettings>
#include <QTextEdit>

using namespace SettingsPagesTest;
using KvConf::ConfWidgetAbout;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = QDateTime())
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

using ZorTestFiles::readAll;

} // namespace

class TestSettingsPagesAbout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newestCrashReportOnly();
    void zipSuffix_data();
    void zipSuffix();
    void archiveHoldsRedactedCopiesUnderBareNames();
    void nothingToExport();
    void shiftClicksOpenTheDebugDialog();
    void ownLinksNeverReachTheOpener();
    void oneAboutQtBox();
    void debugText();
    void socialBlockByRegion();
    void pageComesFromTheOwnerSlot();

private:
    QTemporaryDir m_dir;
};

void TestSettingsPagesAbout::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    SettingsPages::connectSyncAndAboutPage();
}

void TestSettingsPagesAbout::newestCrashReportOnly()
{
    QTemporaryDir root;
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    QVERIFY(writeFile(root.filePath("Crashpad/pending/old.dmp"), "p", base));
    QVERIFY(writeFile(root.filePath("Crashpad/completed/a.dmp"), "a", base.addSecs(60)));
    QVERIFY(writeFile(root.filePath("Crashpad/completed/newest.dmp"), "n", base.addSecs(120)));
    QVERIFY(writeFile(root.filePath("zorbel.log"), "log"));
    QCOMPARE(LogExport::newestCrashReport(root.path()), root.filePath("Crashpad/completed/newest.dmp"));
    QCOMPARE(LogExport::collectFiles(root.path(), root.filePath("missing.log")),
             (QStringList{root.filePath("zorbel.log"), root.filePath("Crashpad/completed/newest.dmp")}));
}

void TestSettingsPagesAbout::zipSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("used");
    QTest::newRow("upper case kept") << "/t/x.ZIP" << "/t/x.ZIP";
    QTest::newRow("mixed case kept") << "/t/x.Zip" << "/t/x.Zip";
    QTest::newRow("none appended") << "/t/x" << "/t/x.zip";
    QTest::newRow("other suffix appended") << "/t/x.tar" << "/t/x.tar.zip";
}

void TestSettingsPagesAbout::zipSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, used);
    QCOMPARE(LogExport::withZipSuffix(chosen), used);
    const QString proposed = QFileInfo(LogExport::proposedPath()).fileName();
    QVERIFY(proposed.startsWith(QStringLiteral("Zorbel_Logs_linux_")));
    QVERIFY(proposed.endsWith(QDate::currentDate().toString("_yyyy-MM-dd") + QStringLiteral(".zip")));
}

void TestSettingsPagesAbout::archiveHoldsRedactedCopiesUnderBareNames()
{
    QTemporaryDir root;
    QVERIFY(writeFile(root.filePath("zorbel.log"), "the log"));
    {
        QSettings local(root.filePath("LocalStorage.data"), QSettings::IniFormat);
        local.setValue("devID", "{device-1234}");
        local.setValue("ZorTrack_RandomID", "random-1");
        local.setValue("ActionApproval/abc", true);
        local.setValue("SyncConfig", true);
    }
    const QJsonObject settings{{"System.Translate.TranslateKey", QJsonObject{{"v", "enc|enc|enc|1"}, {"t", 5}}},
                               {"System.Network Proxy.NetworkProxy", QJsonObject{{"v", "{\"host\":\"p\"}"}, {"t", 5}}},
                               {"System.Translate.TranslationMode", QJsonObject{{"v", 2}, {"t", 5}}}};
    QVERIFY(writeFile(root.filePath("Config/ZorbelConfig.json"), QJsonDocument(settings).toJson()));
    QVERIFY(writeFile(root.filePath("aux/ZorbelAuxiliary.log"), "aux"));
    const QByteArray originalLocal = readAll(root.filePath("LocalStorage.data"));

    const QStringList files = LogExport::collectFiles(root.path(), root.filePath("aux/ZorbelAuxiliary.log"));
    QCOMPARE(files.size(), 4);
    const QString zip = m_dir.filePath("logs.zip");
    QVERIFY(LogExport::writeArchive(zip, files));
    const QString out = m_dir.filePath("unpacked");
    QString error;
    unzip(zip, out, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
             (QStringList{"LocalStorage.data", "ZorbelAuxiliary.log", "ZorbelConfig.json", "zorbel.log"}));
    QCOMPARE(readAll(QDir(out).filePath("zorbel.log")), QByteArray("the log"));
    QSettings local(QDir(out).filePath("LocalStorage.data"), QSettings::IniFormat);
    QCOMPARE(local.allKeys(), QStringList{"SyncConfig"});
    const QJsonObject copied = QJsonDocument::fromJson(readAll(QDir(out).filePath("ZorbelConfig.json"))).object();
    QCOMPARE(copied.keys(), QStringList{"System.Translate.TranslationMode"});
    // The originals stay as they were.
    QCOMPARE(readAll(root.filePath("LocalStorage.data")), originalLocal);
    QVERIFY(readAll(root.filePath("Config/ZorbelConfig.json")).contains("TranslateKey"));
}

void TestSettingsPagesAbout::nothingToExport()
{
    const QString empty = m_dir.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    ConfWidgetAbout::appRoot = [empty] { return empty; };
    ConfWidgetAbout::auxiliaryLog = [empty] { return empty + QStringLiteral("/none.log"); };
    ConfWidgetAbout page;
    QString text;
    zorAnswerNextDialog([&text](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            text = box->text();
        dialog->accept();
    });
    page.exportLogsAndCrashReports();
    QCOMPARE(text, QString("No log files or crash reports found."));
}

void TestSettingsPagesAbout::shiftClicksOpenTheDebugDialog()
{
    int opened = 0;
    LogoLabel::openDebugDialog = [&opened] { ++opened; };
    ConfWidgetAbout page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    LogoLabel *logo = page.logo();
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(logo, Qt::LeftButton, Qt::ShiftModifier);
    // Plain clicks and other modifiers neither count nor reset.
    QTest::mouseClick(logo, Qt::LeftButton);
    QTest::mouseClick(logo, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(opened, 0);
    QTest::mouseClick(logo, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(opened, 1);
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(logo, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(opened, 2);
}

void TestSettingsPagesAbout::ownLinksNeverReachTheOpener()
{
    QStringList opened;
    ConfWidgetAbout::openUrl = [&opened](const QString &url) { opened << url; };
    ConfWidgetAbout page;
    QString title;
    zorAnswerNextDialog([&title](QDialog *dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    page.onLinkClicked(QStringLiteral("ThirdLicenseDialog"));
    QCOMPARE(title, QString("Third Party Copyright"));
    zorAnswerNextDialog([](QDialog *dialog) { dialog->accept(); });
    page.onLinkClicked(QStringLiteral("ExportLogs"));
    QVERIFY(opened.isEmpty());
    page.onLinkClicked(QStringLiteral("https://example.org/terms"));
    QCOMPARE(opened, QStringList{"https://example.org/terms"});
    QVERIFY(page.policyLabel()->text().contains(QStringLiteral("href=\"ThirdLicenseDialog\"")));
}

void TestSettingsPagesAbout::oneAboutQtBox()
{
    ThirdLicenseDialog dialog;
    QVERIFY2(dialog.notices()->toPlainText().contains(QStringLiteral("Qt 5.15")), qPrintable(dialog.notices()->toPlainText().left(300)));
    dialog.show();
    dialog.aboutQtButton()->click();
    QMessageBox *first = dialog.aboutQtBox();
    QVERIFY(first && first->isVisible());
    dialog.aboutQtButton()->click();
    QCOMPARE(dialog.aboutQtBox(), first);
    QCOMPARE(dialog.findChildren<QMessageBox *>().size(), 1);
    first->close();
}

void TestSettingsPagesAbout::debugText()
{
    const QList<DebugInfoEntry> entries{{"System Language", "en-US\nde-DE\nfr-FR"}};
    QCOMPARE(DebugDialog::formatEntries(entries), QString("System Language: \n\ten-US\n\tde-DE\n\tfr-FR\n"));
}

void TestSettingsPagesAbout::socialBlockByRegion()
{
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    {
        SocialMediaQrcode block;
        QVERIFY(!block.isChinaRegion());
        QVERIFY(block.qrLabel()->isHidden());
    }
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::MainlandChina);
    SocialMediaQrcode block;
    QVERIFY(block.isChinaRegion());
    QVERIFY(!block.qrLabel()->isHidden());
    QVERIFY(block.qrLabel()->pixmap(Qt::ReturnByValue).width() > 20);
    const QString caption = block.captionLabel()->text();
    QVERIFY(caption == QLatin1String("Follow Zorbel on WeChat") || caption == QLatin1String("Follow Zorbel on Xiaohongshu"));
    block.onXhsClicked();
    QCOMPARE(block.captionLabel()->text(), QString("Follow Zorbel on Xiaohongshu"));
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
}

void TestSettingsPagesAbout::pageComesFromTheOwnerSlot()
{
    QVERIFY(settingsOwners().aboutPageWidget);
    std::unique_ptr<QWidget> page(settingsOwners().aboutPageWidget(nullptr));
    QVERIFY(qobject_cast<ConfWidgetAbout *>(page.get()));
    // "DevMode" counts by its presence.
    QVERIFY(static_cast<ConfWidgetAbout *>(page.get())->debugInfoButton()->isHidden());
    LocalStorage.set("DevMode", false);
    ConfWidgetAbout devPage;
    QVERIFY(!devPage.debugInfoButton()->isHidden());
    LocalStorage.remove("DevMode");
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesAbout)

#include "test_settingspages_about.moc"
