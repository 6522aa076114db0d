// The OCR language list: parsing, where models are found, the default
// language and its fallback, and language packs fetched from a local server
// through the download dialog and the language menu.
#include "ocrlanguageconfig.h"
#include "ocrlanguagemenu.h"
#include "ocrshellsetup.h"
#include "zordialoganswer.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zordownload.h>
#include <zorocrmodels.h>

#include <QAction>
#include <QCryptographicHash>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using ZorOcr::LanguageConfig;
using ZorOcr::OcrLanguageInfo;

namespace {

const QString kDefaultRec = QStringLiteral("affe35e538edd529cb9c2b90442ac833.bin");
const QString kKoreanRec = QStringLiteral("96c3bf4edef4a24b4786d5d0a7217814.bin");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestOcrLanguages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void parsesTheListString_data();
    void parsesTheListString();
    void shippedModelWinsOverDownloaded();
    void followSoftwareResolvesToTheUiLanguage();
    void defaultFallsBackAndFetchesTheDefault();
    void settingsLanguageFallsBackToTheDefault();
    void downloadDialog_data();
    void downloadDialog();
    void uiLanguageWithoutEntryFailsAtOnce();
    void menuEmitsOnceAndNothingOnCancel();
    void secondInitKeepsTheFirst();
    void setLanguageInfoWithUnknownCode();
    void shippedFolderAndMirrors();

private:
    QTemporaryDir m_shipped;
    QTemporaryDir m_downloads;
    ZorTestHttpServer m_server;
    QByteArray m_served;
    int m_status = 200;
};

void TestOcrLanguages::initTestCase()
{
    QTest::ignoreMessage(QtWarningMsg, "LanguageConfig is not initialized");
    QVERIFY(!LanguageConfig::getInstance());
    QVERIFY(getOcrLanguageInfo().languageCode.isEmpty());

    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.status = m_status;
        response.body = m_served;
        return response;
    });
    QVERIFY(QFile::copy(QStringLiteral(ZOR_OCR_MODEL_DIR "/") + ZorOcr::getDefaultDetModelFileName(),
                        m_shipped.filePath(ZorOcr::getDefaultDetModelFileName())));
    ZorOcr::LanguageConfigParams params;
    params.buildInModelPath = m_shipped.path();
    params.downloadModelPath = m_downloads.filePath(QStringLiteral("OcrModel"));
    params.langPackDownloadUrl = QStringList{m_server.url(QStringLiteral("/cn/ZorOcrBin/")),
                                             m_server.url(QStringLiteral("/cdn/ZorOcrBin/"))};
    qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
    LanguageConfig::Init(params, QStringLiteral("follow_software,zh-cn,en-us,ko-kr,zh-cn-flash"));
    QVERIFY(LanguageConfig::getInstance());
    QVERIFY(QDir(params.downloadModelPath).exists());
}

// Every case starts without downloaded models, served files or tasks.
void TestOcrLanguages::init()
{
    QDir(m_downloads.filePath(QStringLiteral("OcrModel"))).removeRecursively();
    QDir().mkpath(m_downloads.filePath(QStringLiteral("OcrModel")));
    QFile::remove(m_shipped.filePath(kDefaultRec));
    ZorDownload::getInstance()->cancelAll();
    m_server.clearRequests();
    m_served.clear();
    m_status = 404;
    qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
    LanguageConfig::getInstance()->setLanguagesConfig(QStringLiteral("follow_software,zh-cn,en-us,ko-kr,zh-cn-flash"));
}

void TestOcrLanguages::parsesTheListString_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("plain") << "en-us,zh-cn" << QStringList{"en-us", "zh-cn"} << QStringList{"en-us", "zh-cn"};
    QTest::newRow("hidden entry") << "!en-us,zh-cn" << QStringList{"en-us", "zh-cn"} << QStringList{"zh-cn"};
    QTest::newRow("empty part") << "en-us,,zh-cn" << QStringList{"en-us", "", "zh-cn"}
                                << QStringList{"en-us", "", "zh-cn"};
    QTest::newRow("empty string") << "" << QStringList{""} << QStringList{""};
    QTest::newRow("case kept") << "EN-US" << QStringList{"EN-US"} << QStringList{"EN-US"};
}

void TestOcrLanguages::parsesTheListString()
{
    QFETCH(QString, list);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, shown);
    LanguageConfig *config = LanguageConfig::getInstance();
    config->setLanguagesConfig(list);
    QCOMPARE(config->getLanguagesConfig(), list);
    auto codesOf = [](const QList<OcrLanguageInfo> &infos) {
        QStringList result;
        for (const OcrLanguageInfo &info : infos)
            result << info.languageCode;
        return result;
    };
    QCOMPARE(codesOf(config->getLanguageList(false)), codes);
    QCOMPARE(codesOf(config->getLanguageList(true)), shown);
    for (const OcrLanguageInfo &info : config->getLanguageList(false))
        QCOMPARE(info.detModelFilePath, m_shipped.filePath(ZorOcr::getDefaultDetModelFileName()));
}

void TestOcrLanguages::shippedModelWinsOverDownloaded()
{
    LanguageConfig *config = LanguageConfig::getInstance();
    QVERIFY(writeFile(m_downloads.filePath(QStringLiteral("OcrModel/") + kDefaultRec), "downloaded"));
    config->refreshLanguageConfig();
    QCOMPARE(config->getLanguageInfo(QStringLiteral("en-us")).recModelFilePath,
             m_downloads.filePath(QStringLiteral("OcrModel/") + kDefaultRec));
    QVERIFY(writeFile(m_shipped.filePath(kDefaultRec), "shipped"));
    config->refreshLanguageConfig();
    const OcrLanguageInfo info = config->getLanguageInfo(QStringLiteral("en-us"));
    QCOMPARE(info.recModelFilePath, m_shipped.filePath(kDefaultRec));
    QVERIFY(info.isDownloaded());
    QCOMPARE(info.recModelFileMD5(), kDefaultRec.left(32));
    QCOMPARE(info.languageName(), QStringLiteral("English"));
    // An unknown code is an empty entry, never present.
    QVERIFY(config->getLanguageInfo(QStringLiteral("xx")).languageCode.isEmpty());
    QVERIFY(!config->getLanguageInfo(QStringLiteral("xx")).isDownloaded());
}

void TestOcrLanguages::followSoftwareResolvesToTheUiLanguage()
{
    LanguageConfig *config = LanguageConfig::getInstance();
    QVERIFY(writeFile(m_shipped.filePath(kDefaultRec), "shipped"));
    config->refreshLanguageConfig();
    qApp->setProperty("AppLanguage", QStringLiteral("zh-cn"));
    config->setDefaultLanguage(QStringLiteral("follow_software"));
    QCOMPARE(config->defaultLanguage(), QStringLiteral("zh-cn"));
    QCOMPARE(config->getDefaultLanguageInfo().languageCode, QStringLiteral("zh-cn"));
    QTest::ignoreMessage(QtWarningMsg, "LanguageConfig::setDefaultLanguage language not found: \"xx\"");
    config->setDefaultLanguage(QStringLiteral("xx"));
    QCOMPARE(config->defaultLanguage(), QStringLiteral("xx"));
}

void TestOcrLanguages::defaultFallsBackAndFetchesTheDefault()
{
    LanguageConfig *config = LanguageConfig::getInstance();
    QVERIFY(writeFile(m_shipped.filePath(kDefaultRec), "shipped"));
    config->refreshLanguageConfig();
    config->setDefaultLanguage(QStringLiteral("ko-kr"));
    // That download asks both mirrors; its second request must not arrive
    // after the clearing below.
    ZOR_TRY_COMPARE(m_server.requests().size(), 2);
    ZorDownload::getInstance()->cancelAll();
    m_server.clearRequests();
    // The first entry whose model is present stands in, and the default's
    // model is fetched: one task, asking the first mirror first.
    QCOMPARE(config->getDefaultLanguageInfo().languageCode, QStringLiteral("follow_software"));
    ZOR_TRY_VERIFY(!m_server.requests().isEmpty());
    QCOMPARE(m_server.requests().first().path(), QByteArray("/cn/ZorOcrBin/") + kKoreanRec.toLatin1());
    ZOR_TRY_COMPARE(m_server.requests().size(), 2);
    // A pause: no third request follows.
    zorTestPause(200);
    QCOMPARE(m_server.requests().size(), 2);
    QCOMPARE(m_server.requests().at(1).path(), QByteArray("/cdn/ZorOcrBin/") + kKoreanRec.toLatin1());
    // No model at all: an empty entry.
    QFile::remove(m_shipped.filePath(kDefaultRec));
    QVERIFY(config->getDefaultLanguageInfo().languageCode.isEmpty());
}

void TestOcrLanguages::settingsLanguageFallsBackToTheDefault()
{
    LanguageConfig *config = LanguageConfig::getInstance();
    QVERIFY(writeFile(m_shipped.filePath(kDefaultRec), "shipped"));
    config->refreshLanguageConfig();
    config->setDefaultLanguage(QStringLiteral("en-us"));
    // The setting "follow_software" looks up the UI language's own entry.
    QCOMPARE(getOcrLanguageInfo().languageCode, QStringLiteral("en-us"));
}

void TestOcrLanguages::downloadDialog_data()
{
    QTest::addColumn<bool>("realModel");
    QTest::newRow("the build's model") << true;
    QTest::newRow("other bytes") << false;
}

void TestOcrLanguages::downloadDialog()
{
    QFETCH(bool, realModel);
    const QByteArray model = readFile(QStringLiteral(ZOR_OCR_MODEL_DIR "/") + kDefaultRec);
    QVERIFY(!model.isEmpty());
    QCOMPARE(QCryptographicHash::hash(model, QCryptographicHash::Md5).toHex(), kDefaultRec.left(32).toLatin1());
    m_status = 200;
    m_served = realModel ? model : QByteArray("not a model");
    const OcrLanguageInfo info = LanguageConfig::getInstance()->getLanguageInfo(QStringLiteral("en-us"));
    QVERIFY(!info.isDownloaded());
    QVERIFY(info.recModelFilePath.startsWith(m_downloads.filePath(QStringLiteral("OcrModel/"))));

    LanguageDownloadDialog dialog(info);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Loading Language Packs"));
    QCOMPARE(dialog.width(), 400);
    if (realModel) {
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(info.isDownloaded());
        QCOMPARE(readFile(info.recModelFilePath), model);
        QCOMPARE(dialog.progressBar()->value(), 100);
    } else {
        dialog.show();
        ZOR_TRY_COMPARE(dialog.errorLabel()->text(), QStringLiteral("Language download failed"));
        QVERIFY(dialog.isVisible());
        // A failed download keeps nothing: the bar says so.
        QCOMPARE(dialog.progressBar()->value(), 0);
        const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
        if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
            dialog.grab().save(QDir(artifacts).filePath(QStringLiteral("ocr_language_download_failed.png")));
        QVERIFY(!info.isDownloaded());
    }
    // Nothing but the model file (and the download's own partial files,
    // gone again) lands in the target folder.
    const QStringList left = QDir(m_downloads.filePath(QStringLiteral("OcrModel"))).entryList(QDir::Files);
    QCOMPARE(left, realModel ? QStringList{kDefaultRec} : QStringList{});
    QCOMPARE(QDir(m_downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("OcrModel")});
}

void TestOcrLanguages::uiLanguageWithoutEntryFailsAtOnce()
{
    qApp->setProperty("AppLanguage", QStringLiteral("sv-se"));
    QWidget parent;
    parent.show();
    QMenu menu(&parent);
    OcrLanguageMenu languages(QStringLiteral("en-us"), &menu, &parent);
    QSignalSpy changed(&languages, &OcrLanguageMenu::sigLanguageChanged);
    QString shownError;
    zorAnswerNextDialog([&shownError](QDialog *dialog) {
        auto *download = qobject_cast<LanguageDownloadDialog *>(dialog);
        ZOR_TRY_VERIFY(download && !download->errorLabel()->text().isEmpty());
        shownError = download->errorLabel()->text();
        download->cancelButton()->click();
    });
    languages.actions().first()->trigger();
    QCOMPARE(shownError, QStringLiteral("Language download failed"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(m_server.requests().isEmpty());
}

void TestOcrLanguages::menuEmitsOnceAndNothingOnCancel()
{
    QVERIFY(writeFile(m_shipped.filePath(kDefaultRec), "shipped"));
    LanguageConfig::getInstance()->refreshLanguageConfig();
    QWidget parent;
    parent.show();
    QMenu menu(&parent);
    OcrLanguageMenu languages(QStringLiteral("en-us"), &menu, &parent);
    QSignalSpy changed(&languages, &OcrLanguageMenu::sigLanguageChanged);
    const QList<QAction *> actions = languages.actions();
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions.at(2)->property("LanguageCode").toString(), QStringLiteral("en-us"));
    // Korean has no pack here: its entry says a choice downloads one.
    QCOMPARE(actions.at(3)->property("LanguageCode").toString(), QStringLiteral("ko-kr"));
    QVERIFY2(actions.at(3)->text().contains(QStringLiteral("download needed")), qPrintable(actions.at(3)->text()));
    for (int i : {0, 1, 2})
        QVERIFY2(!actions.at(i)->text().contains(QStringLiteral("download")), qPrintable(actions.at(i)->text()));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        menu.grab().save(QDir(artifacts).filePath(QStringLiteral("ocr_language_menu.png")));
    QVERIFY(!actions.at(2)->isEnabled() && actions.at(2)->isChecked());

    // A present model: the signal at once, no window.
    actions.at(1)->trigger();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<OcrLanguageInfo>().languageCode, QStringLiteral("zh-cn"));
    QVERIFY(actions.at(1)->isChecked() && !actions.at(2)->isChecked() && actions.at(2)->isEnabled());

    // A missing one cancelled: nothing changes.
    zorAnswerNextDialog([](QDialog *dialog) { dialog->reject(); });
    actions.at(3)->trigger();
    QCOMPARE(changed.count(), 1);
    QVERIFY(actions.at(1)->isChecked() && !actions.at(3)->isChecked());
}

void TestOcrLanguages::secondInitKeepsTheFirst()
{
    ZorOcr::LanguageConfigParams other;
    other.buildInModelPath = QStringLiteral("/nowhere");
    other.downloadModelPath = QStringLiteral("/nowhere");
    LanguageConfig *before = LanguageConfig::getInstance();
    LanguageConfig::Init(other, QStringLiteral("de-de"));
    QCOMPARE(LanguageConfig::getInstance(), before);
    QCOMPARE(before->getLanguagesConfig(), QStringLiteral("follow_software,zh-cn,en-us,ko-kr,zh-cn-flash"));
    QCOMPARE(before->getZorOcrLanguageInfo().detModelFilePath,
             m_shipped.path() + QLatin1Char('/') + ZorOcr::getDefaultDetModelFileName());
}

void TestOcrLanguages::setLanguageInfoWithUnknownCode()
{
    LanguageConfig *config = LanguageConfig::getInstance();
    QSignalSpy changed(config, &LanguageConfig::sigLanguageConfigChanged);
    OcrLanguageInfo unknown;
    unknown.languageCode = QStringLiteral("xx");
    config->setLanguageInfo(unknown);
    QCOMPARE(changed.count(), 0);
    OcrLanguageInfo korean = config->getLanguageInfo(QStringLiteral("ko-kr"));
    korean.hidden = true;
    config->setLanguageInfo(korean);
    QCOMPARE(changed.count(), 1);
    QVERIFY(config->getLanguagesConfig().contains(QStringLiteral("!ko-kr")));
}

void TestOcrLanguages::shippedFolderAndMirrors()
{
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("bin/model"));
    const QString bin = program.filePath(QStringLiteral("bin"));
    QCOMPARE(ShippedOcrModelPath(bin), program.filePath(QStringLiteral("share/zorbel/model")));
    QVERIFY(writeFile(program.filePath(QStringLiteral("bin/model/")) + ZorOcr::getDefaultDetModelFileName(), "det"));
    QCOMPARE(ShippedOcrModelPath(bin), program.filePath(QStringLiteral("bin/model")));

    qputenv("ZORBEL_OCR_MIRROR_CDN_URL", "http://127.0.0.1:9/");
    const QStringList urls = OcrMirrorUrls();
    qunsetenv("ZORBEL_OCR_MIRROR_CDN_URL");
    QCOMPARE(urls.size(), 3);
    QCOMPARE(urls.at(1), QStringLiteral("http://127.0.0.1:9/ZorOcrBin/"));
    for (const QString &url : urls)
        QVERIFY(url.endsWith(QStringLiteral("/ZorOcrBin/")));
}

QTEST_MAIN(TestOcrLanguages)
#include "test_ocrlanguages.moc"
